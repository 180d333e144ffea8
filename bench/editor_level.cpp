// The level editor on a large level (200 rows, 1,000 items, 300 fossil pieces) in editor load mode.
// Goals: opening the level and building its scene ≤ 100 ms; one frame of a paint drag ≤ 2 ms; an
// editing operation and its undo ≤ 1 ms each.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "assets/AssetManager.h"
#include "config/CommonConfigs.h"
#include "level_editor/MapEditorFiles.h"
#include "level_editor/MapEditorLoad.h"
#include "level_editor/MapEditorUtils.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

using namespace MapEditor;

namespace {

void Write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

MapEdJSONData BigLevel() {
    std::mt19937 rng(7);
    MapEdJSONData d;
    d.mapId = "1001";
    d.bgName = "bg_sand";
    d.bgHeight = 200;
    for (int y = 1; y <= 200; ++y)
        for (int x = 1; x <= 15; ++x)
            if (rng() % 3 != 0) d.tileDataList.push_back(MapEditorUtils::GetTileKey(x, y));
    // 1,000 items on free cells, 1x1 and 2x1 kinds.
    std::set<int> taken;
    while (d.itemDataList.size() < 1000) {
        int x = 1 + static_cast<int>(rng() % 14), y = 1 + static_cast<int>(rng() % 200);
        int id = 1 + static_cast<int>(rng() % 2);
        int k = MapEditorUtils::GetTileKey(x, y);
        if (taken.count(k) || (id == 2 && taken.count(k + 1))) continue;
        taken.insert(k);
        if (id == 2) taken.insert(k + 1);
        d.itemDataList.push_back({k, x, y, id, MapItemType::Mine, 1 + static_cast<int>(rng() % 5), ""});
    }
    for (int i = 0; i < 300; ++i) {
        int key = MapEditorUtils::GetTileKey(1 + (i * 2) % 14, 1 + (i * 2) / 14 % 199);
        d.fossilList.push_back({key, key % 100, key / 100, 1, 0, {key, key + 1}, 1});
    }
    return d;
}

struct EditorScene {
    std::filesystem::path root;
    std::unique_ptr<platform::Engine> engine;
    std::shared_ptr<MapEditorCFGMgr> cfg;
    std::shared_ptr<MapEditorLoad> load;

    EditorScene() {
        root = std::filesystem::temp_directory_path() / ("larkmoor-bench-editor-" + std::to_string(::getpid()));
        platform::Application::dataPath = (root / "app").string();
        std::filesystem::create_directories(root / "app/lua/Config/MapConfig");
        std::filesystem::create_directories(root / "app/MapEditor/Config");
        CommonConfigs::loadAssetMode = AssetLoadMode::Editor;
        CommonConfigs::gameResPath = (root / "res").string();
        const std::string sprite = R"("spriteRenderer":{"size":[0.8,0.8]})";
        for (const char* m : {"db/mapTile", "db/mapTile2", "db/bg_sand", "cj/mine", "cj/mine2", "lg/bone"})
            Write(root / "res/Prefab" / (std::string(m) + ".prefab"),
                  R"({"name":"m",)" + sprite + R"(,"boxCollider":{}})");
        WriteWholeFile(MapEditorUtils::GetMapJsonPath("1001"), LevelFileText(BigLevel()));
        platform::EngineLog::SetSink([](platform::LogLevel, std::string_view) {});
        platform::EngineLog::SetEcho(false);

        engine = std::make_unique<platform::Engine>();
        platform::GameObject::Create("AssetManager")->AddComponent<AssetManager>();
        auto game = platform::GameObject::Create("Game");
        cfg = game->AddComponent<MapEditorCFGMgr>();
        cfg->enabled = false;
        SceneObjCFG one, two;
        one.ID = 1, one.Type = MapItemType::Mine, one.Model = "mine", one.size = {1, 1};
        two.ID = 2, two.Type = MapItemType::Mine, two.Model = "mine2", two.size = {2, 1};
        SubFossilCFG bone;
        bone.ID = 1, bone.Model = "bone", bone.Size = {2, 1}, bone.EffKeys = {1, 2};
        cfg->Config.SceneObjectConfig = {one, two};
        cfg->Config.SubFossilConfig = {bone};
        cfg->Config.StageThemeConfig = {{1, "bg_sand"}};
        cfg->BuildTables();
        load = game->AddComponent<MapEditorLoad>(platform::GameObject::Create("mapRoot"), nullptr);
        engine->Step(1.0 / 60);
    }
    ~EditorScene() {
        load.reset();
        cfg.reset();
        engine.reset();
        platform::EngineLog::SetSink(nullptr);
        std::filesystem::remove_all(root);
    }
    void Open() {
        load->Load("1001");
        engine->Step(1.0 / 60);  // item models arrive
        engine->Step(1.0 / 60);  // their marks
    }
};

void BM_OpenLevelAndBuildScene(benchmark::State& state) {
    EditorScene scene;
    scene.Open();  // warm the asset cache as a designer's second open would be
    for (auto _ : state) scene.Open();
    state.counters["cells"] = static_cast<double>(scene.load->mapTileDic.size());
    state.counters["items_shown"] = static_cast<double>(scene.load->mapItemDic.size());
    state.counters["fossils_shown"] = static_cast<double>(scene.load->fossilDict.size());
}
BENCHMARK(BM_OpenLevelAndBuildScene)->Unit(benchmark::kMillisecond);

// One frame of a paint drag: 200 cells over 60 frames is about 4 cells a frame, plus the frame.
void BM_PaintDragFrame(benchmark::State& state) {
    EditorScene scene;
    scene.Open();
    int step = 0;
    bool walk = true;
    scene.load->BeginStroke("画格子");
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i, ++step) {
            const int key = MapEditorUtils::GetTileKey(1 + step % 15, 1 + (step / 15) % 200);
            if (step % 3000 == 0) walk = !walk;
            scene.load->SetOneTile(key, walk);
        }
        scene.engine->Step(1.0 / 60);
    }
    scene.load->EndStroke();
}
BENCHMARK(BM_PaintDragFrame)->Unit(benchmark::kMicrosecond);

void BM_PlaceItemThenUndo(benchmark::State& state) {
    EditorScene scene;
    scene.Open();
    const SceneObjCFG& kind = scene.cfg->GetSceneObjCFG(1);
    // A free cell to place on.
    int key = 0;
    for (auto& [k, tile] : scene.load->mapTileDic)
        if (!scene.load->IsTileHasObj(k)) {
            key = k;
            break;
        }
    scene.load->AddOpBegin(kind, key);
    scene.engine->Step(1.0 / 60);
    scene.engine->Step(1.0 / 60);
    for (auto _ : state) {
        scene.load->AddOpBegin(kind, key);
        scene.load->AddOpEnd();
        scene.load->Undo();
    }
}
BENCHMARK(BM_PlaceItemThenUndo)->Unit(benchmark::kMicrosecond);

void BM_DeleteItemThenUndo(benchmark::State& state) {
    EditorScene scene;
    scene.Open();
    const int key = scene.load->mapData.itemDataList[500].key;
    for (auto _ : state) {
        scene.load->DeleteMapItem(key);
        scene.load->Undo();
    }
}
BENCHMARK(BM_DeleteItemThenUndo)->Unit(benchmark::kMicrosecond);

}  // namespace
