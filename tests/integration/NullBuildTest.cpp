// The build without the desktop back ends (LARKMOOR_BACKENDS=null): what it does instead of windows,
// pixels, fonts and sound, and that nothing of SDL, OpenAL or libsndfile is linked or opened.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "RunFixture.h"
#include "TestSupport.h"
#include "platform/audio/Audio.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/render/Display.h"
#include "platform/render/Font.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Keys.h"

using testsupport::RunCommand;
using testsupport::WriteFile;

namespace {

// What the desktop back ends would load; none of it may appear in a null build's process.
const char* const kDesktopLibraries[] = {"libSDL2", "libopenal", "libsndfile"};

// The libraries named in a list of mapped files or a loader trace.
std::vector<std::string> DesktopLibrariesIn(const std::string& text) {
    std::vector<std::string> found;
    for (const char* lib : kDesktopLibraries)
        if (text.find(lib) != std::string::npos) found.push_back(lib);
    return found;
}

// A WAV header with a few samples: the null build refuses to decode it, whatever it holds.
std::string TinyWav() {
    using namespace std::string_literals;
    return "RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0data\x08\0\0\0"s +
           std::string(8, '\0');
}

const char* kKeys = R"(
function GetContainer() return nil end
function Main() end
function MainUpdate()
  if Host.Input.GetKeyDown("space") then print("space") end
end
)";

TEST(NullBuild, TheSeamsSayWhatThisBuildLacks) {
    std::string why;
    EXPECT_EQ(platform::render::OpenFont("/no/matter.ttf", 0, 12, &why), nullptr);
    EXPECT_NE(why.find("no font rasteriser (LARKMOOR_BACKENDS=null)"), std::string::npos) << why;
    why.clear();
    EXPECT_EQ(platform::audio::OpenOutputDevice(&why), nullptr);
    EXPECT_NE(why.find("no audio output (LARKMOOR_BACKENDS=null)"), std::string::npos) << why;
    EXPECT_NE(platform::render::PixelsUnavailable().find("draws no pixels"), std::string::npos);
    EXPECT_NE(platform::render::FontsUnavailable().find("no font rasteriser"), std::string::npos);
    // The null device takes clips as the real one would, and this build cannot decode them.
    platform::audio::NullDevice device;
    try {
        device.LoadClip(std::make_shared<const std::string>(TinyWav()), "tap");
        ADD_FAILURE() << "decoded";
    } catch (const platform::audio::DecodeError& e) {
        EXPECT_STREQ(e.what(), "tap: this build cannot decode clips (LARKMOOR_BACKENDS=null)");
    }

    // A window asked for is headless, with a warning; keys and PNG work as in every build.
    platform::render::DisplayOptions o;
    o.headless = false;
    o.width = 40, o.height = 30;
    std::string warning;
    o.warn = [&](const std::string& m) { warning = m; };
    auto display = platform::render::OpenDisplay(o);
    EXPECT_TRUE(display->headless());
    EXPECT_EQ(display->size(), glm::ivec2(40, 30));
    EXPECT_NE(warning.find("no window"), std::string::npos) << warning;
    EXPECT_EQ(platform::render::KeyName(platform::render::KeyFromName("left ctrl")), "Left Ctrl");
    const platform::render::Image image{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(platform::render::DecodePng(platform::render::EncodePng(image), "round trip").rgba, image.rgba);

    // This test program maps no desktop library, after all of the above.
    std::ifstream maps("/proc/self/maps");
    const std::string mapped{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
    ASSERT_NE(mapped.find("liblarkmoor_runtime"), std::string::npos) << "no maps read";
    EXPECT_EQ(DesktopLibrariesIn(mapped), std::vector<std::string>{});
}

class NullBuildRun : public RunCommandTest {};

TEST_F(NullBuildRun, ARunAskingForAWindowAndSoundOpensNoDesktopLibrary) {
    WriteFile(tmp / "keys.txt", "2 keydown Space\n3 keyup Space\n");
    WriteFile(tmp / "src/main.lua", kKeys);
    ASSERT_EQ(RunCommand(cli + " pack --scripts " + (tmp / "src").string() + " --out " + (tmp / "out").string()).status,
              0);
    const std::string run = cli + " run --frames 5 --audio on --packaged " + (tmp / "out").string() + " --data " +
                            (tmp / "data").string() + " --input-script " + (tmp / "keys.txt").string();
    auto r = RunCommand("LD_DEBUG=files " + run);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "space\n");
    EXPECT_NE(r.err.find("this build has no window (LARKMOOR_BACKENDS=null); running headless"), std::string::npos)
        << r.err;
    // The trace is there at all (a loader without LD_DEBUG would make the check below pass).
    ASSERT_NE(r.err.find("file=liblua5.3.so.0 "), std::string::npos) << r.err;
    EXPECT_EQ(DesktopLibrariesIn(r.err), std::vector<std::string>{});

    // Pictures are refused up front, naming why, and nothing is written.
    const auto shot = tmp / "shot.png";
    auto refused = RunCommand(run + " --screenshot 2:" + shot.string());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("draws no pixels (LARKMOOR_BACKENDS=null)"), std::string::npos) << refused.err;
    WriteFile(tmp / "Pkg/package.json", R"({"id": "cli", "name": "Cli", "items": [{"name": "Main"}]})");
    WriteFile(tmp / "Pkg/Main.json", R"({"size": [30, 20]})");
    refused = RunCommand(cli + " ui render --package " + (tmp / "Pkg").string() + " Main --out " + shot.string());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("draws no pixels (LARKMOOR_BACKENDS=null)"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(shot));
}

}  // namespace
