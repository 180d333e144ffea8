// The shipped play script, written for the 1080x1920 design screen, played in smaller windows of the
// same shape: its `size` line scales the taps, the stage's content scale and the camera's sizing
// follow the window, and the same cells are dug.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
const fs::path kDemo = fs::path(LARKMOOR_SOURCE_DIR) / "examples/demo";

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(DemoWindowSizes, ThePlayScriptDigsTheSameCellsInAnyWindowOfItsShape) {
    testsupport::TempDir tmp;
    const std::string cli = testsupport::CliPath();
    auto pack = testsupport::RunCommand(cli + " pack --scripts " + Quote(kDemo / "scripts") + " --res " +
                                        Quote(kDemo / "res") + " --out " + Quote(tmp / "pk"));
    ASSERT_EQ(pack.status, 0) << pack.err;
    for (const char* size : {"540x960", "720x1280"}) {
        SCOPED_TRACE(size);
        fs::remove_all(tmp / "data");
        auto r = testsupport::RunCommand("LARKMOOR_PLAYER=tester " + cli + " run --headless --strict --audio off --size " +
                                         size + " --frames 200 --packaged " + Quote(tmp / "pk") + " --data " +
                                         Quote(tmp / "data") + " --app-data " + Quote(kDemo / "app-data") +
                                         " --input-script " + Quote(kDemo / "input/play.txt"));
        ASSERT_EQ(r.status, 0) << r.err;
        size_t at = 0;
        for (const char* line : {"starts level 1", "dig refused at 404 (4,4): rock", "dig at 212 (12,2)",
                                 "dig at 312 (12,3)", "fossil found: 霸王龙尾巴", "dig at 608 (8,6)"}) {
            const size_t found = r.out.find(line, at);
            ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << r.out;
            at = found;
        }
    }
}

}  // namespace
