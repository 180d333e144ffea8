// larkmoor pack and larkmoor run as whole processes: exit status, messages and the quit path.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "RunFixture.h"
#include "TestSupport.h"

using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

TEST_F(RunCommandTest, FramesEndThroughTheQuitPathWithPauseAndResumeOnTheirFrames) {
    // The pause comes before the update of frame 4, so the counter still reads 3. Updates go on
    // while paused, which is why the resume before frame 6 reads 5. A save comes before both the
    // pause and the quit.
    auto r = PackAndRun(kMain, "--frames 10 --pause-at 4 --resume-at 6");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "main\nsave at 3\npause true at 3\npause false at 5\nsave at 10\nquit at 10\n");
}

TEST_F(RunCommandTest, AScriptEndsTheRunWithApplicationQuit) {
    // The second MainUpdate replaces the one in kMain, as a later assignment to the same global
    // wins. The frame limit of 1000 is far off, so a count of 7 shows that no further update ran
    // after the call.
    auto r = PackAndRun(
        std::string(kMain) +
            "\nfunction MainUpdate() frames = (frames or 0) + 1; if frames == 7 then Host.Application.Quit() end end",
        "--frames 1000");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("quit at 7"), std::string::npos) << r.out;
}

TEST_F(RunCommandTest, BootFailuresExitNonZeroNamingTheProblem) {
    struct Case {
        std::string main, packArgs, runArgs, expected;
    } cases[] = {
        {"function Main() end", "", "", "GetContainer"},
        {"function GetContainer() end\nfunction Main() error('no fossils') end", "", "", "main.lua:2: no fossils"},
        {"local x = = 1", "", "", "main.lua:1:"},
        // Packer and host disagree on lead-ins: the main bundle is opened at the wrong offset.
        {kMain, "--ab-encrypt off", "--ab-encrypt on", "module 'main' not found"},
    };
    for (auto& c : cases) {
        auto r = PackAndRun(c.main, "--frames 5 " + c.runArgs, c.packArgs);
        EXPECT_EQ(r.status, 1) << c.main;
        EXPECT_NE(r.err.find("boot failed"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    }
    auto r = RunCommand(cli + " run --headless --frames 1 --packaged " + (tmp / "nothing").string() + " --data " +
                        (tmp / "data").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\"Script\""), std::string::npos) << r.err;
}

TEST_F(RunCommandTest, AnErrorInAHookIsLoggedAndTheRunGoesOn) {
    auto r = PackAndRun(
        std::string(kMain) +
            "\nfunction MainUpdate() frames = (frames or 0) + 1; if frames == 2 then error('frame two') end end",
        "--frames 4");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("main.lua:"), std::string::npos);
    EXPECT_NE(r.err.find("frame two"), std::string::npos);
    EXPECT_NE(r.err.find("stack traceback"), std::string::npos);
    EXPECT_NE(r.out.find("quit at 4"), std::string::npos);
}

TEST_F(RunCommandTest, RepackingUnchangedSourcesIsByteIdentical) {
    WriteFile(tmp / "src/main.lua", kMain);
    WriteFile(tmp / "src/a/B.lua", "return 1");
    // The two packs differ only in their output folder, so a time stamp or an output path stored
    // in a bundle would show as a difference.
    for (const char* out : {"one", "two"}) {
        auto r = RunCommand(cli + " pack --scripts " + (tmp / "src").string() + " --out " + (tmp / out).string());
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // The recursive diff also reports files present on one side only, and exits 0 only when both
    // trees match.
    auto diff = RunCommand("diff -r " + (tmp / "one").string() + " " + (tmp / "two").string());
    EXPECT_EQ(diff.status, 0) << diff.out;
}

}  // namespace

namespace {

// Development mode: the script folder is packed at start; an edit shows on the next run with no pack
// step, and the packed folder does not outlive the run.
TEST(RunCommandDevMode, PacksTheFoldersAtStartAndBootsFromThem) {
    TempDir tmp;
    std::string cli = testsupport::CliPath();
    WriteFile(tmp / "src/main.lua", std::string(kMain) + "\nlocal m = require 'game/words' print(m.word)");
    WriteFile(tmp / "src/game/words.lua", "return { word = 'ammonite' }");
    std::string run = cli + " run --headless --frames 3 --scripts " + (tmp / "src").string() + " --data " +
                      (tmp / "data").string() + " --app-data " + (tmp / "app").string();
    auto r = RunCommand(run);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ammonite\nmain\nsave at 3\nquit at 3\n");
    WriteFile(tmp / "src/game/words.lua", "return { word = 'belemnite' }");
    r = RunCommand(run);
    EXPECT_EQ(r.out.substr(0, 10), "belemnite\n") << r.err;
    for (auto& entry : std::filesystem::directory_iterator(tmp / "data"))
        EXPECT_EQ(entry.path().filename().string().find(".dev-packaged"), std::string::npos) << entry.path();
    // The launcher's first run finds the package.json it copies: no line about a file nobody wrote.
    WriteFile(tmp / "src/main.lua", std::string(kMain) +
                                        "\nHost.Larkmoor.LaunchManager.instance:CheckExtractResource("
                                        "function(s) if s == '200' then print('extracted') end end)");
    r = RunCommand(cli + " run --headless --frames 30 --scripts " + (tmp / "src").string() + " --data " +
                   (tmp / "launch").string() + " --app-data " + (tmp / "app").string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("extracted\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("cannot read"), std::string::npos) << r.err;

    r = RunCommand(cli + " run --headless --frames 1 --scripts " + (tmp / "none").string() + " --data " +
                   (tmp / "data").string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("none: not a folder"), std::string::npos) << r.err;
    r = RunCommand(cli + " run --headless --frames 1 --res " + (tmp / "src").string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("--res requires --scripts"), std::string::npos) << r.err;
}

// Errors name the file the author wrote, in nested folders, whether the scripts were packed ahead or
// in development mode; a boot error is printed once; --strict turns a logged error into status 3.
TEST(RunCommandErrors, NameTheSourceFileInDevelopmentAndPackedRunsAndStrictExitsThree) {
    TempDir tmp;
    const std::string cli = testsupport::CliPath();
    const char* main = R"(local effects = require 'game/fx/effects'
function GetContainer() return nil end
function Main() print("main") end
function MainUpdate() frames = (frames or 0) + 1; if frames == 2 then effects.Dust() end end
function MainQuit() print("quit") end
)";
    struct Case {
        std::string effects, runArgs;
        int status;
        std::vector<std::string> inErr;
        std::string out;
    } cases[] = {
        // A runtime error in a module two folders down: logged with its traceback, the run goes on.
        {"local M = {}\nfunction M.Dust()\n  local cloud = nil\n  return cloud.dgi()\nend\nreturn M\n",
         "",
         0,
         {"game/fx/effects.lua:4: attempt to index a nil value (local 'cloud')",
          "game/fx/effects.lua:4: in function 'game/fx/effects.Dust'", "main.lua:4: in function 'MainUpdate'"},
         "main\nquit\n"},
        {"local M = {}\nfunction M.Dust()\n  local cloud = nil\n  return cloud.dgi()\nend\nreturn M\n",
         "--strict",
         3,
         {"game/fx/effects.lua:4:", "1 script error (--strict)"},
         "main\nquit\n"},
        // A syntax error ends the boot: one line says so.
        {"local M = {}\nfunction M.Dust()\n  en\nend\nreturn M\n",
         "--strict",
         1,
         {"boot failed: game/fx/effects.lua:4: syntax error near 'end'", "main.lua:1: in main chunk"},
         ""},
    };
    for (const bool packed : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(packed ? "packed " : "development ") + c.runArgs + " " + c.effects);
            WriteFile(tmp / "src/main.lua", main);
            WriteFile(tmp / "src/game/fx/effects.lua", c.effects);
            std::string from = " --scripts " + (tmp / "src").string();
            if (packed) {
                auto pack =
                    RunCommand(cli + " pack --scripts " + (tmp / "src").string() + " --out " + (tmp / "out").string());
                ASSERT_EQ(pack.status, 0) << pack.err;
                from = " --packaged " + (tmp / "out").string();
            }
            auto r = RunCommand(cli + " run --headless --frames 4" + from + " --data " + (tmp / "data").string() +
                                " --app-data " + (tmp / "app").string() + " " + c.runArgs);
            EXPECT_EQ(r.status, c.status) << r.err;
            EXPECT_EQ(r.out, c.out);
            for (const auto& text : c.inErr) EXPECT_NE(r.err.find(text), std::string::npos) << text << "\n" << r.err;
            EXPECT_EQ(r.err.find(".bytes:"), std::string::npos) << r.err;
            const size_t first = r.err.find("boot failed");
            if (first != std::string::npos) {
                EXPECT_EQ(r.err.find("boot failed", first + 1), std::string::npos) << r.err;
            }
        }
    }
}

TEST_F(RunCommandTest, GameTimeFollowsTheFixedStepAndRealTimeTheClock) {
    // 600 unpaced frames take a fraction of a second: real time must say so, whatever the game
    // time per frame is (1/60 by default, or --fixed-step).
    const std::string main = R"(
function GetContainer() return nil end
function Main() end
function MainQuit()
  print(string.format("game %.3f real %.3f", Host.Time.time, Host.Time.realtimeSinceStartup))
end
)";
    // Game time is frames times step: 600 / 60 = 10 seconds by default, and 600 * 0.5 = 300
    // seconds with the option.
    struct Case {
        std::string args;
        double game;
    } cases[] = {{"--frames 600", 10.0}, {"--frames 600 --fixed-step 0.5", 300.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // The clock starts before packing and stops after the host has exited, so the measured
        // span contains the whole run and is an upper limit for the real time the script reports.
        auto start = std::chrono::steady_clock::now();
        auto r = PackAndRun(main, c.args);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_EQ(r.status, 0) << r.err;
        double game = -1, real = -1;
        // Both numbers must be read, otherwise the -1 they start with would be compared.
        ASSERT_EQ(std::sscanf(r.out.c_str(), "game %lf real %lf", &game, &real), 2) << r.out;
        EXPECT_NEAR(game, c.game, 1e-6);
        EXPECT_GT(real, 0);
        EXPECT_LT(real, wall) << "real time ran ahead of the clock";
    }
    auto bad = RunCommand(cli + " run --headless --fixed-step 0 --frames 1");
    EXPECT_NE(bad.status, 0);
}

}  // namespace

// A positive limit is accepted without changing the run, while 0 is refused with a message that
// names the option.
TEST_F(RunCommandTest, HttpStallSecondsIsTakenAndMustBePositive) {
    auto r = PackAndRun(kMain, "--frames 1 --http-stall-seconds 5");
    EXPECT_EQ(r.status, 0) << r.err;
    auto bad = PackAndRun(kMain, "--frames 1 --http-stall-seconds 0");
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("--http-stall-seconds"), std::string::npos) << bad.err;
}

// The language and the safe area reach the scripts; bad values stop the run before it starts.
TEST_F(RunCommandTest, LangAndSafeAreaReachTheScriptsAndAreChecked) {
    const std::string main = R"(
function GetContainer() return nil end
function Main()
  local a = Host.UI.UIRoot.inst.safeArea
  print(Host.Application.language .. " " .. a.left .. " " .. a.top .. " " .. a.right .. " " .. a.bottom)
end
)";
    struct Case {
        std::string env, args, out;
    };
    const Case cases[] = {
        {"LC_ALL= LC_MESSAGES= LANG=en_US.UTF-8", "--size 400x800 --safe-area 0,90,0,30", "en 0.0 90.0 0.0 30.0\n"},
        {"LC_ALL= LC_MESSAGES= LANG=en_US.UTF-8", "--lang zh", "zh 0.0 0.0 0.0 0.0\n"},
        {"LC_ALL= LC_MESSAGES= LANG=", "", "zh 0.0 0.0 0.0 0.0\n"},
    };
    ASSERT_EQ(PackAndRun(main, "--frames 1").status, 0);
    const std::string run = cli + " run --headless --frames 1 --packaged " + (tmp / "out").string() + " --data " +
                            (tmp / "data").string() + " ";
    for (const Case& c : cases) {
        auto r = RunCommand(c.env + " " + run + c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.env << " " << c.args;
    }
    const std::pair<const char*, const char*> bad[] = {
        {"--lang fr", "--lang"},
        {"--safe-area 0,90,0", "--safe-area"},
        {"--safe-area 0,-1,0,0", "--safe-area"},
        {"--size 400x800 --safe-area 0,500,0,300", "leave nothing of a 400x800 screen"},
        {"--size 400x100000", "width and height are 1 to 8192, got '400x100000'"},
        {"--size 99999999999x2", "width and height are 1 to 8192"},
        {"--size 0x800", "width and height are 1 to 8192"},
        {"--size 400x800px", "expected WxH"},
        {"--size -4x800", "expected WxH"},
    };
    for (auto [args, message] : bad) {
        auto r = RunCommand(run + args);
        EXPECT_NE(r.status, 0) << args;
        EXPECT_NE(r.err.find(message), std::string::npos) << args << ": " << r.err;
    }
}

// --level reaches the scripts as Host.Application.arguments.level; it names a script module, so only
// a level id (decimal digits) is taken.
TEST_F(RunCommandTest, LevelIsAStartUpArgumentOfTheScripts) {
    const std::string main = R"(
function GetContainer() return nil end
function Main() print("level " .. tostring(Host.Application.arguments.level)) end
)";
    ASSERT_EQ(PackAndRun(main, "--frames 1").out, "level nil\n");
    const std::string run = cli + " run --headless --frames 1 --packaged " + (tmp / "out").string() + " --data " +
                            (tmp / "data").string() + " ";
    auto r = RunCommand(run + "--level 1002");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "level 1002\n");
    for (const char* bad : {"--level 10a", "--level ../main", "--level 1234567890123456789", "--level ''"}) {
        r = RunCommand(run + bad);
        EXPECT_NE(r.status, 0) << bad;
        EXPECT_NE(r.err.find("a level id is 1 to 18 decimal digits"), std::string::npos) << bad << ": " << r.err;
    }
}
