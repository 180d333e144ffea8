// The level editor on a large level (200 rows, 1,000 items, 300 fossil pieces) in editor load mode.
// Goals: opening the level and building its scene ≤ 100 ms, in the component alone and in the
// editor's own view (labels, the UI, the fitting of the view); one frame of a paint drag ≤ 2 ms; an
// editing operation and its undo ≤ 1 ms each; from F5 to the game's first frame of that level ≤ 1 s.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "assets/AssetManager.h"
#include "config/CommonConfigs.h"
#include "host/EditorApp.h"
#include "host/HostOptions.h"
#include "level_editor/LevelPlayer.h"
#include "level_editor/MapEditorFiles.h"
#include "level_editor/MapEditorLoad.h"
#include "level_editor/MapEditorUtils.h"
#include "level_editor/UI_MapEdMainView.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/process/ChildProcess.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIWindow.h"

using namespace MapEditor;

namespace {

void Write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// `kinds` and `piece`: the item kinds (1x1, 2x1) and the fossil piece (2x1 or smaller) of the
// configuration the level is opened with.
MapEdJSONData BigLevel(std::pair<int, int> kinds = {1, 2}, int piece = 1, int pieceWidth = 2) {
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
        const bool wide = rng() % 2 == 1 && kinds.second != kinds.first;
        const int id = wide ? kinds.second : kinds.first;
        int k = MapEditorUtils::GetTileKey(x, y);
        if (taken.count(k) || (wide && taken.count(k + 1))) continue;
        taken.insert(k);
        if (wide) taken.insert(k + 1);
        d.itemDataList.push_back({k, x, y, id, MapItemType::Mine, 1 + static_cast<int>(rng() % 5), ""});
    }
    for (int i = 0; i < 300; ++i) {
        int key = MapEditorUtils::GetTileKey(1 + (i * 2) % 14, 1 + (i * 2) / 14 % 199);
        std::vector<int> cells{key};
        if (pieceWidth == 2) cells.push_back(key + 1);
        d.fossilList.push_back({key, key % 100, key / 100, piece, 0, cells, 1});
    }
    return d;
}

// A complete editor without its window: a temporary resource tree, a level file, hand-filled
// tables and the engine with the loader component. Each benchmark makes its own, so edits do not
// carry over. The process id in the folder name keeps parallel runs apart.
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
        // These names have to match the models in the tables below and the level's bgName.
        for (const char* m : {"db/mapTile", "db/mapTile2", "db/bg_sand", "cj/mine", "cj/mine2", "lg/bone"})
            Write(root / "res/Prefab" / (std::string(m) + ".prefab"),
                  R"({"name":"m",)" + sprite + R"(,"boxCollider":{}})");
        WriteWholeFile(MapEditorUtils::GetMapJsonPath("1001"), LevelFileText(BigLevel()));
        // Log lines are swallowed so that printing does not enter the timings.
        platform::EngineLog::SetSink([](platform::LogLevel, std::string_view) {});
        platform::EngineLog::SetEcho(false);

        engine = std::make_unique<platform::Engine>();
        platform::GameObject::Create("AssetManager")->AddComponent<AssetManager>();
        auto game = platform::GameObject::Create("Game");
        cfg = game->AddComponent<MapEditorCFGMgr>();
        // Disabled before the first engine step, since its tables are filled by hand here.
        cfg->enabled = false;
        SceneObjCFG one, two;
        // IDs and widths mirror BigLevel, where id 2 reserves two cells.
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
        // The references go before the engine that runs the components. The sink is restored after
        // it, so messages from its shutdown are still swallowed, and the folder is removed last.
        load.reset();
        cfg.reset();
        engine.reset();
        platform::EngineLog::SetSink(nullptr);
        std::filesystem::remove_all(root);
    }
    // Load alone does not finish the scene, so a timed open includes two frames.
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
    // Taken from the last open, these show how much of the level was really built.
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
    // An untimed first placement, with two frames for the model to arrive as in Open. The loop
    // below steps no frames.
    scene.load->AddOpBegin(kind, key);
    scene.engine->Step(1.0 / 60);
    scene.engine->Step(1.0 / 60);
    for (auto _ : state) {
        scene.load->AddOpBegin(kind, key);
        scene.load->AddOpEnd();
        // Undo frees the cell again, so the next iteration can place on the same key.
        scene.load->Undo();
    }
}
BENCHMARK(BM_PlaceItemThenUndo)->Unit(benchmark::kMicrosecond);

void BM_DeleteItemThenUndo(benchmark::State& state) {
    EditorScene scene;
    scene.Open();
    // Copied by value, because deleting the item may change the list it is read from. Undo brings
    // the item back for the next iteration.
    const int key = scene.load->mapData.itemDataList[500].key;
    for (auto _ : state) {
        scene.load->DeleteMapItem(key);
        scene.load->Undo();
    }
}
BENCHMARK(BM_DeleteItemThenUndo)->Unit(benchmark::kMicrosecond);

// The whole editor on a copy of the demo's editor files, the large level made of the demo's kinds
// (the 1x1 mine 101 and the 1x1 shell), as `larkmoor edit` builds it: the view, its labels, the
// fitting. The game F5 starts is the release build's own larkmoor on a copy of the demo's scripts.
struct EditorWithView {
    std::filesystem::path root;
    std::unique_ptr<platform::Engine> engine;
    UI_MapEdMainView* view = nullptr;
    LevelPlayer* player = nullptr;

    EditorWithView() {
        namespace fs = std::filesystem;
        const fs::path demo = fs::path(LARKMOOR_SOURCE_DIR) / "examples/demo";
        root = fs::temp_directory_path() / ("larkmoor-bench-editor-view-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(demo / "app-data", root / "app", fs::copy_options::recursive);
        fs::copy(demo / "scripts", root / "game", fs::copy_options::recursive);
        platform::EngineLog::SetSink([](platform::LogLevel, std::string_view) {});
        platform::EngineLog::SetEcho(false);
        Larkmoor::HostOptions o;
        o.appData = (root / "app").string();
        o.data = (root / "data").string();
        o.packaged = o.data;
        o.width = 1600, o.height = 1000;
        Larkmoor::ApplyHostOptions(o);
        WriteWholeFile(MapEditorUtils::GetMapJsonPath("1001"), LevelFileText(BigLevel({101, 101}, 3, 1)));
        engine = std::make_unique<platform::Engine>();
        engine->screenWidth = o.width, engine->screenHeight = o.height;
        PlaySettings play;
        play.program =
            (fs::path(platform::process::CurrentExecutable()).parent_path().parent_path() / "larkmoor").string();
        play.gameScripts = (root / "game").string();
        play.gameRes = (demo / "res").string();
        play.dataFolder = o.data;
        play.headless = true;
        // The game writes its frame 1 out, and quits after frame 2.
        play.extraArguments = {"--frames", "2", "--audio", "off", "--screenshot", "1:" + firstFrame().string()};
        auto game = Larkmoor::BuildEditorScene(*engine, play);
        player = game->GetComponent<LevelPlayer>().get();
        engine->Step(1.0 / 60);  // starts: the package, the main view, the last level (the large one)
        for (auto& child : platform::ui::UIRoot::Instance().children())
            if (auto* w = dynamic_cast<platform::ui::UIWindow*>(child.get()))
                if (auto* v = dynamic_cast<UI_MapEdMainView*>(w->contentPane())) view = v;
        if (!view) throw std::runtime_error("no main view");
        Frames(2);
    }
    ~EditorWithView() {
        platform::ui::UIRoot::Reset();
        engine.reset();
        platform::EngineLog::SetSink(nullptr);
        std::filesystem::remove_all(root);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(1.0 / 60);
    }
    std::filesystem::path firstFrame() const { return root / "first-frame.png"; }
    void Open() {
        view->m_input2->SetText("1001");
        view->OpenLevel();
        Frames(2);  // item models, then their marks
    }
};

void BM_OpenLevelInTheEditorView(benchmark::State& state) {
    EditorWithView editor;
    for (auto _ : state) editor.Open();
    state.counters["labels"] =
        static_cast<double>(editor.view->mapEdLoad->mapItemUIDic.size() + editor.view->mapEdLoad->tempUIDic.size());
}
BENCHMARK(BM_OpenLevelInTheEditorView)->Unit(benchmark::kMillisecond);

// F5 to the game's first frame of the level: the save, the export into the game's scripts, the game
// packed and booted (headless) on --level, until its frame 1 is written out as a screenshot. The
// editor keeps stepping frames meanwhile, as it does while the designer waits.
void BM_PlayLevelToTheGamesFirstFrame(benchmark::State& state) {
    EditorWithView editor;
    const auto shot = editor.firstFrame();
    for (auto _ : state) {
        std::filesystem::remove(shot);
        const auto start = std::chrono::steady_clock::now();
        {
            // The game prints to the standard output it inherits; the benchmark's report is there.
            const int kept = ::dup(STDOUT_FILENO), quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO);
            editor.view->PlayLevel();
            ::dup2(kept, STDOUT_FILENO);
            ::close(kept);
            ::close(quiet);
        }
        if (!editor.player->playing()) {
            state.SkipWithError("the game did not start");
            break;
        }
        while (!std::filesystem::exists(shot) && editor.player->playing()) {
            editor.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!std::filesystem::exists(shot)) {
            state.SkipWithError("the game ended without its first frame");
            break;
        }
        while (editor.player->playing()) editor.Frames(1);
    }
}
BENCHMARK(BM_PlayLevelToTheGamesFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
