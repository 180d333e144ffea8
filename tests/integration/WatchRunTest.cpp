// `larkmoor run --scripts DIR --watch` as a process: an edit restarts the scripts in the same process
// (the old ones' quit path first), a syntax error shows and keeps watching, the next good save runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "LoggedProcess.h"
#include "TestSupport.h"

using Stream = testsupport::LoggedProcess::Stream;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

const char* kMain = R"(local words = require "game/words"
function GetContainer() return nil end
function Main() print("main " .. words.word); if words.last then Host.Application.Quit() end end
function MainSaveData() print("save " .. words.word) end
function MainQuit() print("quit " .. words.word) end
)";

TEST(WatchRun, AnEditRestartsTheScriptsInTheSameProcessAndASyntaxErrorKeepsWatching) {
    TempDir src, data, logs;
    WriteFile(src / "main.lua", kMain);
    WriteFile(src / "game/words.lua", "return { word = 'ammonite' }");
    testsupport::LoggedProcess run({testsupport::CliPath(), "run", "--headless", "--fps", "60", "--strict", "--scripts",
                                    src.str(), "--data", data.str(), "--app-data", (data / "app").string(), "--watch"},
                                   logs.path());
    size_t at = run.Await(Stream::Out, "main ammonite\n");

    WriteFile(src / "game/words.lua", "return { word = 'belemnite' }");
    at = run.Await(Stream::Out, "save ammonite\nquit ammonite\nmain belemnite\n", at);
    run.Await(Stream::Err, "reload: game/words.lua changed");

    WriteFile(src / "game/words.lua", "return { word = = 'x' }");
    size_t errAt = run.Await(Stream::Err, "boot failed: game/words.lua:1: unexpected symbol near '='");
    run.Await(Stream::Err, "reload: the new scripts did not boot; watching for the next save", errAt);

    WriteFile(src / "game/words.lua", "return { word = 'crinoid', last = true }");
    run.Await(Stream::Out, "save belemnite\nquit belemnite\nmain crinoid\n", at);
    // The failed boot on the way counts: --strict makes it the exit status.
    EXPECT_EQ(run.Wait(), 3) << run.err();
    EXPECT_EQ(run.err().find("Sanitizer"), std::string::npos) << run.err();
    // The packaged folder and its staging go with the run.
    for (auto& entry : std::filesystem::directory_iterator(data.path()))
        EXPECT_EQ(entry.path().filename().string().find(".dev-packaged"), std::string::npos) << entry.path();
}

TEST(WatchRun, WatchingNeedsTheScriptsFolder) {
    auto r = testsupport::RunCommand(testsupport::CliPath() + " run --headless --frames 1 --watch");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("--watch requires --scripts"), std::string::npos) << r.err;
}

}  // namespace
