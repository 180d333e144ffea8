// The editor's scene and run loop.
#include "host/EditorApp.h"

#include <cstdio>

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
std::shared_ptr<MapEditor::EditorUiHost> editorUi;
}

platform::GameObjectPtr BuildEditorScene(platform::Engine& engine) {
    // The editor loads the loose resource tree of the data folder.
    CommonConfigs::loadAssetMode = AssetLoadMode::Editor;
    platform::GameObject::Create("AssetManager")->AddComponent<AssetManager>();
    platform::ui::UIRoot::Instance().SetScreenSize(static_cast<float>(engine.screenWidth),
                                                   static_cast<float>(engine.screenHeight), engine.safeArea);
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
    return game;
}

int RunEditor(const HostOptions& o) {
    // A folder the editor cannot work on is said before any window opens.
    if (const std::string problem = MapEditor::EditorDataFolderProblem(o.appData); !problem.empty()) {
        std::fprintf(stderr, "larkmoor edit: %s\n", problem.c_str());
        return 1;
    }
    HostApp app(o, "Larkmoor 关卡编辑器");
    BuildEditorScene(app.engine());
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
