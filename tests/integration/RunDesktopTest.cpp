// `larkmoor run` and `larkmoor ui render` with the desktop back ends: pictures, sound on and off,
// and the libraries a run loads only when it uses them.
#include <gtest/gtest.h>

#include "ClipFiles.h"
#include "MemoryBound.h"
#include "RunFixture.h"
#include "TestSupport.h"
#include "platform/render/ImageFile.h"

using testsupport::RunCommand;
using testsupport::WriteFile;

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
    // A settle time past an hour is refused before any frame runs: summed as a float clock it never ended.
    r = testsupport::RunCommand("timeout 60 " + testsupport::MemoryLimitedCommand(512) + testsupport::CliPath() +
                                " ui render --package " + testsupport::Quote(dir / "Pkg") + " Main --out " +
                                testsupport::Quote(out) + " --settle 1e9");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.status, 124) << "still running after 60 s";
    EXPECT_NE(r.err.find("--settle"), std::string::npos) << r.err;
    // A picture or design past the largest side is refused before any target is made, by its name.
    for (const auto& [args, message] : {std::pair{" --size 50x90000", "--size: width and height are 1 to 8192"},
                                        std::pair{" --size 50x40 --design 9000x40", "--design: width and height"}}) {
        r = testsupport::RunCommand(testsupport::MemoryLimitedCommand(512) + testsupport::CliPath() +
                                    " ui render --package " + testsupport::Quote(dir / "Pkg") + " Main --out " +
                                    testsupport::Quote(out) + args);
        EXPECT_EQ(r.status, 1) << args;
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
    const char* lazy[] = {"libSDL2-2.0.so.0",     "libopenal.so.1", "libsndfile.so.1",
                          "libSDL2_ttf-2.0.so.0", "libcurl.so.4",   "libpng16.so.16"};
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
    EXPECT_TRUE(Opened(drawn.err, "libpng16.so.16"));
    EXPECT_FALSE(Opened(drawn.err, "libopenal.so.1"));
    const auto img = platform::render::DecodePng(testsupport::ReadFile(shot), shot);
    EXPECT_GT(img.width * img.height, 0);
}
