// larkmoor pack and larkmoor run as whole processes: exit status, messages and the quit path.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ClipFiles.h"
#include "TestSupport.h"
#include "platform/render/ImageFile.h"

using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

class RunCommandTest : public ::testing::Test {
protected:
    // Packs `main` (and `extra` modules) and runs the host on them with `runArgs`.
    testsupport::ProcessResult PackAndRun(const std::string& main, const std::string& runArgs,
                                          const std::string& packArgs = "") {
        WriteFile(tmp / "src/main.lua", main);
        auto pack = RunCommand(cli + " pack --scripts " + (tmp / "src").string() + " --out " + (tmp / "out").string() +
                               " " + packArgs);
        EXPECT_EQ(pack.status, 0) << pack.err;
        return RunCommand(cli + " run --headless --packaged " + (tmp / "out").string() + " --data " +
                          (tmp / "data").string() + " --app-data " + (tmp / "app").string() + " " + runArgs);
    }
    TempDir tmp;
    std::string cli = testsupport::CliPath();
};

const char* kMain = R"(
function MainUpdate() frames = (frames or 0) + 1 end
function MainPause(p) print("pause " .. tostring(p) .. " at " .. frames) end
function MainSaveData() print("save at " .. frames) end
function MainQuit() print("quit at " .. frames) end
function GetContainer() return nil end
function Main() print("main") end
)";

TEST_F(RunCommandTest, FramesEndThroughTheQuitPathWithPauseAndResumeOnTheirFrames) {
    auto r = PackAndRun(kMain, "--frames 10 --pause-at 4 --resume-at 6");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "main\nsave at 3\npause true at 3\npause false at 5\nsave at 10\nquit at 10\n");
}

TEST_F(RunCommandTest, AScriptEndsTheRunWithApplicationQuit) {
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
    for (const char* out : {"one", "two"}) {
        auto r = RunCommand(cli + " pack --scripts " + (tmp / "src").string() + " --out " + (tmp / out).string());
        ASSERT_EQ(r.status, 0) << r.err;
    }
    auto diff = RunCommand("diff -r " + (tmp / "one").string() + " " + (tmp / "two").string());
    EXPECT_EQ(diff.status, 0) << diff.out;
}

}  // namespace

// `larkmoor ui render` builds a package's component headless and writes its picture.
TEST(UiRenderCommand, WritesThePictureOfAComponentAndNamesWhatIsWrong) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "Pkg/package.json", R"({"id": "cli", "name": "Cli", "items": [{"name": "Main"}]})");
    testsupport::WriteFile(dir / "Pkg/Main.json", R"({"size": [30, 20], "children": [
        {"type": "graph", "name": "bg", "size": [30, 20], "fill": "#ff8000", "anchor": ["width", "height"]}]})");
    const std::string out = (dir / "main.png").string();
    auto r = testsupport::RunCommand(testsupport::CliPath() + " ui render --package " + (dir / "Pkg").string() +
                                     " Main --out " + out + " --size 50x40");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto img = platform::render::DecodePng(testsupport::ReadFile(out), out);
    ASSERT_EQ(img.width, 50);
    ASSERT_EQ(img.height, 40);
    // The background follows the stage size through its anchors.
    const uint8_t* corner = &img.rgba[(39 * 50 + 49) * 4];
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[1], 128);
    EXPECT_EQ(corner[2], 0);

    r = testsupport::RunCommand(testsupport::CliPath() + " ui render --package " + (dir / "Pkg").string() +
                                " Nope --out " + out);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no component \"Nope\""), std::string::npos) << r.err;
    testsupport::WriteFile(dir / "Pkg/Main.json", R"({"size": [30, 20], "children": [{"type": "graph", "fill": 3}]})");
    r = testsupport::RunCommand(testsupport::CliPath() + " ui render --package " + (dir / "Pkg").string() +
                                " Main --out " + out);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Pkg/Main.json: children[0].fill: expected a text"), std::string::npos) << r.err;
}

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
    struct Case {
        std::string args;
        double game;
    } cases[] = {{"--frames 600", 10.0}, {"--frames 600 --fixed-step 0.5", 300.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        auto start = std::chrono::steady_clock::now();
        auto r = PackAndRun(main, c.args);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_EQ(r.status, 0) << r.err;
        double game = -1, real = -1;
        ASSERT_EQ(std::sscanf(r.out.c_str(), "game %lf real %lf", &game, &real), 2) << r.out;
        EXPECT_NEAR(game, c.game, 1e-6);
        EXPECT_GT(real, 0);
        EXPECT_LT(real, wall) << "real time ran ahead of the clock";
    }
    auto bad = RunCommand(cli + " run --headless --fixed-step 0 --frames 1");
    EXPECT_NE(bad.status, 0);
}

}  // namespace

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
    };
    for (auto [args, message] : bad) {
        auto r = RunCommand(run + args);
        EXPECT_NE(r.status, 0) << args;
        EXPECT_NE(r.err.find(message), std::string::npos) << args << ": " << r.err;
    }
}

namespace {

const char* kSoundMain = R"(
function GetContainer() return nil end
function Main()
  Host.AssetManager.Instance:initMode(Host.AssetLoadMode.AssetBundler, -1, 100)
  local am = Host.AudioManager.Instance
  am:PlayMusic("Nothing")
  am:PlaySound("Nothing")
  am:PlaySound("Tap")
  print("audio manager " .. tostring(am ~= nil))
end
)";

// The sound bank "Tap" that kSoundMain plays (the audio device opens for the first sound), as the
// pack command's resource option.
std::string TapBank(const testsupport::TempDir& tmp) {
    WriteFile(tmp / "res/Audio/c/tap.wav", testsupport::MakeClip({.seconds = 0.25}));
    WriteFile(tmp / "res/Audio/Tap.asset", R"({"audioClips":["Audio/c/tap.wav"]})");
    return "--res " + (tmp / "res").string();
}

int Lines(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t pos = 0; (pos = text.find(needle, pos)) != std::string::npos; ++pos) ++n;
    return n;
}

TEST_F(RunCommandTest, AudioOffOrNoDeviceIsOneLineAndTheRunGoesOn) {
    auto off = PackAndRun(kSoundMain, "--frames 3 --audio off", TapBank(tmp));
    EXPECT_EQ(off.status, 0) << off.err;
    EXPECT_EQ(off.out, "audio manager true\n");
    EXPECT_EQ(Lines(off.err, "sound goes to the null device"), 1) << off.err;
    EXPECT_NE(off.err.find("audio: audio is off"), std::string::npos) << off.err;
    // A device that does not open: OpenAL is pointed at a driver that is not there. The device is
    // opened for the first sound, once the bank has loaded.
    auto none = RunCommand("ALSOFT_DRIVERS=nosuchdriver " + cli + " run --headless --fps 60 --frames 20 --packaged " +
                           (tmp / "out").string() + " --data " + (tmp / "data").string());
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(Lines(none.err, "sound goes to the null device"), 1) << none.err;
    auto bad = PackAndRun(kSoundMain, "--frames 1 --audio maybe");
    EXPECT_NE(bad.status, 0);
}

// The sound libraries' own diagnostics stay off standard error unless the debug lines are asked for;
// the host's one line about the silent device stays. ALSA is given a device that is not there, so it
// complains whatever sound card the machine has.
TEST_F(RunCommandTest, TheSoundLibrariesOwnLinesComeOnlyWithTheDebugChannel) {
    WriteFile(tmp / "alsoft.conf", "[general]\ndrivers = alsa\n[alsa]\ndevice = nosuchpcm\n");
    WriteFile(tmp / "src/main.lua", kSoundMain);
    ASSERT_EQ(RunCommand(cli + " pack --scripts " + (tmp / "src").string() + " --out " + (tmp / "out").string() + " " +
                         TapBank(tmp))
                  .status,
              0);
    for (const bool debug : {false, true}) {
        auto r = RunCommand("ALSOFT_CONF=" + (tmp / "alsoft.conf").string() + " " + cli +
                            " run --headless --fps 60 --frames 20 --packaged " + (tmp / "out").string() + " --data " +
                            (tmp / "data").string() + (debug ? " --log d" : ""));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Lines(r.err, "sound goes to the null device"), 1) << r.err;
        EXPECT_EQ(Lines(r.err, "ALSA lib pcm.c:") > 0, debug) << r.err;
        EXPECT_EQ(Lines(r.err, "AL lib: (EE)") > 0, debug) << r.err;
    }
}

TEST_F(RunCommandTest, AudioIsOnWhenTheDeviceOpens) {
    const std::string wav = (tmp / "mix.wav").string();
    WriteFile(tmp / "alsoft.conf", "[general]\ndrivers = wave\n[wave]\nfile = " + wav + "\n");
    WriteFile(tmp / "src/main.lua", kSoundMain);
    ASSERT_EQ(RunCommand(cli + " pack --scripts " + (tmp / "src").string() + " --out " + (tmp / "out").string() + " " +
                         TapBank(tmp))
                  .status,
              0);
    auto r = RunCommand("ALSOFT_CONF=" + (tmp / "alsoft.conf").string() + " " + cli +
                        " run --headless --fps 60 --frames 20 --packaged " + (tmp / "out").string() + " --data " +
                        (tmp / "data").string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.err, "null device"), 0) << r.err;
    // The wave output has a header and the mix of the run's third of a second.
    EXPECT_GT(testsupport::ReadFile(wav).size(), 44u + 10000u);
}

}  // namespace

namespace {

// The shared objects the dynamic loader opened during a command (glibc's LD_DEBUG=files trace).
bool Opened(const std::string& loaderTrace, const std::string& soname) {
    return loaderTrace.find("file=" + soname + " ") != std::string::npos;
}

}  // namespace

TEST_F(RunCommandTest, AHeadlessRunLoadsTheDisplayAndAudioLibrariesOnlyWhenItUsesThem) {
    const char* lazy[] = {"libSDL2-2.0.so.0",       "libopenal.so.1",       "libsndfile.so.1",
                          "libSDL2_image-2.0.so.0", "libSDL2_ttf-2.0.so.0", "libcurl.so.4"};
    WriteFile(tmp / "src/main.lua", kMain);
    ASSERT_EQ(RunCommand(cli + " pack --scripts " + (tmp / "src").string() + " --out " + (tmp / "out").string()).status,
              0);
    const std::string run = cli + " run --headless --frames 2 --packaged " + (tmp / "out").string() + " --data " +
                            (tmp / "data").string() + " --app-data " + (tmp / "app").string();

    auto quiet = RunCommand("LD_DEBUG=files " + run);
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    // The trace is there at all (a loader without LD_DEBUG would make every check below pass).
    ASSERT_TRUE(Opened(quiet.err, "liblua5.3.so.0")) << quiet.err;
    for (const char* so : lazy) EXPECT_FALSE(Opened(quiet.err, so)) << so << " was loaded by a run that did not use it";

    // A screenshot needs the display: SDL2 comes in then, and the frame is drawn.
    const std::string shot = (tmp / "shot.png").string();
    auto drawn = RunCommand("LD_DEBUG=files " + run + " --screenshot 2:" + shot);
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_TRUE(Opened(drawn.err, "libSDL2-2.0.so.0"));
    EXPECT_FALSE(Opened(drawn.err, "libopenal.so.1"));
    const auto img = platform::render::DecodePng(testsupport::ReadFile(shot), shot);
    EXPECT_GT(img.width * img.height, 0);
}
