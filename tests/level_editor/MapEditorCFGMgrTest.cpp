// The editor's configuration tables: filter lists, lookups, themes, descriptions and rewards.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "level_editor/MapEditorCFGMgr.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"

using namespace MapEditor;

namespace {

// Takes the type as a plain number, so a test can also use values without naming an enumerator.
SceneObjCFG Item(int id, int type, int subType = 0, int actId = 0) {
    SceneObjCFG c;
    c.ID = id;
    c.Type = static_cast<MapItemType>(type);
    c.SubType = subType;
    c.ActivityID = actId;
    c.Model = "m" + std::to_string(id);
    c.size = {1, 1};
    return c;
}

SubFossilCFG Piece(int id, int fossilId) {
    SubFossilCFG c;
    c.ID = id;
    c.FossilId = fossilId;
    return c;
}

// Reduces the record pointers to ids, which compare by value and are readable when a check fails.
std::vector<int> Ids(const std::vector<const SceneObjCFG*>& list) {
    std::vector<int> ids;
    for (auto* c : list) ids.push_back(c->ID);
    return ids;
}

}  // namespace

TEST(MapEditorCFGMgr, FilterListsInNumericAndFirstSeenOrder) {
    MapEditorCFGMgr mgr;
    mgr.Config.SceneObjectConfig = {Item(1, 5, -1, 30), Item(2, 1, 0, 4), Item(3, 10, 2, 30), Item(4, 5, 12, -3)};
    mgr.Config.SubFossilConfig = {Piece(1, 300), Piece(2, 100), Piece(3, 300), Piece(4, 200), Piece(5, -1)};
    mgr.BuildTables();
    using L = std::vector<std::string>;
    // Ordered as numbers although the entries are text: sorted as strings, "10" would come before
    // "5".
    EXPECT_EQ(mgr.list_type, (L{"0", "1", "5", "10"}));
    EXPECT_EQ(mgr.list_subtype, (L{"0", "2", "12"}));  // -1 and 0 both fall under "0"
    EXPECT_EQ(mgr.list_actId, (L{"0", "4", "30"}));
    // Unlike the lists above this one keeps the order of first appearance, so 300 stays ahead of
    // 100. The piece with fossil -1 adds nothing, as it falls under the leading "0".
    EXPECT_EQ(mgr.list_fossil, (L{"0", "300", "100", "200"}));
    // The reference points into the Config vector, so adding or removing records after BuildTables
    // can leave it dangling.
    EXPECT_EQ(&mgr.GetSceneObjCFG(3), &mgr.Config.SceneObjectConfig[2]);  // the very record, no copy
    EXPECT_EQ(mgr.GetSubFossilCFG(4).FossilId, 200);
}

TEST(MapEditorCFGMgr, ListsByCondition) {
    MapEditorCFGMgr mgr;
    mgr.Config.SceneObjectConfig = {Item(1, 5, -1, 30), Item(2, 1, 0, 4), Item(3, 5, 2, 30), Item(4, 5, 0, 0)};
    mgr.Config.SubFossilConfig = {Piece(1, 300), Piece(2, 100), Piece(3, 300)};
    mgr.BuildTables();
    // "0" means no restriction, and the three conditions must all hold. Type "5" alone therefore
    // gives 1, 3 and 4, whatever their subtype; adding subtype "2" leaves only 3. Type "1" with
    // activity "30" finds nothing, since the one item of type 1 has activity 4.
    struct Case {
        const char *type, *sub, *act;
        std::vector<int> ids;
    } cases[] = {
        {"0", "0", "0", {1, 2, 3, 4}}, {"5", "0", "0", {1, 3, 4}}, {"5", "2", "0", {3}},
        {"0", "0", "30", {1, 3}},      {"1", "0", "30", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ids(mgr.GetListByCond(c.type, c.sub, c.act)), c.ids) << c.type << c.sub << c.act;
    // An assertion that ends the test, because the next line reads the second element.
    ASSERT_EQ(mgr.GetSubFossilListByCond("300").size(), 2u);
    EXPECT_EQ(mgr.GetSubFossilListByCond("300")[1]->ID, 3);
    EXPECT_EQ(mgr.GetSubFossilListByCond("0").size(), 3u);
    // The conditions are numbers held as text; one that is not a number is an error, not an empty
    // result.
    EXPECT_THROW(mgr.GetListByCond("x", "0", "0"), ConfigLookupError);
}

TEST(MapEditorCFGMgr, RepeatedIdsStopLoadingAndKeepWhatCameBefore) {
    MapEditorCFGMgr mgr;
    mgr.Config.SceneObjectConfig = {Item(1, 2), Item(2, 3), Item(1, 4), Item(5, 6)};
    EXPECT_THROW(mgr.BuildTables(), ConfigError);
    // The third record repeats id 1 and stops the build, so ids 1 and 2 are in and 5 is never
    // reached.
    EXPECT_EQ(mgr.sceneObjCFGDict.size(), 2u);
    // Type 2 comes from the first record; the repeated one carries 4 and must not replace it.
    EXPECT_EQ(mgr.GetSceneObjCFG(1).Type, MapItemType::Obstacle);  // the first entry stays
    EXPECT_THROW(mgr.GetSceneObjCFG(5), ConfigLookupError);

    MapEditorCFGMgr fossils;
    fossils.Config.SubFossilConfig = {Piece(7, 1), Piece(7, 2)};
    EXPECT_THROW(fossils.BuildTables(), ConfigError);
    EXPECT_EQ(fossils.GetSubFossilCFG(7).FossilId, 1);

    MapEditorCFGMgr themes;
    // Themes are looked up by background name, so the repeated "bg_a" is the conflict even though
    // the three ids differ.
    themes.Config.StageThemeConfig = {{1, "bg_a"}, {2, "bg_b"}, {3, "bg_a"}};
    EXPECT_THROW(themes.BuildTables(), ConfigError);
    // "bg_b" stands before the repeated entry and can still be found.
    themes.UpdateThemeId("bg_b");
    EXPECT_EQ(themes.themeId, 2);
}

TEST(MapEditorCFGMgr, LookupsOfMissingEntriesFail) {
    MapEditorCFGMgr mgr;
    mgr.Config.StageThemeConfig = {{2, "bg_snow"}};
    mgr.BuildTables();
    EXPECT_THROW(mgr.GetSceneObjCFG(1), ConfigLookupError);
    EXPECT_THROW(mgr.GetSubFossilCFG(1), ConfigLookupError);
    EXPECT_THROW(mgr.UpdateThemeId("bg_none"), ConfigLookupError);
    // The starting value is 1, and it is replaced only after the name has been found.
    EXPECT_EQ(mgr.themeId, 1);  // unchanged by the failed lookup
    mgr.UpdateThemeId("bg_snow");
    EXPECT_EQ(mgr.themeId, 2);
}

// The theme id counts from 1, so theme 2 takes the second entry of ThemeModel. The plain Model is
// used when the id is zero or negative, when it lies past the end of the list, or when the entry
// is there but empty, as with theme 3 and {"t1", "t2", ""}.
TEST(MapEditorCFGMgr, ThemeModels) {
    MapEditorCFGMgr mgr;
    SceneObjCFG cfg = Item(1, 1);
    cfg.Model = "base";
    struct Case {
        int theme;
        std::vector<std::string> models;
        const char* expected;
    } cases[] = {
        {1, {"t1", "t2"}, "t1"}, {2, {"t1", "t2"}, "t2"}, {3, {"t1", "t2"}, "base"}, {3, {"t1", "t2", ""}, "base"},
        {1, {"", "t2"}, "base"}, {1, {}, "base"},         {0, {"t1"}, "base"},       {-4, {"t1"}, "base"},
    };
    for (const auto& c : cases) {
        mgr.themeId = c.theme;
        cfg.ThemeModel = c.models;
        EXPECT_EQ(mgr.GetThemeModel(cfg), c.expected) << "theme " << c.theme;
    }
}

TEST(MapEditorCFGMgr, DescriptionsFirstMatchWins) {
    MapEditorCFGMgr mgr;
    // A subtype of -1 in an entry matches every subtype of its type. Since the first match wins, a
    // specific entry has an effect only when it stands before such a general one.
    mgr.Config.EditorMsgConfig = {{MapItemType::Mine, 1, "reward mine"},
                                  {MapItemType::Door, -1, "any door"},
                                  {MapItemType::Door, 2, "hidden by the entry before"}};
    EXPECT_EQ(mgr.GetModDes(Item(1, 1, 1)), "reward mine");
    // The mine entry asks for subtype 1, so subtype 0 gets an empty text rather than an error.
    EXPECT_EQ(mgr.GetModDes(Item(1, 1, 0)), "");
    EXPECT_EQ(mgr.GetModDes(Item(1, 4, 2)), "any door");
    EXPECT_EQ(mgr.GetModDes(Item(1, 5, 2)), "");
}

TEST(MapEditorCFGMgr, RewardLabels) {
    struct Case {
        const char *code, *label;
    } cases[] = {
        {"a1", "药水"}, {"a2", "宝石"}, {"a3", "宝箱"}, {"a4", "活动积分"},
        {"", ""},       {"a5", ""},     {"A1", ""},     {"a1 ", ""},
    };
    // The code has to match exactly: a capital letter or a trailing space already gives an empty
    // label.
    for (const auto& c : cases) EXPECT_EQ(MapEditorCFGMgr::GetAWStr(c.code), c.label) << c.code;
}

TEST(MapEditorCFGMgr, AddToListFoldsZeroAndBelow) {
    std::vector<std::string> list = {"0"};
    // 3 is appended, 0 and -2 fold into the "0" already present, the second 3 is skipped and 12
    // goes to the end.
    for (int id : {3, 0, -2, 3, 12}) MapEditorCFGMgr::AddToList(list, id);
    EXPECT_EQ(list, (std::vector<std::string>{"0", "3", "12"}));
}

TEST(MapEditorCFGMgr, InstanceIsTheLatestCreated) {
    auto first = std::make_unique<MapEditorCFGMgr>();
    EXPECT_EQ(MapEditorCFGMgr::Instance(), first.get());
    auto second = std::make_unique<MapEditorCFGMgr>();
    EXPECT_EQ(MapEditorCFGMgr::Instance(), second.get());
    second.reset();
    // Destroying the current instance clears the pointer; it does not fall back to the first one,
    // which is still alive here.
    EXPECT_EQ(MapEditorCFGMgr::Instance(), nullptr);
}

TEST(MapEditorCFGMgr, LoadsTheConfigurationFileOfTheDataFolder) {
    testsupport::TempDir dir;
    // Has to be set before Start, which looks for the file under this folder.
    platform::Application::dataPath = dir.str();
    testsupport::WriteFile(dir / "MapEditor/Config/editorCFG.json", R"({
        "SceneObjectConfig": [{"ID": 101, "Type": 2, "Model": "rock", "ThemeModel": ["", "rock_snow"],
                               "size": [2, 2], "editorName": "岩石", "Proportion": 0.8, "Note": "ignored"}],
        "SubFossilConfig": [{"ID": 1, "Model": "skull", "FossilId": 100, "Size": [2, 3], "EffKeys": [1, 3, 5, 6]}],
        "StageThemeConfig": [{"ID": 2, "MapBg": "bg_snow"}]
    })");
    MapEditorCFGMgr mgr;
    mgr.Start();
    const auto& rock = mgr.GetSceneObjCFG(101);
    EXPECT_EQ(rock.editorName, "岩石");
    EXPECT_FLOAT_EQ(rock.Proportion, 0.8f);
    // SubType is absent from the file and takes its default.
    EXPECT_EQ(rock.SubType, 0);
    EXPECT_EQ(mgr.GetSubFossilCFG(1).EffKeys, (std::vector<int>{1, 3, 5, 6}));
    // A whole section may be missing too and then loads as an empty list.
    EXPECT_TRUE(mgr.Config.EditorMsgConfig.empty());
    mgr.UpdateThemeId("bg_snow");
    // The background name selects theme id 2, whose model is the second entry; the empty first one
    // only matters for theme 1.
    EXPECT_EQ(mgr.GetThemeModel(rock), "rock_snow");
}

TEST(MapEditorCFGMgr, MalformedConfigurationIsLoggedWithPathAndPosition) {
    testsupport::TempDir dir;
    platform::Application::dataPath = dir.str();
    auto path = dir / "MapEditor/Config/editorCFG.json";
    testsupport::WriteFile(path, "{\"SceneObjectConfig\": [{\"ID\": 1,}]}");
    std::vector<std::string> errors;
    // Keeps a copy of each error line, since the view it receives need not outlive the call.
    platform::EngineLog::SetSink([&](platform::LogLevel level, std::string_view line) {
        if (level == platform::LogLevel::Error) errors.emplace_back(line);
    });
    platform::EngineLog::SetEcho(false);
    MapEditorCFGMgr mgr;
    // One manager is started three times, on broken JSON, on a value of the wrong type and on a
    // missing file; each attempt must return normally and log a single error.
    mgr.Start();
    testsupport::WriteFile(path, "{\"SubFossilConfig\": [{\"Size\": [2, \"3\"]}]}");
    mgr.Start();
    std::filesystem::remove(path);
    mgr.Start();
    // The sink refers to the local vector, so it has to go before the test returns. That is why it
    // is removed ahead of the ASSERT, which would leave the function early.
    platform::EngineLog::SetSink(nullptr);
    platform::EngineLog::SetEcho(true);
    ASSERT_EQ(errors.size(), 3u);
    // Byte 33, counted from 1, is the brace right after the trailing comma. Only the start of the
    // line is compared, so the parser's own wording may follow.
    EXPECT_EQ(errors[0].rfind(path.string() + ": malformed JSON at byte 33", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1], path.string() + ": SubFossilConfig[0].Size[1]: expected an integer");
    EXPECT_EQ(errors[2].rfind(path.string() + ": cannot read", 0), 0u) << errors[2];
    EXPECT_TRUE(mgr.sceneObjCFGDict.empty());
}
