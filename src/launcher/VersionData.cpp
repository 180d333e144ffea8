// Version records and their compact JSON form.
#include "launcher/VersionData.h"

#include <stdexcept>

#include "platform/json/Record.h"

namespace Larkmoor {
namespace {
namespace json = platform::json;

// A missing key reads as false, 0 or an empty list, whatever the record held before.
void ReadFiles(const JSONNode& j, VersionData& r, const json::Cursor& at) {
    if (!j.is_object()) at.Fail("expected an object");
    // Cleared first so that reading into a used record does not mix its former names with the new
    // ones.
    r.files.clear();
    for (auto it = j.begin(); it != j.end(); ++it) {
        // The child cursor adds the file name to the position, so the error points at the one bad
        // entry and not at the whole list.
        if (!it.value().is_string()) json::Cursor(at, it.key()).Fail("the digest is not a string");
        // FileMap appends a name it does not hold yet, so the entries end up in the order in which
        // the node is iterated.
        r.files[it.key()] = it.value().get<std::string>();
    }
}
void WriteFiles(const VersionData& r, JSONNode& out) {
    JSONNode list = JSONNode::object();
    for (const auto& [name, digest] : r.files) list[name] = digest;
    out["files"] = std::move(list);
}

// Templated on the record so that the derived tables can reuse these rows: a pointer to a
// VersionData member also works on a class derived from it, and the two helpers take R through its
// VersionData base.
template <class R>
std::vector<json::Field<R>> BaseFields() {
    using F = json::Fields<R>;
    return {
        F::Member("isExtractAll", &VersionData::isExtractAll).Default(false),
        F::Member("isDownloadAll", &VersionData::isDownloadAll).Default(false),
        F::Custom(
            "files", [](const JSONNode& j, R& r, const json::Cursor& at) { ReadFiles(j, r, at); },
            [](const R& r, JSONNode& out) { WriteFiles(r, out); }, [](R& r) { r.files.clear(); }),
    };
}

const json::Table<VersionData>& BaseTable() {
    static const json::Table<VersionData> kTable{BaseFields<VersionData>()};
    return kTable;
}

const json::Table<ResVersionData>& ResTable() {
    using F = json::Fields<ResVersionData>;
    static const json::Table<ResVersionData> kTable = [] {
        auto fields = BaseFields<ResVersionData>();
        // A fresh ResVersionData starts with packageVersion 1, but one read from a record without
        // that key ends up with 0, since this default replaces the initialiser's value.
        fields.push_back(F::Member("packageVersion", &ResVersionData::packageVersion).Default(0));
        fields.push_back(F::Member("resVersion", &ResVersionData::resVersion).Default(0));
        return json::Table<ResVersionData>(std::move(fields));
    }();
    return kTable;
}

const json::Table<ScriptVersionData>& ScriptTable() {
    using F = json::Fields<ScriptVersionData>;
    static const json::Table<ScriptVersionData> kTable = [] {
        auto fields = BaseFields<ScriptVersionData>();
        fields.push_back(F::Member("patchVersion", &ScriptVersionData::patchVersion).Default(0));
        return json::Table<ScriptVersionData>(std::move(fields));
    }();
    return kTable;
}

// Records read from a tree that came without a name.
const std::string kUnnamed = "version record";

// Rethrows the table's error as the std::runtime_error that the header promises, keeping its text,
// so callers need not know the JSON layer's own error type.
template <class R>
void Read(const json::Table<R>& table, const JSONNode& node, const std::string& source, R& record) {
    try {
        json::ReadTree(table, node, source, record);
    } catch (const json::RecordError& e) {
        throw std::runtime_error(e.what());
    }
}

}  // namespace

JSONNode VersionData::Serialize() { return BaseTable().Write(*this); }
void VersionData::Deserialize(const JSONNode& aNode) { DeserializeFrom(aNode, kUnnamed); }
void VersionData::DeserializeFrom(const JSONNode& aNode, const std::string& source) {
    Read(BaseTable(), aNode, source, *this);
}

JSONNode ResVersionData::Serialize() { return ResTable().Write(*this); }
void ResVersionData::Deserialize(const JSONNode& aNode) { DeserializeFrom(aNode, kUnnamed); }
void ResVersionData::DeserializeFrom(const JSONNode& aNode, const std::string& source) {
    Read(ResTable(), aNode, source, *this);
}

JSONNode ScriptVersionData::Serialize() { return ScriptTable().Write(*this); }
void ScriptVersionData::Deserialize(const JSONNode& aNode) { DeserializeFrom(aNode, kUnnamed); }
void ScriptVersionData::DeserializeFrom(const JSONNode& aNode, const std::string& source) {
    Read(ScriptTable(), aNode, source, *this);
}

// The virtual call picks the table of the record's real class, so a ResVersionData passed as
// VersionData& gets its version numbers too. `source` goes in twice: once for errors in the JSON
// text, once for errors in the fields.
void ParseVersionRecord(std::string_view text, const std::string& source, VersionData& record) {
    record.DeserializeFrom(platform::ParseJson(text, source), source);
}

// Walks the name segment by segment. A leading, trailing or doubled slash shows up as an empty
// segment: "a//b" gives "a", then "", and is refused, while "/a" fails on its first segment.
bool IsSafeRecordFileName(std::string_view name) {
    if (name.empty()) return false;
    size_t start = 0;
    while (true) {
        size_t end = name.find('/', start);
        std::string_view seg = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        for (char c : seg)
            if (c == '\\' || c == '\0') return false;
        // No further slash means this was the last segment, and it has passed the checks above.
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

}  // namespace Larkmoor
