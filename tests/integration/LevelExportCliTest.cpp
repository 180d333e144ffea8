// The export command as the build pipeline runs it, with the stock Lua interpreter reading the result.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"

using testsupport::CliPath;
using testsupport::Quote;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// The demo data in the source tree serves as both input and expected result, so the command runs
// on a temporary copy and never on this folder.
const std::filesystem::path kDemo = std::filesystem::path(LARKMOOR_SOURCE_DIR) / "examples/demo/app-data";

// The ids go in unquoted on purpose: "9 4" reaches the command as two arguments, which is how one
// run exports several levels.
testsupport::ProcessResult Export(const TempDir& data, const std::string& ids) {
    return RunCommand(CliPath() + " level export --app-data " + Quote(data.path()) + " " + ids);
}

}  // namespace

TEST(LevelExportCli, DemoLevelExportsUnchangedAndLoadsInLua) {
    TempDir data;
    std::filesystem::copy(kDemo, data.path(), std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(data / "lua");  // the command makes the export folder itself
    auto r = Export(data, "1009");
    ASSERT_EQ(r.status, 0) << r.err;
    // The demo files are kept in saved form, so a re-save reproduces them byte for byte.
    EXPECT_EQ(ReadFile(data / "MapEditor/Config/map_1009.json"), ReadFile(kDemo / "MapEditor/Config/map_1009.json"));
    auto lua = data / "lua/Config/MapConfig/map_1009.lua";
    EXPECT_EQ(ReadFile(lua), ReadFile(kDemo / "lua/Config/MapConfig/map_1009.lua"));
    auto read = RunCommand("lua5.3 -e 'Config = {}' -e 'dofile(\"" + lua.string() +
                           "\") local m = Config.MapConfig[1009] "
                           "print(m.bgName, m.bgHeight, #m.tileDataList, m.itemDataList[4].exData, "
                           "m.fossilList[5].effKeys[3], m.bigBoomExList[1004][3])'");
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "bg_canyon\t16\t6\t611|612|613|614|714|811|814|911|912|913|914\t1213\t905\n");
}

// --out puts each export also where a game reads levels (its folder made when missing): the build's
// one call. A level that fails writes nothing there.
TEST(LevelExportCli, OutWritesTheExportsIntoAGamesFolderToo) {
    TempDir data, game;
    std::filesystem::copy(kDemo, data.path(), std::filesystem::copy_options::recursive);
    WriteFile(data / "MapEditor/Config/map_9.json", "{");
    const auto levels = game / "Config/MapConfig";
    auto r = RunCommand(CliPath() + " level export --app-data " + Quote(data.path()) + " --out " + Quote(levels) +
                        " 1001 9 1002");
    EXPECT_EQ(r.status, 1) << r.err;
    for (const char* id : {"1001", "1002"}) {
        const std::string lua = std::string("map_") + id + ".lua";
        EXPECT_EQ(ReadFile(levels / lua), ReadFile(kDemo / "lua/Config/MapConfig" / lua)) << lua;
        EXPECT_NE(r.out.find((levels / lua).string() + "\n"), std::string::npos) << r.out;
    }
    EXPECT_FALSE(std::filesystem::exists(levels / "map_9.lua"));
    EXPECT_NE(r.err.find("level 9: "), std::string::npos) << r.err;
}

TEST(LevelExportCli, SortsCellsAndItemsAndFillsKeys) {
    TempDir data;
    // The item with key 0 gets its key from its position: x 4 and y 2 give 2 * 100 + 4 = 204. It
    // then lands between 101 and 505, not first as its stored 0 would put it. Fields the input
    // leaves out come back as type 1, dif 1 and an empty exData.
    WriteFile(data / "MapEditor/Config/map_7.json",
              R"({"mapId":"7","bgName":"b","bgHeight":2,"tileDataList":[202,101,202,1601],
                  "itemDataList":[{"key":505,"x":5,"y":5,"id":1},{"key":0,"x":4,"y":2,"id":2},{"key":101,"x":1,"y":1,"id":3}]})");
    auto r = Export(data, "7");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(data / "lua/Config/MapConfig/map_7.lua"),
              "Config.MapConfig = Config.MapConfig or {}\nConfig.MapConfig[7] = {\nmapId = 7,\nbgName = \"b\",\n"
              "bgHeight = 2,\ntileDataList = {\n    101,202},\nitemDataList = {\n"
              "    {key=101,x=1,y=1,id=3,type=1,dif=1,exData=\"\"},\n"
              "    {key=204,x=4,y=2,id=2,type=1,dif=1,exData=\"\"},\n"
              "    {key=505,x=5,y=5,id=1,type=1,dif=1,exData=\"\"}\n"
              "},\nfossilList = {\n},\nbigBoomExList = {\n}\n}\n");
    // What the grid dropped is said, on standard error; the export itself succeeded.
    EXPECT_NE(r.err.find("level 7: dropped walkable keys outside the grid: 1601\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("level 7: dropped repeated walkable keys: 202\n"), std::string::npos) << r.err;
    // Standard output holds nothing but the path of the written file, so a caller can read it
    // without filtering out the warnings.
    EXPECT_EQ(r.out, (data / "lua/Config/MapConfig/map_7.lua").string() + "\n");
    // The export also rewrites the level's JSON with the same sorted, reduced list, and lists that
    // were absent are saved as empty ones.
    std::string level = ReadFile(data / "MapEditor/Config/map_7.json");
    EXPECT_NE(level.find("\"tileDataList\": [\n        101,\n        202\n    ],"), std::string::npos) << level;
    EXPECT_NE(level.find("\"fossilList\": [],\n    \"bigBoomExList\": []\n}"), std::string::npos) << level;
}

TEST(LevelExportCli, FailuresNameTheFileAndTheReason) {
    TempDir data;
    auto cfg = data / "MapEditor/Config";
    WriteFile(cfg / "map_1.json", "{\"mapId\": \"1\",\n \"bgHeight\": 3");
    // The raw string needs the delimiter j because the text contains a closing parenthesis
    // followed by a quote, which would end a plain raw string early. The id is a valid JSON string
    // but would be Lua code if written as a bare number.
    WriteFile(cfg / "map_2.json", R"j({"mapId": "2 or os.exit()"})j");
    WriteFile(cfg / "map_3.json", R"({"mapId": "3", "itemDataList": [{"x": "4"}]})");
    WriteFile(cfg / "map_4.json", R"({"mapId": "4"})");
    // Level 2 parses, so its message names the Lua file that would have been written; the others
    // name the JSON file. Level 9 has no file at all.
    struct Case {
        const char* id;
        std::string fragment;
    } cases[] = {
        {"1", (cfg / "map_1.json").string() + ": malformed JSON at byte"},
        {"2",
         (data / "lua/Config/MapConfig/map_2.lua").string() + ": level id \"2 or os.exit()\" is not a decimal number"},
        {"3", (cfg / "map_3.json").string() + ": itemDataList[0].x: expected an integer"},
        {"9", "文件不存在" + (cfg / "map_9.json").string()},
    };
    for (const auto& c : cases) {
        auto r = Export(data, c.id);
        EXPECT_NE(r.status, 0) << c.id;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
        // A failed level leaves no Lua file behind, not even a partial one.
        EXPECT_FALSE(std::filesystem::exists(data / ("lua/Config/MapConfig/map_" + std::string(c.id) + ".lua")));
    }
    EXPECT_EQ(ReadFile(cfg / "map_2.json"), R"j({"mapId": "2 or os.exit()"})j");  // nothing rewritten

    // A failing level does not stop the others, and the status still reports it.
    auto r = Export(data, "9 4");
    // The failing id comes first, so level 4 is exported only if the command carries on after an
    // error.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(std::filesystem::exists(data / "lua/Config/MapConfig/map_4.lua"));

    // An export that cannot be written (a folder stands where the file goes; works as root too).
    std::filesystem::remove(data / "lua/Config/MapConfig/map_4.lua");
    // The child x makes the folder non-empty, so a plain remove or a rename onto it fails. The
    // file from the previous step has to go first, or the folder could not be created under its
    // name.
    std::filesystem::create_directories(data / "lua/Config/MapConfig/map_4.lua/x");
    r = Export(data, "4");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find((data / "lua/Config/MapConfig/map_4.lua").string() + ": cannot write"), std::string::npos)
        << r.err;
}
