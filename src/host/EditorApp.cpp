// The editor's scene and run loop.
#include "host/EditorApp.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "assets/AssetManager.h"
#include "config/CommonConfigs.h"
#include "host/HostApp.h"
#include "level_editor/EditorUiHost.h"
#include "level_editor/MapEditorCFGMgr.h"
#include "level_editor/MapEditorFiles.h"
#include "level_editor/MapEditorLoad.h"
#include "level_editor/UI_MapEdMainView.h"
#include "level_editor/UI_MapEditorPanels.h"
#include "platform/engine/Camera.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIStage.h"

namespace Larkmoor {

namespace {
// Builds the level editor's scene in code and runs it until the engine stops. RunEditor turns the
// host options into a display backend and an engine, settles the screen size, builds the scene and
// then runs the frames. The UI host is kept here because the scene builder creates it and the run
// loop reads the open view's caption from it. Screenshot failures decide the exit code.
std::shared_ptr<MapEditor::EditorUiHost> editorUi;
}

platform::GameObjectPtr BuildEditorScene(platform::Engine& engine, MapEditor::PlaySettings play) {
    // The editor loads the loose resource tree of the data folder.
    CommonConfigs::loadAssetMode = AssetLoadMode::Editor;
    platform::GameObject::Create("AssetManager")->AddComponent<AssetManager>();
    auto& stage = platform::ui::UIRoot::Instance();
    stage.SetScreenSize(static_cast<float>(engine.screenWidth), static_cast<float>(engine.screenHeight),
                        engine.safeArea);
    // The editor's package is laid out for 1600 x 1000: smaller windows shrink it, larger ones grow
    // it, and the stage's longer side gives the scene area the room that is left.
    stage.SetContentScale(1600, 1000, platform::ui::ContentScaleMode::Expand);
    platform::ui::UIStage::Attach();

    auto camera = platform::GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    camera->transform().localPosition = {0.0f, 8.0f, -10.0f};
    auto cam = camera->AddComponent<platform::Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 8.0f;
    cam->backgroundColor = {0.11f, 0.14f, 0.19f, 1.0f};
    cam->cullingMask = ~(1 << MapEditor::kThumbnailLayer);

    auto root = platform::GameObject::Create("mapRoot");
    auto game = platform::GameObject::Create("Game");
    game->AddComponent<MapEditor::MapEditorCFGMgr>();
    editorUi = std::make_shared<MapEditor::EditorUiHost>();
    game->AddComponent<MapEditor::MapEditorLoad>(root, editorUi);
    game->AddComponent<MapEditor::LevelPlayer>(std::move(play));
    return game;
}

namespace {

std::string Absolute(const std::string& folder) {
    std::error_code ec;
    auto p = std::filesystem::absolute(folder, ec);
    return ec ? folder : p.lexically_normal().string();
}

// The game folders: those given (then remembered in the editor state), else those remembered, else
// the defaults. Throws std::runtime_error for a given folder that is not one.
MapEditor::PlaySettings PlaySettingsFor(const HostOptions& o, const EditorGameOptions& g, bool headless) {
    MapEditor::PlaySettings play;
    play.program = platform::process::CurrentExecutable();
    play.dataFolder = o.data;
    play.headless = headless;
    std::istringstream words(g.playArgs);
    for (std::string w; words >> w;) play.extraArguments.push_back(w);
    MapEditor::MapEditorData state = MapEditor::CurrentEditorState();
    if (!g.gameScripts.empty()) {
        std::error_code ec;
        for (const auto& [folder, option] : {std::pair{g.gameScripts, "--game-scripts"}, {g.gameRes, "--game-res"}})
            if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
                throw std::runtime_error(std::string(option) + " " + folder + ": not a folder");
        state.gameScripts = Absolute(g.gameScripts);
        state.gameRes = g.gameRes.empty() ? std::string() : Absolute(g.gameRes);
        MapEditor::WriteEditorState(state);
    }
    if (!state.gameScripts.empty()) {
        play.gameScripts = state.gameScripts;
        play.gameRes = state.gameRes;
    } else {
        play.gameScripts = g.defaultScripts;
        play.gameRes = g.defaultRes;
    }
    return play;
}

}  // namespace

int RunEditor(const HostOptions& o, const EditorGameOptions& g) {
    // A folder the editor cannot work on is said before any window opens.
    if (const std::string problem = MapEditor::EditorDataFolderProblem(o.appData); !problem.empty()) {
        std::fprintf(stderr, "larkmoor edit: %s\n", problem.c_str());
        return 1;
    }
    HostApp app(o, "Larkmoor 关卡编辑器");
    MapEditor::PlaySettings play;
    try {
        play = PlaySettingsFor(o, g, app.headless());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "larkmoor edit: %s\n", e.what());
        return 1;
    }
    BuildEditorScene(app.engine(), std::move(play));
    std::string caption;
    const long framesRun = app.Run([&](long) {
        // The title follows the open level and its unsaved mark.
        if (auto* view = editorUi ? editorUi->mainView() : nullptr) {
            const std::string now = view->Caption();
            if (now != caption && app.display()) app.display()->SetTitle(now);
            caption = now;
        }
    });
    const int status = app.ScreenshotStatus(framesRun);
    editorUi.reset();
    return status;
}

}  // namespace Larkmoor
