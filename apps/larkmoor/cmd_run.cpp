// larkmoor run: the game host on a packaged asset folder.
#include <cstdio>
#include <memory>

#include "Commands.h"
#include "OptionHelpers.h"
#include "host/HostOptions.h"

void RegisterRunCommand(CLI::App& app) {
    auto* cmd = app.add_subcommand("run", "Run the game host on a packaged asset folder");
    auto o = std::make_shared<Larkmoor::HostOptions>();
    auto size = std::make_shared<std::string>("1080x1920");
    auto useLocal = std::make_shared<std::string>();
    auto abEncrypt = std::make_shared<std::string>();
    auto audio = std::make_shared<std::string>();
    o->packaged = DefaultPackagedFolder();
    o->data = Larkmoor::DefaultDataHome() + "/data";
    o->appData = Larkmoor::DefaultDataHome() + "/app-data";
    cmd->add_option("--packaged", o->packaged, "Packaged asset folder (read-only)")->capture_default_str();
    cmd->add_option("--data", o->data, "Writable data folder")->capture_default_str();
    cmd->add_option("--app-data", o->appData, "The application's data folder")->capture_default_str();
    cmd->add_flag("--headless", o->headless, "Draw nothing on screen");
    cmd->add_option("--frames", o->frames, "Run N frames, then quit through the quit path");
    cmd->add_option("--fps", o->fps, "Pace frames at N per second (headless runs are unpaced otherwise)");
    cmd->add_option("--fixed-step", o->fixedStep,
                    "Advance game time by S seconds each frame (real time stays real)")
        ->check(CLI::PositiveNumber);
    cmd->add_option("--pause-at", o->pauseAt, "Send the pause event at frame F");
    cmd->add_option("--resume-at", o->resumeAt, "Send the resume event at frame F");
    cmd->add_option("--size", *size, "Screen size WxH")->capture_default_str();
    cmd->add_option("--log", o->logChannels, "Turn on log channels, e.g. i,d,w,e");
    auto stall = std::make_shared<long>(0);
    cmd->add_option("--http-stall-seconds", *stall,
                    "Fail a download that averages under 1 KiB/s for N seconds (default 30)")
        ->check(CLI::PositiveNumber);
    AddOnOffOption(cmd, "--use-local", *useLocal, "Local mode: every script bundle of the packaged manifest");
    AddOnOffOption(cmd, "--ab-encrypt", *abEncrypt, "Bundles start at their offset (must match the packer)");
    AddOnOffOption(cmd, "--audio", *audio, "Sound on the audio device (default on; off or no device: silent)");
    cmd->callback([o, size, useLocal, abEncrypt, stall, audio] {
        if (*stall > 0) o->httpStallSeconds = *stall;
        ParseSize(*size, o->width, o->height);
        o->useLocal = ParseOnOff(*useLocal);
        o->abEncrypt = ParseOnOff(*abEncrypt);
        o->audio = ParseOnOff(*audio).value_or(true);
        g_exitStatus = Larkmoor::RunGame(*o);
    });
}
