// The demo game played whole: its levels checked against the level editor's export, its dig rules on
// a stock Lua, the shipped input script played headless with pixels read back from the screenshots,
// and a level played to its end with a rewarded ad, the saved progress, the cloud save, the analytics
// events and the reminder notification that it leaves in the data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "BackEnds.h"
#include "TestSupport.h"
#include "platform/json/Json.h"
#include "platform/render/ImageFile.h"
#include "util/DataBaseManager.h"

using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

namespace fs = std::filesystem;
const fs::path kDemo = fs::path(LARKMOOR_SOURCE_DIR) / "examples/demo";

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// Lines of `text` that match, in order: each expected line must come after the one before.
::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const auto& l : lines) {
        auto found = text.find(l, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "missing (in this order) \"" << l << "\" in\n" << text;
        at = found + l.size();
    }
    return ::testing::AssertionSuccess();
}

struct Rgb {
    int r, g, b;
};
Rgb PixelAt(const platform::render::Image& img, int x, int y) {
    const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// The window pixel of the centre of cell (x, y) of a level of `rows` rows, at 1080x1920 with the board
// in its starting place: the camera shows 9.45 units across and 16.8 up, and the board's middle is at
// world y -1.3 (game/board.lua).
std::pair<int, int> CellPixel(int x, int y, int rows) {
    const double k = 1080 / 9.45;
    const double wx = 0.8 * (x - 8), wy = -1.3 - rows * 0.4 + (y - 0.5) * 0.8;
    return {static_cast<int>((wx + 4.725) * k + 0.5), static_cast<int>((8.4 - wy) * k + 0.5)};
}

class DemoGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto pack = RunCommand(cli + " pack --scripts " + Quote(kDemo / "scripts") + " --res " + Quote(kDemo / "res") +
                               " --out " + Quote(tmp / "pk"));
        ASSERT_EQ(pack.status, 0) << pack.err;
    }
    testsupport::ProcessResult Play(const std::string& input, const std::string& args) {
        return RunCommand(
            "LARKMOOR_NOW='2026-12-23 21:00:00' LARKMOOR_PLAYER=tester LARKMOOR_ADS=delay:0.2,duration:1 " + cli +
            " run --headless --strict --audio off --size 1080x1920 --packaged " + Quote(tmp / "pk") + " --data " +
            Quote(tmp / "data") + " --app-data " + Quote(kDemo / "app-data") + " --input-script " + Quote(input) + " " +
            args);
    }
    std::string Key() { return ReadFile(tmp / "data/demo-key"); }

    TempDir tmp;
    std::string cli = testsupport::CliPath();
};

}  // namespace

// The levels the game requires are the level editor's export of its level files, byte for byte, and
// every level file of the editor's folder is shipped.
TEST(DemoLevels, TheShippedLevelsAreTheEditorsExport) {
    TempDir data;
    fs::copy(kDemo / "app-data", data.path(), fs::copy_options::recursive);
    fs::remove_all(data / "lua");
    std::vector<std::string> ids;
    for (auto& e : fs::directory_iterator(kDemo / "app-data/MapEditor/Config")) {
        std::smatch m;
        const std::string name = e.path().filename().string();
        if (std::regex_match(name, m, std::regex("map_(\\d+)\\.json"))) ids.push_back(m[1]);
    }
    ASSERT_GE(ids.size(), 3u);
    std::string list;
    for (auto& id : ids) list += " " + id;
    auto r = RunCommand(testsupport::CliPath() + " level export --app-data " + Quote(data.path()) + list);
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> shipped;
    for (auto& e : fs::directory_iterator(kDemo / "scripts/Config/MapConfig")) shipped.insert(e.path().filename());
    for (auto& id : ids) {
        const std::string lua = "map_" + id + ".lua";
        const std::string fresh = ReadFile(data / ("lua/Config/MapConfig/" + lua));
        EXPECT_EQ(ReadFile(kDemo / "scripts/Config/MapConfig" / lua), fresh) << lua << ": run make levels";
        EXPECT_EQ(ReadFile(kDemo / "app-data/lua/Config/MapConfig" / lua), fresh) << lua << ": run make levels";
        // The level file itself is kept in saved form.
        EXPECT_EQ(ReadFile(data / ("MapEditor/Config/map_" + id + ".json")),
                  ReadFile(kDemo / ("app-data/MapEditor/Config/map_" + id + ".json")));
        shipped.erase(lua);
    }
    EXPECT_TRUE(shipped.empty()) << "a shipped level has no level file: " << *shipped.begin();
}

// The rules on a stock Lua, on small levels written here: which cells can be dug and why not, bombs,
// mines, when a piece is revealed, the end of a level and running out of digs.
TEST(DemoRules, DigsFollowTheRules) {
    TempDir dir;
    WriteFile(dir / "check.lua", R"LUA(
package.path = ARGS .. "/?.lua;" .. package.path
local rules = require "game/rules"
local function level(t)
    t.mapId, t.bgName, t.bgHeight = 9, "bg_sand", t.bgHeight or 3
    t.tileDataList, t.itemDataList = t.tileDataList or {}, t.itemDataList or {}
    t.fossilList, t.bigBoomExList = t.fossilList or {}, t.bigBoomExList or {}
    return t
end
local out = {}
local function say(...) out[#out + 1] = table.concat({...}, " ") end
local function dig(s, key)
    local ok, r = rules.dig(s, key)
    if not ok then say(key, "no", r) return end
    local kinds = {}
    for _, e in ipairs(r) do kinds[#kinds + 1] = e.type end
    say(key, table.concat(kinds, ","), s.digs, s.score)
end

-- Reach: the surface row, and next to open ground; rock; an open cell; outside the grid.
local s = rules.new(level{ tileDataList = { 101 }, itemDataList = {
    { key = 203, x = 3, y = 2, id = 201, type = 2 } },
    fossilList = { { key = 105, x = 5, y = 1, id = 2, rotate = 0, effKeys = { 105, 106, 107 } } } }, 20)
dig(s, 205)   -- middle row, nothing open beside it
dig(s, 201)   -- beside open 101
dig(s, 305)   -- surface
dig(s, 205)   -- now beside a dug cell
dig(s, 203)   -- rock (2x2 from 203)
dig(s, 304)   -- rock
dig(s, 101)   -- open already
dig(s, 1601)  -- outside
-- The piece shows only when its last cell is open.
dig(s, 105) dig(s, 106) dig(s, 107)
dig(s, 306)

-- A bomb opens its cells for free and breaks rock; a reward mine gives digs; a special rock lists cells.
s = rules.new(level{ itemDataList = {
    { key = 302, x = 2, y = 3, id = 1001, type = 10 },
    { key = 201, x = 1, y = 2, id = 999, type = 2 },  -- an unknown kind is one cell
    { key = 303, x = 3, y = 3, id = 102, type = 1, exData = "a1" },
    { key = 105, x = 5, y = 1, id = 1301, type = 13, exData = "105|106" } },
    bigBoomExList = { [302] = { 201, 202, 303, 999 } },
    fossilList = { { key = 101, x = 1, y = 1, id = 3, rotate = 0, effKeys = { 101 } },
                   { key = 106, x = 6, y = 1, id = 3, rotate = 0, effKeys = { 106 } } } }, 2)
dig(s, 302)
say("rock 201 open:", tostring(rules.isOpen(s, 201)), "rock 106:", tostring(rules.whyNot(s, 106)))
dig(s, 101)
dig(s, 102) dig(s, 103) dig(s, 104)
say("digs", s.digs, "left", rules.remaining(s))
print(table.concat(out, "\n"))
)LUA");
    auto r = RunCommand("cd " + Quote(kDemo / "scripts") + " && lua5.3 -e 'ARGS=\".\"' " + Quote(dir / "check.lua"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "205 no unreachable\n"
              "201 dug 19 0\n"
              "305 dug 18 0\n"
              "205 dug 17 0\n"
              "203 no rock\n"
              "304 no rock\n"
              "101 no open\n"
              "1601 no outside\n"
              "105 dug 16 0\n"
              "106 dug 15 0\n"
              "107 dug,fossil,cleared 14 430\n"
              "306 no cleared\n"
              // The bomb: its own cell (one dig), then rock 201, 202, the reward mine 303 (+2 digs); 999 is
              // off the grid.
              "302 dug,boom,dug,dug,dug,mine 3 0\n"
              "rock 201 open: true rock 106: rock\n"
              "101 dug,fossil 2 50\n"
              "102 dug 1 50\n"
              "103 dug,outOfDigs 0 50\n"
              "104 no noDigs\n"
              "digs 0 left 1\n");
}

// The shipped input script: start, a refused tap on rock, the T. rex tail dug out, a surface cell, a pan.
TEST_F(DemoGameTest, ThePlayScriptDigsOutAFossil) {
    auto r = Play((kDemo / "input/play.txt").string(), "--frames 240" +
                                                           testsupport::ScreenshotOption(60, Quote(tmp / "start.png")) +
                                                           testsupport::ScreenshotOption(165, Quote(tmp / "dug.png")) +
                                                           testsupport::ScreenshotOption(235, Quote(tmp / "pan.png")));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(InOrder(r.out, {"start screen: 3 levels, level 1 open", "start screen: 挖掘者 starts level 1",
                                "level 1001: 沙丘, 6 rows, 2 fossils, 10 digs", "dig refused at 404 (4,4): rock",
                                "dig at 212 (12,2): 9 digs left", "dig at 312 (12,3): 8 digs left",
                                "fossil found: 霸王龙尾巴 (+150), score 150", "dig at 608 (8,6): 7 digs left"}));
    EXPECT_EQ(r.out.find("tap"), std::string::npos);  // the drag at the end digs nothing

    LARKMOOR_NEEDS_PIXELS();
    const auto dug = platform::render::DecodePng(ReadFile(tmp / "dug.png"), "dug.png");
    ASSERT_EQ(dug.width, 1080);
    auto at = [&](const platform::render::Image& img, int x, int y) {
        auto [px, py] = CellPixel(x, y, 6);
        return PixelAt(img, px + 20, py + 20);  // off the centre, where a bone would be
    };
    // A dug cell is the dark hole; the earth beside it is brown; the open ground below is sand.
    const Rgb hole = at(dug, 8, 6), earth = at(dug, 7, 6), sand = at(dug, 8, 1);
    EXPECT_LT(hole.r, 90) << hole.r;
    EXPECT_GT(earth.r, 120);
    EXPECT_LT(earth.b, 90);
    EXPECT_GT(sand.r, 200);
    EXPECT_GT(sand.b, 120);
    // The revealed tail: bone at the middle of each of its cells, in full colour.
    for (int y : {1, 2, 3}) {
        auto [px, py] = CellPixel(12, y, 6);
        const Rgb bone = PixelAt(dug, px, py);
        EXPECT_GT(bone.r, 200) << "row " << y;
        EXPECT_GT(bone.b, 160) << "row " << y;
    }
    // The rock the player tapped did not change.
    const Rgb rock = at(dug, 4, 4);
    EXPECT_GT(rock.r, 100);
    EXPECT_LT(std::abs(rock.r - rock.b), 20);

    // The drag moved the board to the left: the dug cell is further left.
    const auto pan = platform::render::DecodePng(ReadFile(tmp / "pan.png"), "pan.png");
    auto [hx, hy] = CellPixel(8, 6, 6);
    EXPECT_GT(PixelAt(pan, hx + 20, hy + 20).r, 120) << "the hole should have moved away";
    int moved = -1;
    for (int dx = 10; dx < 300 && moved < 0; ++dx)
        if (PixelAt(pan, hx - dx, hy + 20).r < 90) moved = dx;
    EXPECT_GT(moved, 20);

    // The start screen is the package's: the title's gold over the dark ground.
    const auto start = platform::render::DecodePng(ReadFile(tmp / "start.png"), "start.png");
    EXPECT_LT(PixelAt(start, 10, 10).r, 60);
}

// Level 1 played to its end: digs wasted until none are left, a rewarded ad for more, the skull dug
// out. The data folder then holds the progress (under the cipher, never showing the key), the cloud
// save, an analytics event for the level and the reminder; the next run starts from that progress.
TEST_F(DemoGameTest, ALevelPlayedToItsEndIsRecorded) {
    std::ostringstream input;
    input << "40 down 0 540 1200\n42 up 0 540 1200\n";
    int frame = 60;
    auto tap = [&](int x, int y) {
        input << frame << " down 0 " << x << " " << y << "\n" << frame + 2 << " up 0 " << x << " " << y << "\n";
        frame += 12;
    };
    auto cell = [&](int key) {
        auto [x, y] = CellPixel(key % 100, key / 100, 6);
        tap(x, y);
    };
    for (int key : {601, 602, 603, 604, 605, 606, 212, 312, 608, 508}) cell(key);
    frame = 200;
    tap(360, 1136);  // the dialog's "watch an ad" button
    frame = 300;
    for (int key : {509, 408, 308}) cell(key);
    WriteFile(tmp / "level.txt", input.str());

    auto r = Play((tmp / "level.txt").string(),
                  "--frames 420" + testsupport::ScreenshotOption(400, Quote(tmp / "cleared.png")));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(InOrder(r.out, {"dig at 508 (8,5): 0 digs left", "level 1001: out of digs, 1 fossils left",
                                "services: ad says AdRewarded|1", "level 1001: ad watched, 3 more digs",
                                "dig at 308 (8,3): 0 digs left", "fossil found: 霸王龙头骨 (+200), score 350",
                                "level 1001: all fossils found, 0 digs left, bonus 0",
                                "services: analytics level_clear_1001, score 350", "services: cloud save written",
                                "level 1001: cleared, score 350, best 350, total 350"}));
    EXPECT_TRUE(InOrder(r.err, {"ads: 1 s left"})) << r.err;
    // Every dig and find played a dust puff from the pool (warmed with 6), and each went back to it.
    EXPECT_TRUE(InOrder(r.out, {"effects: 15 dust puffs played from the pool, 15 back in it"}));

    const std::string key = Key();
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ((r.out + r.err).find(key), std::string::npos);  // the key is never shown
    auto local =
        platform::ParseJson(DataBaseManager::DecryptString(ReadFile(tmp / "data/progress.sav"), key), "progress");
    EXPECT_EQ(local["level"], 2);
    EXPECT_EQ(local["score"], 350);
    EXPECT_EQ(local["best"]["1001"], 350);
    auto cloud =
        platform::ParseJson(DataBaseManager::DecryptString(ReadFile(tmp / "data/saved-games/fossildb"), key), "cloud");
    EXPECT_EQ(cloud["level"], 2);

    std::ifstream journal(tmp / "data/analytics.jsonl");
    std::vector<std::string> events;
    for (std::string l; std::getline(journal, l);) {
        auto j = platform::ParseJson(l, "analytics.jsonl");
        events.push_back(j["sdk"].get<std::string>() + " " + j["event"].get<std::string>());
    }
    EXPECT_EQ(events, (std::vector<std::string>{"analytics level_start_1001", "analytics level_clear_1001",
                                                "attribution level_clear_1001"}));
    auto list = RunCommand(cli + " notifications list --data " + Quote(tmp / "data"));
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_TRUE(InOrder(list.out, {"2026-12-23 22:00:00\t10000\tfossil_notice\tYour dig is ready",
                                   "2026-12-24 20:00:00\t20000\tfossil_notice\tFossils are waiting"}))
        << list.out;

    // The next run has level 2 open and shows the totals; the shipped input script still picks level 1
    // from the list. A damaged save is a new player, not a crash, and is kept aside, not overwritten.
    auto again = Play((kDemo / "input/play.txt").string(), "--frames 130");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(
        InOrder(again.out,
                {"progress: restored, level 2 open, score 350", "start screen: 3 levels, level 2 open, total score 350",
                 "start screen: 挖掘者 starts level 1", "fossil found: 霸王龙尾巴 (+150), score 150"}));
    WriteFile(tmp / "data/progress.sav", "not a save");
    fs::remove_all(tmp / "data/saved-games");
    auto damaged = Play((tmp / "level.txt").string(), "--frames 30");
    ASSERT_EQ(damaged.status, 0) << damaged.err;
    const std::string kept = "progress: progress.sav cannot be read (damaged, or saved under another key); kept as ";
    EXPECT_TRUE(InOrder(damaged.out, {kept, ", and a new player starts", "start screen: 3 levels, level 1 open"}))
        << damaged.out;
    EXPECT_EQ(damaged.out.find(kept), damaged.out.rfind(kept));
    std::vector<fs::path> aside;
    for (auto& e : fs::directory_iterator(tmp / "data"))
        if (e.path().filename().string().rfind("progress.sav.unreadable-", 0) == 0) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(damaged.out.find(kept + aside[0].filename().string()), std::string::npos) << damaged.out;
    EXPECT_EQ(ReadFile(aside[0]), "not a save");
    EXPECT_NE(ReadFile(tmp / "data/progress.sav"), "not a save");  // the new player's save

    // The dialog over the cleared board.
    LARKMOOR_NEEDS_PIXELS();
    const auto shot = platform::render::DecodePng(ReadFile(tmp / "cleared.png"), "cleared.png");
    const Rgb frameColour = PixelAt(shot, 540, 760);
    EXPECT_GT(frameColour.r, 230);  // the dialog's light frame
    EXPECT_GT(frameColour.g, 220);
}

// Leaving the game (the pause event) schedules the reminder an hour ahead; the saves run before it.
TEST_F(DemoGameTest, PausingSchedulesTheReminder) {
    WriteFile(tmp / "none.txt", "");
    auto r = Play((tmp / "none.txt").string(), "--frames 40 --pause-at 20 --resume-at 30");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(InOrder(r.out, {"saved: level 1 open, total score 0", "paused", "resumed"}));
    auto list = RunCommand(cli + " notifications list --data " + Quote(tmp / "data"));
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_TRUE(InOrder(list.out, {"2026-12-23 22:00:00\t10000\tfossil_notice\tYour dig is ready"})) << list.out;
}
