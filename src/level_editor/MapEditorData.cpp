// The level editor's records and their field tables: one table per record reads and writes it.
#include "level_editor/MapEditorData.h"

#include "platform/json/Record.h"

namespace MapEditor {

using platform::OrderedJson;
namespace json = platform::json;

namespace {

// Level files are hand-edited: a null member keeps the default and an unknown one is ignored.
constexpr json::TableOptions kLenient{.unknown = json::Unknown::Ignore, .null = json::Null::IsAbsent};

const json::Table<MapEdJSONItemData>& ItemTable() {
    using F = json::Fields<MapEdJSONItemData>;
    using R = MapEdJSONItemData;
    static const json::Table<R> kTable{{
                                           F::Member("key", &R::key),
                                           F::Member("x", &R::x).Range(1, kMaxLevelColumn),
                                           F::Member("y", &R::y).Range(1, kMaxLevelRows),
                                           F::Member("id", &R::id),
                                           F::Member("type", &R::type),
                                           F::Member("dif", &R::dif),
                                           F::Member("exData", &R::exData),
                                       },
                                       kLenient};
    return kTable;
}

const json::Table<FossilData>& FossilTable() {
    using F = json::Fields<FossilData>;
    using R = FossilData;
    static const json::Table<R> kTable{{
                                           F::Member("key", &R::key),
                                           F::Member("x", &R::x).Range(1, kMaxLevelColumn),
                                           F::Member("y", &R::y).Range(1, kMaxLevelRows),
                                           F::Member("id", &R::id),
                                           F::Member("rotate", &R::rotate),
                                           F::Member("effKeys", &R::effKeys),
                                           F::Member("groupId", &R::groupId),
                                       },
                                       kLenient};
    return kTable;
}

// An absent price keeps the struct's default of 10, the same value the editor gives a newly placed
// bomb.
const json::Table<BigBoomExData>& BigBoomTable() {
    using F = json::Fields<BigBoomExData>;
    using R = BigBoomExData;
    static const json::Table<R> kTable{{
                                           F::Member("key", &R::key),
                                           F::Member("effKeys", &R::effKeys),
                                           F::Member("price", &R::price),
                                       },
                                       kLenient};
    return kTable;
}

const json::Table<MapEdJSONData>& LevelTable() {
    using F = json::Fields<MapEdJSONData>;
    using R = MapEdJSONData;
    static const json::Table<R> kTable{{
                                           F::Member("mapId", &R::mapId),
                                           F::Member("bgName", &R::bgName),
                                           F::Member("bgHeight", &R::bgHeight).Range(1, kMaxLevelRows),
                                           F::Member("tileDataList", &R::tileDataList),
                                           F::Records("itemDataList", &R::itemDataList, ItemTable()),
                                           F::Records("fossilList", &R::fossilList, FossilTable()),
                                           F::Records("bigBoomExList", &R::bigBoomExList, BigBoomTable()),
                                       },
                                       kLenient};
    return kTable;
}

const json::Table<MapEditorData>& EditorStateTable() {
    using F = json::Fields<MapEditorData>;
    static const json::Table<MapEditorData> kTable{
        {F::Member("mapId", &MapEditorData::mapId), F::Member("gameScripts", &MapEditorData::gameScripts),
         F::Member("gameRes", &MapEditorData::gameRes)},
        kLenient};
    return kTable;
}

// Describes one element of SceneObjectConfig. The member names are case-sensitive and mix styles,
// such as "ID" beside "size", and have to match the configuration file exactly.
const json::Table<SceneObjCFG>& SceneObjTable() {
    using F = json::Fields<SceneObjCFG>;
    using R = SceneObjCFG;
    static const json::Table<R> kTable{{
                                           F::Member("ID", &R::ID),
                                           F::Member("Type", &R::Type),
                                           F::Member("SubType", &R::SubType),
                                           F::Member("ActivityID", &R::ActivityID),
                                           F::Member("Model", &R::Model),
                                           F::Member("ThemeModel", &R::ThemeModel),
                                           F::Member("size", &R::size),
                                           F::Member("editorName", &R::editorName),
                                           F::Member("Proportion", &R::Proportion),
                                       },
                                       kLenient};
    return kTable;
}

// Size and EffKeys are capitalised here, while the placed fossil's list is "effKeys"; the two
// spellings belong to different files.
const json::Table<SubFossilCFG>& SubFossilTable() {
    using F = json::Fields<SubFossilCFG>;
    using R = SubFossilCFG;
    static const json::Table<R> kTable{{
                                           F::Member("ID", &R::ID),
                                           F::Member("Model", &R::Model),
                                           F::Member("FossilId", &R::FossilId),
                                           F::Member("Size", &R::Size),
                                           F::Member("EffKeys", &R::EffKeys),
                                           F::Member("ClientName", &R::ClientName),
                                       },
                                       kLenient};
    return kTable;
}

// Only the two listed members are taken from a theme entry; further members in the file are
// ignored because of kLenient.
const json::Table<StageThemeCFG>& StageThemeTable() {
    using F = json::Fields<StageThemeCFG>;
    using R = StageThemeCFG;
    static const json::Table<R> kTable{{F::Member("ID", &R::ID), F::Member("MapBg", &R::MapBg)}, kLenient};
    return kTable;
}

// Type is an enum member here as in ItemTable, and an absent Type leaves the value-initialised 0,
// which is none of the named item kinds.
const json::Table<EditorMsgCFG>& EditorMsgTable() {
    using F = json::Fields<EditorMsgCFG>;
    using R = EditorMsgCFG;
    static const json::Table<R> kTable{
        {F::Member("Type", &R::Type), F::Member("SubType", &R::SubType), F::Member("Des", &R::Des)}, kLenient};
    return kTable;
}

// The configuration root is four lists. A list absent from the file stays empty instead of failing
// the load, so a missing entry shows up only when something looks for it.
const json::Table<EditorCFG>& EditorCfgTable() {
    using F = json::Fields<EditorCFG>;
    using R = EditorCFG;
    static const json::Table<R> kTable{{
                                           F::Records("SceneObjectConfig", &R::SceneObjectConfig, SceneObjTable()),
                                           F::Records("SubFossilConfig", &R::SubFossilConfig, SubFossilTable()),
                                           F::Records("StageThemeConfig", &R::StageThemeConfig, StageThemeTable()),
                                           F::Records("EditorMsgConfig", &R::EditorMsgConfig, EditorMsgTable()),
                                       },
                                       kLenient};
    return kTable;
}

// Shared by the three public parsers. The source string is handed to the reader so that an error
// can name the file the text came from.
template <class T>
T Parse(const json::Table<T>& table, std::string_view text, const std::string& source) {
    try {
        return json::ReadRecord(table, text, source);
    } catch (const json::RecordError& e) {
        // Callers handle EditorFileError, so a record error is translated and keeps only its
        // message. Exceptions of other types pass through unchanged.
        throw EditorFileError(e.what());
    }
}

}  // namespace

// Overload resolution on the record type picks the table, so generic code can call ToJson on any
// of these records. A new record type needs both a table and an overload here.
OrderedJson ToJson(const MapEdJSONItemData& r) { return ItemTable().Write(r); }
OrderedJson ToJson(const FossilData& r) { return FossilTable().Write(r); }
OrderedJson ToJson(const BigBoomExData& r) { return BigBoomTable().Write(r); }
OrderedJson ToJson(const MapEdJSONData& r) { return LevelTable().Write(r); }
OrderedJson ToJson(const MapEditorData& r) { return EditorStateTable().Write(r); }
OrderedJson ToJson(const SceneObjCFG& r) { return SceneObjTable().Write(r); }
OrderedJson ToJson(const SubFossilCFG& r) { return SubFossilTable().Write(r); }
OrderedJson ToJson(const StageThemeCFG& r) { return StageThemeTable().Write(r); }
OrderedJson ToJson(const EditorMsgCFG& r) { return EditorMsgTable().Write(r); }
OrderedJson ToJson(const EditorCFG& r) { return EditorCfgTable().Write(r); }

// Parses text only and opens no file; source serves for messages. Members that are absent come
// back as the struct defaults, so "{}" gives a level with bgHeight 10 and empty lists.
MapEdJSONData ParseMapEdJSONData(std::string_view text, const std::string& source) {
    return Parse(LevelTable(), text, source);
}
// For "{}" the result has an empty mapId.
MapEditorData ParseMapEditorData(std::string_view text, const std::string& source) {
    return Parse(EditorStateTable(), text, source);
}
// Uses the same lenient rules as the level file, so an empty object gives an EditorCFG with four
// empty lists.
EditorCFG ParseEditorCFG(std::string_view text, const std::string& source) {
    return Parse(EditorCfgTable(), text, source);
}

}  // namespace MapEditor
