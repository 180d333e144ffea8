// The single holder of the level editor's configuration tables, the filter lists built from them and
// the theme of the open level. One component in the editor's scene; reached through Instance().
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "level_editor/MapEditorData.h"
#include "platform/engine/Component.h"

namespace MapEditor {

// An id or background name that the configuration lacks; the caller's operation stops there.
class ConfigLookupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The configuration file repeats an ID or a background name.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MapEditorCFGMgr : public platform::Component {
public:
    // Registers itself as the instance; a later instance replaces an earlier one.
    MapEditorCFGMgr();
    ~MapEditorCFGMgr() override;

    static MapEditorCFGMgr* Instance() { return _instance; }

    // Loads the tables; a failure is written to the engine log and leaves what was loaded before it.
    void Start() override;

    // Config = GetJsonData("editorCFG"), then the tables and lists are built from it.
    void LoadTables();
    // Builds the tables and lists from Config as it stands. Throws ConfigError at a repeated ID or
    // background name; the entries before it stay.
    void BuildTables();

    // Reads data folder + "MapEditor/Config/{0}.json" into a new EditorCFG.
    EditorCFG GetJsonData(const std::string& fileName) const;

    const SceneObjCFG& GetSceneObjCFG(int ID) const;
    const SubFossilCFG& GetSubFossilCFG(int ID) const;

    // Item kinds of SceneObjectConfig in file order; "0" in a filter matches everything.
    std::vector<const SceneObjCFG*> GetListByCond(const std::string& type, const std::string& subtype,
                                                  const std::string& actid) const;
    std::vector<const SubFossilCFG*> GetSubFossilListByCond(const std::string& fossilId) const;

    // themeId becomes the theme of that background name.
    void UpdateThemeId(const std::string& bgName);
    // The item's model for the current theme, or its Model when the theme has none.
    std::string GetThemeModel(const SceneObjCFG& cfg) const;
    // The first matching description of EditorMsgConfig, or "".
    std::string GetModDes(const SceneObjCFG& cfg) const;
    // The label of a mine's reward code, or "" for an unknown code.
    static std::string GetAWStr(const std::string& code);
    // Appends the id's filter text ("0" for 0 or less) unless the list holds it already.
    static void AddToList(std::vector<std::string>& list, int id);

    EditorCFG Config;
    // The maps point at the very records of Config, which never changes after loading.
    std::map<int, const SceneObjCFG*> sceneObjCFGDict;
    std::map<int, const SubFossilCFG*> subFossilCFGDict;
    std::map<std::string, int> mapBg2ThemeId;
    std::vector<std::string> list_type;
    std::vector<std::string> list_subtype;
    std::vector<std::string> list_actId;
    std::vector<std::string> list_fossil;
    int themeId = 1;

private:
    static inline MapEditorCFGMgr* _instance = nullptr;
};

}  // namespace MapEditor
