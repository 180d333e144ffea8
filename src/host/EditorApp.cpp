// The editor's scene and run loop.
#include "host/EditorApp.h"

#include <cstdio>

#include "assets/AssetManager.h"
#include "config/CommonConfigs.h"
#include "level_editor/EditorUiHost.h"
#include "level_editor/MapEditorCFGMgr.h"
#include "level_editor/MapEditorLoad.h"
#include "level_editor/UI_MapEdMainView.h"
#include "level_editor/UI_MapEditorPanels.h"
#include "platform/engine/Camera.h"
#include "platform/engine/DisplayBackend.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/InputScript.h"
#include "platform/render/Display.h"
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
    platform::ui::UIRoot::Instance().SetStageSize(static_cast<float>(engine.screenWidth),
                                                  static_cast<float>(engine.screenHeight));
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
    ApplyHostOptions(o);
    std::shared_ptr<platform::InputScript> script;
    if (!o.inputScript.empty())
        script = std::make_shared<platform::InputScript>(platform::InputScript::Load(o.inputScript));

    platform::render::DisplayOptions display;
    display.headless = o.headless;
    display.width = o.width;
    display.height = o.height;
    display.fitToDesktop = !o.sizeGiven;
    display.title = "Larkmoor 关卡编辑器";
    display.warn = [](const std::string& m) { platform::EngineLog::Warning(m); };
    auto backend = std::make_unique<platform::DisplayBackend>(
        [display] { return platform::render::OpenDisplay(display); }, o.headless);
    for (auto& [frame, file] : o.screenshots) backend->AddScreenshot(frame, file);
    platform::DisplayBackend* shots = backend.get();
    const bool headless = backend->headless();

    platform::Engine engine({headless, o.fps});
    engine.screenWidth = o.width;
    engine.screenHeight = o.height;
    if (!headless) {
        auto size = backend->display()->size();
        engine.screenWidth = size.x, engine.screenHeight = size.y;
    }
    engine.SetBackend(std::move(backend));
    engine.SetInputScript(script);
    BuildEditorScene(engine);

    std::string caption;
    const long framesRun = engine.Run(o.frames, [&](long) {
        // The title follows the open level and its unsaved mark.
        if (auto* view = editorUi ? editorUi->mainView() : nullptr) {
            const std::string now = view->Caption();
            if (now != caption && shots->display()) shots->display()->SetTitle(now);
            caption = now;
        }
    });
    auto failures = shots->ScreenshotFailures(framesRun);
    for (auto& f : failures) std::fprintf(stderr, "larkmoor: screenshot %s\n", f.c_str());
    editorUi.reset();
    return failures.empty() ? 0 : 1;
}

}  // namespace Larkmoor
