// larkmoor run: the game host on a packaged asset folder, or, in development mode, on script and
// resource folders packed at start.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "Commands.h"
#include "OptionHelpers.h"
#include "config/CommonConfigs.h"
#include "WindowOptions.h"
#include "host/GameApp.h"
#include "level_editor/MapEditorFiles.h"
#include "platform/engine/EngineLog.h"
#include "tools/DevPackage.h"

namespace {

// The development package's changes as the run polls them.
class WatchedSources : public Larkmoor::SourceReload {
public:
    explicit WatchedSources(DevPackage& dev) : dev_(dev) {}
    Poll PollChanges() override {
        const DevPackage::Changes c = dev_.PollChanges();
        using R = DevPackage::Changes::Result;
        return {c.result == R::Packed   ? Poll::Result::Packed
                : c.result == R::Failed ? Poll::Result::Failed
                                        : Poll::Result::Unchanged,
                c.changed, c.why};
    }
    void Commit() override { dev_.Commit(); }

private:
    DevPackage& dev_;
};

}  // namespace

void RegisterRunCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("run", "Run the game host on a packaged asset folder");
    auto o = std::make_shared<Larkmoor::HostOptions>();
    auto useLocal = std::make_shared<std::string>();
    auto abEncrypt = std::make_shared<std::string>();
    o->headless = false;  // a window when there is a window system
    auto scripts = std::make_shared<std::string>();
    auto res = std::make_shared<std::string>();
    auto audio = std::make_shared<std::string>();
    o->packaged = DefaultPackagedFolder();
    o->data = Larkmoor::DefaultDataHome() + "/data";
    o->appData = Larkmoor::DefaultDataHome() + "/app-data";
    cmd->add_option("--packaged", o->packaged, "Packaged asset folder (read-only)")->capture_default_str();
    cmd->add_option("--data", o->data, "Writable data folder")->capture_default_str();
    cmd->add_option("--app-data", o->appData, "The application's data folder")->capture_default_str();
    AddWindowOptions(cmd, o);
    cmd->add_option("--fixed-step", o->fixedStep, "Advance game time by S seconds each frame (real time stays real)")
        ->check(CLI::PositiveNumber);
    cmd->add_option("--pause-at", o->pauseAt, "Send the pause event at frame F");
    cmd->add_option("--resume-at", o->resumeAt, "Send the resume event at frame F");
    auto stall = std::make_shared<long>(0);
    cmd->add_option("--http-stall-seconds", *stall,
                    "Fail a download that averages under 1 KiB/s for N seconds (default 30)")
        ->check(CLI::PositiveNumber);
    auto connections = std::make_shared<long>(0);
    cmd->add_option("--download-connections", *connections,
                    "Downloads an update runs at once, each on a kept-alive connection (default 8)")
        ->check(CLI::Range(1, 64));
    AddOnOffOption(cmd, "--use-local", *useLocal, "Local mode: every script bundle of the packaged manifest");
    AddOnOffOption(cmd, "--ab-encrypt", *abEncrypt, "Bundles start at their offset (must match the packer)");
    cmd->add_flag("--strict", o->strict,
                  "Any script error (a hook, a callback, a task) makes the exit status 3 when the run ends");
    AddOnOffOption(cmd, "--audio", *audio, "Sound on the audio device (default on; off or no device: silent)");
    auto* scriptsOpt =
        cmd->add_option("--scripts", *scripts,
                        "Development mode: pack this script folder at start and run on it (instead of --packaged)");
    cmd->add_option("--res", *res, "Development mode: the resource tree packed with --scripts")->needs(scriptsOpt);
    // A level id names a script module (Config/MapConfig/map_<id>): digits only, as the editor's are.
    cmd->add_option("--level", o->level, "Open this level at once: the scripts read Host.Application.arguments.level")
        ->check(CLI::Validator(
            [](const std::string& v) {
                return MapEditor::IsLevelId(v) ? std::string() : "a level id is 1 to 18 decimal digits";
            },
            "ID"));
    auto watch = std::make_shared<bool>(false);
    cmd->add_flag("--watch", *watch,
                  "Development mode: when a file under --scripts or --res changes, pack again and restart the scripts "
                  "in the same window")
        ->needs(scriptsOpt);
    cmd->callback([o, useLocal, abEncrypt, stall, connections, audio, scripts, res, watch] {
        if (*stall > 0) o->httpStallSeconds = *stall;
        if (*connections > 0) o->downloadConnections = *connections;
        o->useLocal = ParseOnOff(*useLocal);
        o->abEncrypt = ParseOnOff(*abEncrypt);
        o->audio = ParseOnOff(*audio).value_or(true);
        std::unique_ptr<DevPackage> dev;
        if (!scripts->empty()) {
            try {
                dev = std::make_unique<DevPackage>(*scripts, *res, o->data,
                                                   o->abEncrypt.value_or(CommonConfigs::isABEncrypt));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "larkmoor run: %s\n", e.what());
                g_exitStatus = 1;
                return;
            }
            o->packaged = dev->dir();
            o->development = true;
            if (*watch) {
                try {
                    dev->Watch([](const std::string& w) { platform::EngineLog::Warning("watch: " + w); });
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "larkmoor run: --watch: %s\n", e.what());
                    g_exitStatus = 1;
                    return;
                }
            }
        }
        std::unique_ptr<WatchedSources> watched;
        if (*watch) watched = std::make_unique<WatchedSources>(*dev);
        g_exitStatus = Larkmoor::RunGame(*o, watched.get());
    });
}
