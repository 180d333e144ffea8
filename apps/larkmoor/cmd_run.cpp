// larkmoor run: the game host on a packaged asset folder, or, in development mode, on script and
// resource folders packed at start.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "Commands.h"
#include "OptionHelpers.h"
#include "config/CommonConfigs.h"
#include "WindowOptions.h"
#include "host/GameApp.h"
#include "platform/fs/Files.h"
#include "tools/Packer.h"

namespace {

// Development mode: the folders are packed into a fresh packaged folder under the data folder, which
// the host then boots from like any other; it is removed when the run ends.
class DevPackage {
public:
    DevPackage(const std::string& scripts, const std::string& res, const std::string& data, bool abEncrypt) {
        namespace fs = std::filesystem;
        if (!fs::is_directory(scripts)) throw std::runtime_error("--scripts " + scripts + ": not a folder");
        if (!res.empty() && !fs::is_directory(res)) throw std::runtime_error("--res " + res + ": not a folder");
        // One folder per process, so two runs on one data folder do not pack over each other.
        dir_ = (fs::path(data) / (".dev-packaged-" + std::to_string(::getpid()))).string();
        fs::remove_all(dir_);
        PackOptions o;
        o.scriptsDir = scripts;
        o.resDir = res;
        o.outDir = dir_;
        o.abEncrypt = abEncrypt;
        try {
            Packer::Pack(o);
            // The launcher's first run copies package.json; the author's folders have none to give,
            // and the host reads nothing in it.
            platform::fs::WriteAtomic((fs::path(dir_) / "package.json").string(), "{}\n");
        } catch (...) {
            Remove();
            throw;
        }
    }
    ~DevPackage() { Remove(); }
    const std::string& dir() const { return dir_; }

private:
    void Remove() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string dir_;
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
    cmd->callback([o, useLocal, abEncrypt, stall, connections, audio, scripts, res] {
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
        }
        g_exitStatus = Larkmoor::RunGame(*o);
    });
}
