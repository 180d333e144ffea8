// The fixture of the `larkmoor run` tests: a scratch folder, the command line, pack-and-run.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

class RunCommandTest : public ::testing::Test {
protected:
    // Packs `main` (and `extra` modules) and runs the host on them with `runArgs`.
    testsupport::ProcessResult PackAndRun(const std::string& main, const std::string& runArgs,
                                          const std::string& packArgs = "") {
        testsupport::WriteFile(tmp / "src/main.lua", main);
        auto pack = testsupport::RunCommand(cli + " pack --scripts " + (tmp / "src").string() + " --out " +
                                            (tmp / "out").string() + " " + packArgs);
        EXPECT_EQ(pack.status, 0) << pack.err;
        return testsupport::RunCommand(cli + " run --headless --packaged " + (tmp / "out").string() + " --data " +
                                       (tmp / "data").string() + " --app-data " + (tmp / "app").string() + " " +
                                       runArgs);
    }
    testsupport::TempDir tmp;
    std::string cli = testsupport::CliPath();
};

// Scripts that print what the run did at each step.
inline constexpr const char kMain[] = R"(
function MainUpdate() frames = (frames or 0) + 1 end
function MainPause(p) print("pause " .. tostring(p) .. " at " .. frames) end
function MainSaveData() print("save at " .. frames) end
function MainQuit() print("quit at " .. frames) end
function GetContainer() return nil end
function Main() print("main") end
)";
