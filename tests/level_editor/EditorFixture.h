// An editor scene on a small loose resource tree: the level root with its MapEditorLoad, the asset
// manager in editor mode, the configuration tables, and a recording stand-in for the interface.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "assets/AssetManager.h"
#include "config/CommonConfigs.h"
#include "level_editor/MapEditorCFGMgr.h"
#include "level_editor/MapEditorLoad.h"
#include "level_editor/MapEditorUtils.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

struct RecordedLabel : MapEditor::ItemLabel, MapEditor::RowLabel {
    std::string dif, sp, row;
    bool levelShown = true, disposed = false;
    void SetDifText(const std::string& t) override { dif = t; }
    void SetSpText(const std::string& t) override { sp = t; }
    void SetLevelShown(bool s) override { levelShown = s; }
    void Dispose() override { disposed = true; }
};

struct RecordingUi : MapEditor::EditorUi {
    int packageAdds = 0, mainViews = 0;
    std::vector<std::shared_ptr<RecordedLabel>> rows, items;
    void AddPackageAndBind() override { ++packageAdds; }
    void ShowMainView() override { ++mainViews; }
    std::shared_ptr<MapEditor::RowLabel> CreateRowLabel(platform::GameObject&, const std::string& text) override {
        auto l = std::make_shared<RecordedLabel>();
        l->row = text;
        rows.push_back(l);
        return l;
    }
    std::shared_ptr<MapEditor::ItemLabel> CreateItemLabel(platform::GameObject&) override {
        auto l = std::make_shared<RecordedLabel>();
        items.push_back(l);
        return l;
    }
    int LiveRows() const {
        int n = 0;
        for (auto& r : rows) n += !r->disposed;
        return n;
    }
};

class EditorFixture : public ::testing::Test {
protected:
    // Item kinds: 1 a 1x1 mine, 2 a 2x2 obstacle, 3 a 3x1 mine, 4 a big bomb, 5 a mine of sub-type 1,
    // 6 a 1x2 mine, 7 an SpObstacle, 8 a cannon. Pieces: 1 the 2x3 skull (cells 1, 3, 5, 6), 2 a 1x1 shell.
    void SetUp() override {
        platform::Application::dataPath = (tmp / "app").string();
        std::filesystem::create_directories(tmp / "app/lua/Config/MapConfig");  // saving never makes it
        CommonConfigs::loadAssetMode = AssetLoadMode::Editor;
        CommonConfigs::gameResPath = (tmp / "res").string();
        engine = std::make_unique<platform::Engine>();
        platform::EngineLog::SetSink(
            [this](platform::LogLevel, std::string_view line) { log += std::string(line) + "\n"; });
        platform::EngineLog::SetEcho(false);

        const std::string sprite = R"("spriteRenderer":{"size":[0.8,0.8]})";
        Res("Prefab/db/mapTile.prefab", R"({"name":"mapTile",)" + sprite + "}");
        Res("Prefab/db/mapTile2.prefab",
            R"({"name":"mapTile2","layer":9,)" + sprite + R"(,"boxCollider":{"size":[0.8,0.8,0.1]}})");
        Res("Prefab/db/bg_sand.prefab", R"({"name":"bg_sand",)" + sprite + "}");
        for (const char* m : {"mine", "mine3", "bomb", "reward", "tall", "cannon"})
            Res(std::string("Prefab/cj/") + m + ".prefab", std::string(R"({"name":")") + m + "\"," + sprite + "}");
        Res("Prefab/zs/rock.prefab", R"({"name":"rock",)" + sprite + "}");
        Res("Prefab/zs/sp.prefab", R"({"name":"sp",)" + sprite + "}");
        Res("Prefab/lg/skull.prefab", R"({"name":"skull",)" + sprite + "}");
        Res("Prefab/lg/shell.prefab", R"({"name":"shell",)" + sprite + "}");

        // The asset manager comes first in scene order, so it has started when the level component starts.
        assetsHolder = platform::GameObject::Create("AssetManager");
        assets = assetsHolder->AddComponent<AssetManager>();
        cfgHolder = platform::GameObject::Create("Game");
        cfg = cfgHolder->AddComponent<MapEditor::MapEditorCFGMgr>();
        using MapEditor::MapItemType;
        auto kind = [](int id, MapItemType t, std::string model, int w, int h, int sub = 0) {
            MapEditor::SceneObjCFG c;
            c.ID = id, c.Type = t, c.Model = std::move(model), c.size = {w, h}, c.SubType = sub;
            c.editorName = "kind" + std::to_string(id);
            return c;
        };
        cfg->Config.SceneObjectConfig = {
            kind(1, MapItemType::Mine, "mine", 1, 1),      kind(2, MapItemType::Obstacle, "rock", 2, 2),
            kind(3, MapItemType::Mine, "mine3", 3, 1),     kind(4, MapItemType::BigBoom, "bomb", 1, 1),
            kind(5, MapItemType::Mine, "reward", 1, 1, 1), kind(6, MapItemType::Mine, "tall", 1, 2),
            kind(7, MapItemType::SpObstacle, "sp", 1, 1),  kind(8, MapItemType::Cannon, "cannon", 1, 1)};
        MapEditor::SubFossilCFG skull, shell;
        skull.ID = 1, skull.Model = "skull", skull.FossilId = 100, skull.Size = {2, 3}, skull.EffKeys = {1, 3, 5, 6};
        shell.ID = 2, shell.Model = "shell", shell.FossilId = 200, shell.Size = {1, 1}, shell.EffKeys = {1};
        cfg->Config.SubFossilConfig = {skull, shell};
        cfg->Config.StageThemeConfig = {{1, "bg_sand"}};
        cfg->BuildTables();

        root = platform::GameObject::Create("mapRoot");
        ui = std::make_shared<RecordingUi>();
        load = cfgHolder->AddComponent<MapEditor::MapEditorLoad>(root, ui);
        // Start of the manager and the level component (but not the configuration's, which would
        // read a file: the tables are set above).
        cfg->enabled = false;
        engine->Step(0.1);
    }
    void TearDown() override {
        load.reset();
        cfg.reset();
        assets.reset();
        engine.reset();
        platform::EngineLog::SetSink(nullptr);
        platform::EngineLog::SetEcho(true);
        CommonConfigs::loadAssetMode = AssetLoadMode::AssetBundler;
    }

    void Res(const std::string& rel, const std::string& content) { testsupport::WriteFile(tmp / "res" / rel, content); }
    void Level(const std::string& id, const std::string& json) {
        testsupport::WriteFile(MapEditor::MapEditorUtils::GetMapJsonPath(id), json);
    }
    // Opens a level and lets the models that load asynchronously arrive.
    void Open(const std::string& id) {
        load->Load(id);
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(1.0 / 60);
    }
    const MapEditor::SceneObjCFG& Kind(int id) { return cfg->GetSceneObjCFG(id); }
    // Drags an item of kind `id` to `key` and drops it.
    void Place(int id, int key) {
        load->AddOpBegin(Kind(id), key);
        Frames(2);
        load->AddOpMove(key, false);
        load->AddOpEnd();
        Frames(2);
    }
    std::vector<int> ItemKeys() const {
        std::vector<int> keys;
        for (auto& r : load->mapData.itemDataList) keys.push_back(r.key);
        return keys;
    }
    bool Logged(const std::string& text) const { return log.find(text) != std::string::npos; }

    testsupport::TempDir tmp;
    std::unique_ptr<platform::Engine> engine;
    std::string log;
    platform::GameObjectPtr cfgHolder, assetsHolder, root;
    std::shared_ptr<MapEditor::MapEditorCFGMgr> cfg;
    std::shared_ptr<AssetManager> assets;
    std::shared_ptr<RecordingUi> ui;
    std::shared_ptr<MapEditor::MapEditorLoad> load;
};
