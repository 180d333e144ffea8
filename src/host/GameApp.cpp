// The game's scene and run.
#include "host/GameApp.h"

#include <algorithm>
#include <cstdio>

#include "assets/AssetManager.h"
#include "camera/CameraManager.h"
#include "audio/AudioManager.h"
#include "bridges/ADCOM_Base.h"
#include "bridges/AdNativePlugins.h"
#include "bridges/GooglePlayGameServicePlugins.h"
#include "bridges/NotificationCOM.h"
#include "host/GameSession.h"
#include "host/HostApp.h"
#include "host/Main.h"
#include "host/ScriptErrors.h"
#include "host/Wiring.h"
#include "launcher/LaunchManager.h"
#include "platform/audio/Audio.h"
#include "platform/engine/EngineLog.h"
#include "platform/services/desktop/DesktopServices.h"
#include "platform/ui/UIStage.h"
#include "util/DataBaseManager.h"

namespace Larkmoor {
namespace {

// The main camera with its manager, and the UI camera. Ahead of the entry in scene order, so that
// CameraManager.instance is there when the scripts' Main runs. The board markers stay unset: the
// board is the scripts'.
void BuildCameras() {
    const int ui = platform::LayerMask::NameToLayer("UI");
    auto main = platform::GameObject::Create("Main Camera");
    main->tag = "MainCamera";
    main->transform().localPosition = {0, 0, -10};
    auto camera = main->AddComponent<platform::Camera>();
    camera->cullingMask = ~(1 << ui);
    camera->backgroundColor = {0, 0, 0, 1};
    // The audio listener's object is the camera's first child, so the listener moves with it.
    platform::GameObject::Create("AudioListener")->transform().SetParent(&main->transform(), false);
    auto manager = main->AddComponent<CameraManager>();
    manager->MainCamera = camera;
    manager->GridSize = 0.8f;

    auto uiObject = platform::GameObject::Create("UICamera");
    uiObject->layer = ui;
    uiObject->transform().localPosition = {0, 0, -10};
    auto uiCamera = uiObject->AddComponent<platform::Camera>();
    uiCamera->depth = 1;
    uiCamera->clearFlags = platform::CameraClearFlags::Depth;
    uiCamera->cullingMask = 1 << ui;
    manager->UICamera = uiCamera;
}

}  // namespace

platform::GameObjectPtr BuildGameScene(platform::Engine&) {
    // The UI stage first in scene order: it takes each frame's input before the camera manager asks
    // whether the touch is on the interface, so a tap on the board just after a press on a button
    // (the pointer still over it) is the board's. The entry's UI set-up finds it there.
    platform::ui::UIStage::Attach();
    // The asset facade, ahead of the entry in scene order so that it has registered itself before
    // the scripts' Main runs; the scripts choose its mode and cache times with initMode.
    platform::GameObject::Create("AssetManager")->AddComponent<AssetManager>();
    BuildCameras();
    // The audio manager, also ahead of the entry; it finds its listener object when it starts.
    platform::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
    auto entry = platform::GameObject::Create("Main");
    // The phone's service bridges and the cipher sit on the entry object ahead of Main, so that they
    // have started (and subscribed their SDKs) before the scripts' Main runs. Scripts reach them with
    // HostEntry.gameObject:GetComponent("ADCOMTradplus") and the like.
    entry->AddComponent<DataBaseManager>();
    entry->AddComponent<ADCOMTradplus>();
    entry->AddComponent<AdNativePlugins>();
    entry->AddComponent<NotificationCOM>();
    entry->AddComponent<GooglePlayGameServicePlugins>();
    entry->AddComponent<Main>();
    // The launcher publishes itself as LaunchManager.instance for the scripts.
    entry->AddComponent<LaunchManager>();
    return entry;
}

int RunGame(const HostOptions& o, SourceReload* reload) {
    HostApp app(o);
    WireAudioDevice(o.audio);
    // The phone's services are the desktop stand-ins on the data folder; headless when the display is.
    // On-screen choices wait for an answer when someone can give one: at the window or by input script.
    platform::services::DesktopOptions services;
    services.dataFolder = o.data;
    services.headless = app.headless();
    services.interactive = !app.headless() || app.scripted();
    long framesRun = 0;
    bool bootFailed = false;
    {
        // Fresh services at each restart: the old scene's bridges leave no subscription behind.
        GameSession session(app.engine(), [services] {
            platform::services::InstallServices(platform::services::MakeDesktopServices(services));
        });
        // A failed boot shows the error screen while someone can look at it: in the window until it is
        // closed (or Escape), headless until the last screenshot asked for, and while the sources are
        // watched. The failure is logged once, when it happens.
        long lastShot = 0;
        for (const auto& [frame, file] : o.screenshots) lastShot = std::max(lastShot, frame);
        long restartedAt = -1;
        framesRun = app.Run([&](long frame) {
            session.BeforeFrame();
            if (reload) {
                if (frame == restartedAt + 1)
                    platform::EngineLog::Info(session.bootFailed()
                                                  ? "reload: the new scripts did not boot; watching for the next save"
                                                  : "reload: the new scripts are running");
                const SourceReload::Poll poll = reload->PollChanges();
                if (poll.result == SourceReload::Poll::Result::Packed) {
                    platform::EngineLog::Info("reload: " + poll.changed + " changed");
                    session.Restart([reload] { reload->Commit(); });
                    restartedAt = frame;
                } else if (poll.result == SourceReload::Poll::Result::Failed) {
                    platform::EngineLog::Error("reload: " + poll.changed + " changed, but " + poll.why);
                    session.ShowFailedPack(poll.why);
                }
            }
            if (session.bootFailed() && app.headless() && !reload && frame > std::max(1L, lastShot)) {
                app.engine().RequestQuit();
                return;
            }
            if (frame == o.pauseAt) app.engine().SendPause(true);
            if (frame == o.resumeAt) app.engine().SendPause(false);
        });
        bootFailed = session.bootFailed();
    }
    platform::audio::SetCurrentDevice(nullptr);
    if (bootFailed) return 1;
    const int screenshots = app.ScreenshotStatus(framesRun);
    if (o.strict && ScriptErrors::count() > 0) {
        std::fprintf(stderr, "larkmoor: %ld script error%s (--strict)\n", ScriptErrors::count(),
                     ScriptErrors::count() == 1 ? "" : "s");
        return 3;
    }
    return screenshots;
}

}  // namespace Larkmoor
