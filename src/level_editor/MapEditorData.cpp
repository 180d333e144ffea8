#include "level_editor/MapEditorData.h"

#include <fmt/format.h>

#include <cfloat>
#include <climits>
#include <cmath>

namespace MapEditor {

using platform::OrderedJson;

namespace {

// Where in the document a value sits, rendered only when something is wrong with it.
struct Where {
    const Where* parent = nullptr;
    const char* name = nullptr;  // a member name, or null for a list element
    size_t index = 0;

    std::string Render() const {
        if (!parent && !name) return "";  // the document itself
        std::string head = parent ? parent->Render() : std::string();
        if (name) return head.empty() ? std::string(name) : head + "." + name;
        return head + "[" + std::to_string(index) + "]";
    }
};

class Reader {
public:
    explicit Reader(const std::string& source) : source_(source) {}

    [[noreturn]] void Fail(const Where& at, const std::string& what) const {
        std::string path = at.Render();
        throw EditorFileError(fmt::format("{}: {}: {}", source_, path.empty() ? "document" : path, what));
    }

    // The member's value, or null when it is absent or JSON null (the default is kept then).
    static const OrderedJson* Find(const OrderedJson& obj, const char* name) {
        auto it = obj.find(name);
        if (it == obj.end() || it->is_null()) return nullptr;
        return &*it;
    }

    void Object(const OrderedJson& j, const Where& at) const {
        if (!j.is_object()) Fail(at, "expected an object");
    }

    int IntValue(const OrderedJson& j, const Where& at) const {
        if (j.is_number_unsigned()) {
            auto v = j.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(INT_MAX)) Fail(at, "integer out of range");
            return static_cast<int>(v);
        }
        if (j.is_number_integer()) {
            auto v = j.get<std::int64_t>();
            if (v < INT_MIN || v > INT_MAX) Fail(at, "integer out of range");
            return static_cast<int>(v);
        }
        Fail(at, "expected an integer");
    }

    void Int(const OrderedJson& obj, const char* name, int& out, const Where& parent) const {
        if (auto* v = Find(obj, name)) out = IntValue(*v, Where{&parent, name});
    }
    void Type(const OrderedJson& obj, const char* name, MapItemType& out, const Where& parent) const {
        if (auto* v = Find(obj, name)) out = static_cast<MapItemType>(IntValue(*v, Where{&parent, name}));
    }
    void Float(const OrderedJson& obj, const char* name, float& out, const Where& parent) const {
        auto* v = Find(obj, name);
        if (!v) return;
        Where at{&parent, name};
        if (!v->is_number()) Fail(at, "expected a number");
        double d = v->get<double>();
        if (!(std::fabs(d) <= FLT_MAX)) Fail(at, "number out of range");
        out = static_cast<float>(d);
    }
    void String(const OrderedJson& obj, const char* name, std::string& out, const Where& parent) const {
        auto* v = Find(obj, name);
        if (!v) return;
        if (!v->is_string()) Fail(Where{&parent, name}, "expected a string");
        out = v->get_ref<const std::string&>();
    }

    // A list member: each element is read by `element(json, where)`.
    template <class T, class F>
    void List(const OrderedJson& obj, const char* name, std::vector<T>& out, const Where& parent, F element) const {
        auto* v = Find(obj, name);
        if (!v) return;
        Where at{&parent, name};
        if (!v->is_array()) Fail(at, "expected a list");
        out.clear();
        out.reserve(v->size());
        size_t i = 0;
        for (const auto& e : *v) {
            Where ew{&at, nullptr, i++};
            out.push_back(element(e, ew));
        }
    }
    void IntList(const OrderedJson& obj, const char* name, std::vector<int>& out, const Where& parent) const {
        List(obj, name, out, parent, [this](const OrderedJson& e, const Where& at) { return IntValue(e, at); });
    }
    void StringList(const OrderedJson& obj, const char* name, std::vector<std::string>& out,
                    const Where& parent) const {
        List(obj, name, out, parent, [this](const OrderedJson& e, const Where& at) {
            if (!e.is_string()) Fail(at, "expected a string");
            return e.get<std::string>();
        });
    }

    // A list of records, each read by `Read(json, record, where)`.
    template <class T>
    void Records(const OrderedJson& obj, const char* name, std::vector<T>& out, const Where& parent) const {
        List(obj, name, out, parent, [this](const OrderedJson& e, const Where& at) {
            T r;
            Read(e, r, at);
            return r;
        });
    }

    void Read(const OrderedJson& j, MapEdJSONItemData& r, const Where& at) const {
        Object(j, at);
        Int(j, "key", r.key, at);
        Int(j, "x", r.x, at);
        Int(j, "y", r.y, at);
        Int(j, "id", r.id, at);
        Type(j, "type", r.type, at);
        Int(j, "dif", r.dif, at);
        String(j, "exData", r.exData, at);
    }
    void Read(const OrderedJson& j, FossilData& r, const Where& at) const {
        Object(j, at);
        Int(j, "key", r.key, at);
        Int(j, "x", r.x, at);
        Int(j, "y", r.y, at);
        Int(j, "id", r.id, at);
        Int(j, "rotate", r.rotate, at);
        IntList(j, "effKeys", r.effKeys, at);
        Int(j, "groupId", r.groupId, at);
    }
    void Read(const OrderedJson& j, BigBoomExData& r, const Where& at) const {
        Object(j, at);
        Int(j, "key", r.key, at);
        IntList(j, "effKeys", r.effKeys, at);
        Int(j, "price", r.price, at);
    }
    void Read(const OrderedJson& j, MapEdJSONData& r, const Where& at) const {
        Object(j, at);
        String(j, "mapId", r.mapId, at);
        String(j, "bgName", r.bgName, at);
        Int(j, "bgHeight", r.bgHeight, at);
        IntList(j, "tileDataList", r.tileDataList, at);
        Records(j, "itemDataList", r.itemDataList, at);
        Records(j, "fossilList", r.fossilList, at);
        Records(j, "bigBoomExList", r.bigBoomExList, at);
    }
    void Read(const OrderedJson& j, MapEditorData& r, const Where& at) const {
        Object(j, at);
        String(j, "mapId", r.mapId, at);
    }
    void Read(const OrderedJson& j, SceneObjCFG& r, const Where& at) const {
        Object(j, at);
        Int(j, "ID", r.ID, at);
        Type(j, "Type", r.Type, at);
        Int(j, "SubType", r.SubType, at);
        Int(j, "ActivityID", r.ActivityID, at);
        String(j, "Model", r.Model, at);
        StringList(j, "ThemeModel", r.ThemeModel, at);
        IntList(j, "size", r.size, at);
        String(j, "editorName", r.editorName, at);
        Float(j, "Proportion", r.Proportion, at);
    }
    void Read(const OrderedJson& j, SubFossilCFG& r, const Where& at) const {
        Object(j, at);
        Int(j, "ID", r.ID, at);
        String(j, "Model", r.Model, at);
        Int(j, "FossilId", r.FossilId, at);
        IntList(j, "Size", r.Size, at);
        IntList(j, "EffKeys", r.EffKeys, at);
        String(j, "ClientName", r.ClientName, at);
    }
    void Read(const OrderedJson& j, StageThemeCFG& r, const Where& at) const {
        Object(j, at);
        Int(j, "ID", r.ID, at);
        String(j, "MapBg", r.MapBg, at);
    }
    void Read(const OrderedJson& j, EditorMsgCFG& r, const Where& at) const {
        Object(j, at);
        Type(j, "Type", r.Type, at);
        Int(j, "SubType", r.SubType, at);
        String(j, "Des", r.Des, at);
    }
    void Read(const OrderedJson& j, EditorCFG& r, const Where& at) const {
        Object(j, at);
        Records(j, "SceneObjectConfig", r.SceneObjectConfig, at);
        Records(j, "SubFossilConfig", r.SubFossilConfig, at);
        Records(j, "StageThemeConfig", r.StageThemeConfig, at);
        Records(j, "EditorMsgConfig", r.EditorMsgConfig, at);
    }

private:
    const std::string& source_;
};

template <class T>
T ParseRecord(std::string_view text, const std::string& source) {
    OrderedJson j;
    try {
        j = platform::ParseJson(text, source);
    } catch (const platform::JsonParseError&) {
        throw;
    } catch (const nlohmann::json::exception& e) {
        // The parser reports a few faults (a number too large for a double) outside its parse errors.
        throw EditorFileError(fmt::format("{}: malformed JSON: {}", source, e.what()));
    }
    T r;
    Reader(source).Read(j, r, Where{});
    return r;
}

template <class T>
OrderedJson RecordList(const std::vector<T>& list) {
    OrderedJson a = OrderedJson::array();
    for (const auto& r : list) a.push_back(ToJson(r));
    return a;
}

}  // namespace

OrderedJson ToJson(const MapEdJSONItemData& r) {
    OrderedJson j = OrderedJson::object();
    j["key"] = r.key;
    j["x"] = r.x;
    j["y"] = r.y;
    j["id"] = r.id;
    j["type"] = static_cast<int>(r.type);
    j["dif"] = r.dif;
    j["exData"] = r.exData;
    return j;
}

OrderedJson ToJson(const FossilData& r) {
    OrderedJson j = OrderedJson::object();
    j["key"] = r.key;
    j["x"] = r.x;
    j["y"] = r.y;
    j["id"] = r.id;
    j["rotate"] = r.rotate;
    j["effKeys"] = r.effKeys;
    j["groupId"] = r.groupId;
    return j;
}

OrderedJson ToJson(const BigBoomExData& r) {
    OrderedJson j = OrderedJson::object();
    j["key"] = r.key;
    j["effKeys"] = r.effKeys;
    j["price"] = r.price;
    return j;
}

OrderedJson ToJson(const MapEdJSONData& r) {
    OrderedJson j = OrderedJson::object();
    j["mapId"] = r.mapId;
    j["bgName"] = r.bgName;
    j["bgHeight"] = r.bgHeight;
    j["tileDataList"] = r.tileDataList;
    j["itemDataList"] = RecordList(r.itemDataList);
    j["fossilList"] = RecordList(r.fossilList);
    j["bigBoomExList"] = RecordList(r.bigBoomExList);
    return j;
}

OrderedJson ToJson(const MapEditorData& r) {
    OrderedJson j = OrderedJson::object();
    j["mapId"] = r.mapId;
    return j;
}

OrderedJson ToJson(const SceneObjCFG& r) {
    OrderedJson j = OrderedJson::object();
    j["ID"] = r.ID;
    j["Type"] = static_cast<int>(r.Type);
    j["SubType"] = r.SubType;
    j["ActivityID"] = r.ActivityID;
    j["Model"] = r.Model;
    j["ThemeModel"] = r.ThemeModel;
    j["size"] = r.size;
    j["editorName"] = r.editorName;
    j["Proportion"] = r.Proportion;
    return j;
}

OrderedJson ToJson(const SubFossilCFG& r) {
    OrderedJson j = OrderedJson::object();
    j["ID"] = r.ID;
    j["Model"] = r.Model;
    j["FossilId"] = r.FossilId;
    j["Size"] = r.Size;
    j["EffKeys"] = r.EffKeys;
    j["ClientName"] = r.ClientName;
    return j;
}

OrderedJson ToJson(const StageThemeCFG& r) {
    OrderedJson j = OrderedJson::object();
    j["ID"] = r.ID;
    j["MapBg"] = r.MapBg;
    return j;
}

OrderedJson ToJson(const EditorMsgCFG& r) {
    OrderedJson j = OrderedJson::object();
    j["Type"] = static_cast<int>(r.Type);
    j["SubType"] = r.SubType;
    j["Des"] = r.Des;
    return j;
}

OrderedJson ToJson(const EditorCFG& r) {
    OrderedJson j = OrderedJson::object();
    j["SceneObjectConfig"] = RecordList(r.SceneObjectConfig);
    j["SubFossilConfig"] = RecordList(r.SubFossilConfig);
    j["StageThemeConfig"] = RecordList(r.StageThemeConfig);
    j["EditorMsgConfig"] = RecordList(r.EditorMsgConfig);
    return j;
}

MapEdJSONData ParseMapEdJSONData(std::string_view text, const std::string& source) {
    return ParseRecord<MapEdJSONData>(text, source);
}
MapEditorData ParseMapEditorData(std::string_view text, const std::string& source) {
    return ParseRecord<MapEditorData>(text, source);
}
EditorCFG ParseEditorCFG(std::string_view text, const std::string& source) {
    return ParseRecord<EditorCFG>(text, source);
}

}  // namespace MapEditor
