// The level editor's configuration tables, their filter lists and the open level's theme.
#include "level_editor/MapEditorCFGMgr.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "level_editor/MapEditorFiles.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"

namespace MapEditor {

namespace {

// The whole text must be a number: "12" passes, while "" and "12a" throw. from_chars alone would
// accept "12a" as 12, hence the check on `end`.
int FilterValue(const std::string& text) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size())
        throw ConfigLookupError(fmt::format("filter value \"{}\" is not an integer", text));
    return v;
}

// Needs no check of its own, as the texts being sorted are "0" or come from std::to_string in
// AddToList.
long long ListValue(const std::string& text) { return std::stoll(text); }

}  // namespace

MapEditorCFGMgr::MapEditorCFGMgr() { _instance = this; }

MapEditorCFGMgr::~MapEditorCFGMgr() {
    // A later instance may have taken over the pointer; destroying the older one must not clear
    // it.
    if (_instance == this) _instance = nullptr;
}

void MapEditorCFGMgr::Start() {
    try {
        LoadTables();
    } catch (const std::exception& e) {
        platform::EngineLog::Error(e.what());
    }
}

void MapEditorCFGMgr::LoadTables() {
    // If reading or parsing throws, Config and the tables keep their former contents. After the
    // assignment the old map pointers are stale, so BuildTables has to follow at once.
    Config = GetJsonData("editorCFG");
    BuildTables();
}

void MapEditorCFGMgr::BuildTables() {
    sceneObjCFGDict.clear();
    subFossilCFGDict.clear();
    mapBg2ThemeId.clear();
    // Each list starts with "0", the entry that filters nothing, so it is offered even when the
    // configuration is empty.
    list_type = {"0"};
    list_subtype = {"0"};
    list_actId = {"0"};
    list_fossil = {"0"};

    for (size_t i = 0; i < Config.SceneObjectConfig.size(); ++i) {
        const auto& cfg = Config.SceneObjectConfig[i];
        // emplace leaves an existing entry alone and reports false, so a repeated ID is caught
        // without overwriting the first record.
        if (!sceneObjCFGDict.emplace(cfg.ID, &cfg).second)
            throw ConfigError(fmt::format("editorCFG: SceneObjectConfig[{}] repeats ID {}", i, cfg.ID));
        AddToList(list_type, static_cast<int>(cfg.Type));
        AddToList(list_subtype, cfg.SubType);
        AddToList(list_actId, cfg.ActivityID);
    }
    // Compares as numbers, because as text "10" would sort before "9".
    auto byValue = [](const std::string& a, const std::string& b) { return ListValue(a) < ListValue(b); };
    std::sort(list_type.begin(), list_type.end(), byValue);
    std::sort(list_subtype.begin(), list_subtype.end(), byValue);
    std::sort(list_actId.begin(), list_actId.end(), byValue);

    // The fossil list keeps the order in which the fossils first appear.
    for (size_t i = 0; i < Config.SubFossilConfig.size(); ++i) {
        const auto& cfg = Config.SubFossilConfig[i];
        if (!subFossilCFGDict.emplace(cfg.ID, &cfg).second)
            throw ConfigError(fmt::format("editorCFG: SubFossilConfig[{}] repeats ID {}", i, cfg.ID));
        AddToList(list_fossil, cfg.FossilId);
    }

    for (size_t i = 0; i < Config.StageThemeConfig.size(); ++i) {
        const auto& theme = Config.StageThemeConfig[i];
        if (!mapBg2ThemeId.emplace(theme.MapBg, theme.ID).second)
            throw ConfigError(fmt::format("editorCFG: StageThemeConfig[{}] repeats MapBg \"{}\"", i, theme.MapBg));
    }
}

EditorCFG MapEditorCFGMgr::GetJsonData(const std::string& fileName) const {
    std::string path =
        (std::filesystem::path(platform::Application::dataPath) / fmt::format("MapEditor/Config/{0}.json", fileName))
            .string();
    return ParseEditorCFG(ReadWholeFile(path), path);
}

const SceneObjCFG& MapEditorCFGMgr::GetSceneObjCFG(int ID) const {
    auto it = sceneObjCFGDict.find(ID);
    if (it == sceneObjCFGDict.end())
        throw ConfigLookupError(fmt::format("no item kind with ID {} in the configuration", ID));
    return *it->second;
}

const SubFossilCFG& MapEditorCFGMgr::GetSubFossilCFG(int ID) const {
    auto it = subFossilCFGDict.find(ID);
    if (it == subFossilCFGDict.end())
        throw ConfigLookupError(fmt::format("no fossil piece with ID {} in the configuration", ID));
    return *it->second;
}

// Filters are parsed before the scan, so a malformed one throws even when there are no records.
// With type "2" and "0" for the others, the result is the records whose Type is 2, whatever their
// SubType and ActivityID.
std::vector<const SceneObjCFG*> MapEditorCFGMgr::GetListByCond(const std::string& type, const std::string& subtype,
                                                               const std::string& actid) const {
    int t = FilterValue(type), s = FilterValue(subtype), a = FilterValue(actid);
    std::vector<const SceneObjCFG*> out;
    for (const auto& cfg : Config.SceneObjectConfig)
        if ((t == 0 || t == static_cast<int>(cfg.Type)) && (s == 0 || s == cfg.SubType) &&
            (a == 0 || a == cfg.ActivityID))
            out.push_back(&cfg);
    return out;
}

std::vector<const SubFossilCFG*> MapEditorCFGMgr::GetSubFossilListByCond(const std::string& fossilId) const {
    int f = FilterValue(fossilId);
    std::vector<const SubFossilCFG*> out;
    for (const auto& cfg : Config.SubFossilConfig)
        if (f == 0 || f == cfg.FossilId) out.push_back(&cfg);
    return out;
}

// An unknown background throws before the assignment, so the previous theme stays in force.
void MapEditorCFGMgr::UpdateThemeId(const std::string& bgName) {
    auto it = mapBg2ThemeId.find(bgName);
    if (it == mapBg2ThemeId.end()) throw ConfigLookupError(fmt::format("no theme lists the background \"{}\"", bgName));
    themeId = it->second;
}

// Theme 2 reads ThemeModel[1]. A list too short for the theme, or an empty entry in it, falls back
// to Model.
std::string MapEditorCFGMgr::GetThemeModel(const SceneObjCFG& cfg) const {
    // Theme ids count from 1; a theme of 0 or below has no entry of its own.
    if (themeId >= 1 && cfg.ThemeModel.size() >= static_cast<size_t>(themeId) &&
        !cfg.ThemeModel[static_cast<size_t>(themeId) - 1].empty())
        return cfg.ThemeModel[static_cast<size_t>(themeId) - 1];
    return cfg.Model;
}

// A SubType of -1 in a message matches any subtype. The first match wins, so a general row placed
// before a specific one hides it.
std::string MapEditorCFGMgr::GetModDes(const SceneObjCFG& cfg) const {
    for (const auto& msg : Config.EditorMsgConfig)
        if (msg.Type == cfg.Type && (msg.SubType == -1 || msg.SubType == cfg.SubType)) return msg.Des;
    return "";
}

std::string MapEditorCFGMgr::GetAWStr(const std::string& code) {
    if (code == "a1") return "药水";
    if (code == "a2") return "宝石";
    if (code == "a3") return "宝箱";
    if (code == "a4") return "活动积分";
    return "";
}

// Zero and negative ids share the text "0", which BuildTables has already put in its lists, so
// they add no entry there.
void MapEditorCFGMgr::AddToList(std::vector<std::string>& list, int id) {
    std::string text = id <= 0 ? "0" : std::to_string(id);
    if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(std::move(text));
}

}  // namespace MapEditor
