// The export command against hostile ids and level files: nothing outside the data folder is touched,
// nothing blocks or grows without bound, and every refusal says why.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "MemoryBound.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using testsupport::CliPath;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Bounded: a read that blocks or never ends fails the test instead of hanging it.
testsupport::ProcessResult Export(const fs::path& data, const std::string& ids) {
    return RunCommand("timeout 30 " + CliPath() + " level export --app-data '" + data.string() + "' " + ids);
}

}  // namespace

TEST(HostileLevel, IdsThatWouldLeaveTheDataFolderAreRefusedBeforeAnyPath) {
    TempDir root;
    const fs::path data = root / "data";
    const std::string level = R"({"mapId":"1","bgHeight":1})";
    WriteFile(root / "victim/m.json", level);
    fs::create_directories(data / "MapEditor/Config/map_x");  // lets "map_x/../.." resolve
    fs::create_directories(data / "lua/Config/MapConfig/map_x");
    struct Case {
        const char* shell;  // the id as the shell gives it
        const char* shown;  // as the message shows it
    };
    for (const Case& c : {Case{"'x/../../../../victim/m'", "x/../../../../victim/m"},
                          Case{"\"$(printf '1\\n2')\"", "1\\x0a2"}, Case{"''", ""}, Case{"-- -1", "-1"}}) {
        SCOPED_TRACE(c.shell);
        auto r = Export(data, c.shell);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(std::string("level id \"") + c.shown + "\" is not a decimal number"), std::string::npos)
            << r.err;
        // One line per refused id: a line break in the id cannot start another.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_EQ(ReadFile(root / "victim/m.json"), level);
    EXPECT_FALSE(fs::exists(root / "victim/m.lua"));
    for (auto& e : fs::recursive_directory_iterator(root.path()))
        EXPECT_EQ(e.path().filename().string().find('\n'), std::string::npos) << e.path();
}

TEST(HostileLevel, EndlessBlockingAndBrokenLevelFilesFailWithTheirReason) {
    TempDir data;
    const fs::path cfg = data / "MapEditor/Config";
    fs::create_directories(cfg);
    fs::create_symlink("/dev/zero", cfg / "map_1.json");
    ASSERT_EQ(::mkfifo((cfg / "map_2.json").c_str(), 0600), 0);
    WriteFile(cfg / "map_3.json", "");
    fs::resize_file(cfg / "map_3.json", (size_t(64) << 20) + 1);
    fs::create_symlink(cfg / "elsewhere.json", cfg / "map_4.json");
    fs::create_symlink(cfg / "map_5.json", cfg / "map_5.json");
    struct Case {
        const char* id;
        std::string fragment;
    };
    const Case cases[] = {
        {"1", "not a regular file"},
        {"2", "not a regular file"},
        {"3", "longer than the limit of 64 MiB"},
        {"4", "a symbolic link to " + (cfg / "elsewhere.json").string() + ", which does not exist"},
        {"5", "Too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto r = Export(data.path(), c.id);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find((cfg / ("map_" + std::string(c.id) + ".json")).string() + ": cannot read"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("文件不存在"), std::string::npos) << r.err;
    }
}

// Rows the format cannot hold stop the export with the file and the member, and no Lua is written:
// it wrote bgHeight = 2147483647 or -5 into the game's configuration with status 0.
TEST(HostileLevel, RowsOutsideTheFormatStopTheExport) {
    TempDir data;
    const fs::path cfg = data / "MapEditor/Config";
    fs::create_directories(data / "lua/Config/MapConfig");
    for (const char* rows : {"2147483647", "-5", "100000"}) {
        SCOPED_TRACE(rows);
        WriteFile(cfg / "map_1.json", std::string(R"({"mapId":"1","bgName":"b","bgHeight":)") + rows + "}");
        auto r = RunCommand(testsupport::MemoryLimitedCommand(1024) + "timeout 30 '" + CliPath() +
                            "' level export --app-data '" + data.str() + "' 1");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find((cfg / "map_1.json").string() + ": bgHeight: out of range (1 to 999)"), std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(data / "lua/Config/MapConfig/map_1.lua"));
    }
}
