// The demo game played whole: its levels checked against the level editor's export, its dig rules on
// a stock Lua, the shipped input script played headless with pixels read back from the screenshots,
// and a level played to its end with a rewarded ad, the saved progress, the cloud save, the analytics
// events and the reminder notification that it leaves in the data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "BackEnds.h"
#include "TestSupport.h"
#include "platform/json/Json.h"
#include "platform/render/ImageFile.h"
#include "util/DataBaseManager.h"

using testsupport::InOrder;
using testsupport::Quote;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

namespace fs = std::filesystem;
const fs::path kDemo = fs::path(LARKMOOR_SOURCE_DIR) / "examples/demo";

// Runs `script` on a stock Lua in the demo's scripts folder, with its modules on the path; what it
// passes to say(...) is printed at the end, a line a call.
testsupport::ProcessResult StockLua(const std::string& script) {
    TempDir dir;
    WriteFile(dir / "check.lua",
              "package.path = './?.lua;' .. package.path\n"
              "local out = {}\n"
              "local function say(...) out[#out + 1] = table.concat({...}, \" \") end\n" +
                  script + "\nprint(table.concat(out, \"\\n\"))\n");
    return RunCommand("cd " + Quote(kDemo / "scripts") + " && lua5.3 " + Quote(dir / "check.lua"));
}

struct Rgb {
    int r, g, b;
};
Rgb PixelAt(const platform::render::Image& img, int x, int y) {
    const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// A rectangle of the screen in pixels, as the game logs where its controls are.
struct Rect {
    std::string name;
    int x, y, w, h;
};

// The controls of every "controls SCREEN: name X,Y WxH; ..." line of a run's log.
std::vector<Rect> Controls(const std::string& log) {
    std::vector<Rect> out;
    std::regex line("controls (\\w+): ([^\\n]*)"), part("(\\w+) (-?\\d+),(-?\\d+) (\\d+)x(\\d+)");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
        const std::string parts = (*it)[2];
        for (std::sregex_iterator p(parts.begin(), parts.end(), part); p != end; ++p)
            out.push_back({(*it).str(1) + "." + (*p).str(1), std::stoi((*p)[2]), std::stoi((*p)[3]), std::stoi((*p)[4]),
                           std::stoi((*p)[5])});
    }
    return out;
}

// Every control the log names lies inside the screen of the "screen: WxH" line before it.
::testing::AssertionResult InsideTheFrame(const std::string& log) {
    std::regex screen("screen: (\\d+)x(\\d+),");
    int width = 0, height = 0, seen = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, screen) && line.rfind("screen: ", 0) == 0) {
            width = std::stoi(m[1]), height = std::stoi(m[2]);
            continue;
        }
        for (const auto& c : Controls(line)) {
            ++seen;
            if (c.x < 0 || c.y < 0 || c.x + c.w > width || c.y + c.h > height || c.w <= 0 || c.h <= 0)
                return ::testing::AssertionFailure() << c.name << " at " << c.x << "," << c.y << " " << c.w << "x"
                                                     << c.h << " leaves the " << width << "x" << height << " frame";
        }
    }
    if (seen == 0) return ::testing::AssertionFailure() << "no controls logged";
    return ::testing::AssertionSuccess();
}

// The board's place on the screen from its "board: WxH, cells of P px, cell (1,1) at (X, Y)" log line.
struct Board {
    double cell = 0, x0 = 0, y0 = 0;
    std::pair<int, int> Pixel(int x, int y) const {
        return {static_cast<int>(x0 + (x - 1) * cell + 0.5), static_cast<int>(y0 - (y - 1) * cell + 0.5)};
    }
};
Board BoardOf(const std::string& log) {
    std::smatch m;
    Board b;
    if (std::regex_search(log, m,
                          std::regex("board: \\d+x\\d+, cells of ([\\d.]+) px, cell \\(1,1\\) at \\(([-\\d.]+), "
                                     "([-\\d.]+)\\)")))
        b = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3])};
    return b;
}

bool Gold(Rgb c) { return c.r > 200 && c.g > 150 && c.g < 220 && c.b < 150; }
// Bone, ivory, shell or the trilobite's stone: light and warm, unlike earth, holes and rock.
bool Bone(Rgb c) { return c.r > 160 && c.g > 140 && c.b > 100 && c.r - c.b < 80 && c.r > c.b; }

// Whether some pixel of the cell at window pixel (cx, cy), `size` pixels across, is bone.
bool BoneIn(const platform::render::Image& img, int cx, int cy, int size) {
    for (int y = cy - size / 2; y < cy + size / 2; y += 2)
        for (int x = std::max(0, cx - size / 2); x < std::min(img.width, cx + size / 2); x += 2)
            if (Bone(PixelAt(img, x, y))) return true;
    return false;
}

class DemoGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto pack = RunCommand(cli + " pack --scripts " + Quote(kDemo / "scripts") + " --res " + Quote(kDemo / "res") +
                               " --out " + Quote(tmp / "pk"));
        ASSERT_EQ(pack.status, 0) << pack.err;
    }
    testsupport::ProcessResult Play(const std::string& input, const std::string& args,
                                    const std::string& size = "1080x1920", const std::string& lang = "zh") {
        return RunCommand(
            "LARKMOOR_NOW='2026-12-23 21:00:00' LARKMOOR_PLAYER=tester LARKMOOR_ADS=delay:0.2,duration:1 " + cli +
            " run --headless --strict --audio off --size " + size + " --lang " + lang + " --packaged " +
            Quote(tmp / "pk") + " --data " + Quote(tmp / "data") + " --app-data " + Quote(kDemo / "app-data") +
            " --input-script " + Quote(input) + " " + args);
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

// The demo's texts on a stock Lua: every text has both languages with the same values in it, the
// English plurals follow the number, and the language follows the host's.
TEST(DemoTexts, BothLanguagesHaveEveryTextAndTheRightPlurals) {
    auto r = StockLua(R"LUA(
local texts = require "game/texts"
local zh, en = texts.tables.zh, texts.tables.en
local function values(v)
    if type(v) == "function" then return "f" end
    local n = 0
    for _ in v:gmatch("{%d}") do n = n + 1 end
    return tostring(n)
end
for _, pair in ipairs({ { zh, en, "en" }, { en, zh, "zh" } }) do
    for k, v in pairs(pair[1]) do
        if pair[2][k] == nil then say("no " .. pair[3] .. " text " .. k)
        elseif type(v) == "string" and type(pair[2][k]) == "string" and values(v) ~= values(pair[2][k]) then
            say("values differ in " .. k)
        end
    end
end
texts.use("en")
say(texts.t("digsLabel", 1), "|", texts.t("digsLabel", 2), "|", texts.t("piecesLeft", 1), "|", texts.t("piecesLeft", 3))
say(texts.t("mineDigs", texts.t("a1"), 1), "|", texts.t("levelTitle", 2, texts.levelName(1002)))
texts.use("zh")
say(texts.t("digsLabel", 1), "|", texts.t("piecesLeft", 3), "|", texts.pieceName(99))
Host = { Application = { language = "en" } }
texts.fromHost()
say(texts.language)
Host = {}
texts.fromHost()
say(texts.language)
)LUA");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "dig left | digs left | 1 piece to find | 3 pieces to find\n"
              "Potion! 1 more dig | Level 2 · Under the Dunes\n"
              "剩余次数 | 还有 3 块化石 | 化石 99\n"
              "en\n"
              "zh\n");
}

// Every shipped level can be cleared within its digs by the game's own rules, and the levels get
// harder: the digs to spare, as a share of the budget, shrink from theme to theme (three levels
// each), and the last level holds the most fossil cells.
TEST(DemoLevels, EveryLevelCanBeClearedAndTheyGetHarder) {
    auto r = RunCommand("lua5.3 " + Quote(fs::path(LARKMOOR_SOURCE_DIR) / "scripts/solve-demo-levels") + " " +
                        Quote(kDemo / "scripts"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::regex line("level (\\d+) \\((\\d+)\\): cleared with (\\d+) of (\\d+) digs, (\\d+) fossil cells");
    std::vector<double> spare;
    std::vector<int> cells;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), line), end; it != end; ++it) {
        const double used = std::stod((*it)[3]), budget = std::stod((*it)[4]);
        spare.push_back((budget - used) / budget);
        cells.push_back(std::stoi((*it)[5]));
    }
    ASSERT_EQ(spare.size(), 9u) << r.out;
    auto theme = [&](int t) { return (spare[3 * t] + spare[3 * t + 1] + spare[3 * t + 2]) / 3; };
    EXPECT_GT(theme(0), theme(1)) << r.out;
    EXPECT_GT(theme(1), theme(2)) << r.out;
    EXPECT_EQ(*std::max_element(cells.begin(), cells.end()), cells.back()) << r.out;
}

// The rules on a stock Lua, on small levels written here: which cells can be dug and why not, bombs,
// mines, when a piece is revealed, the end of a level and running out of digs.
TEST(DemoRules, DigsFollowTheRules) {
    auto r = StockLua(R"LUA(
local rules = require "game/rules"
local function level(t)
    t.mapId, t.bgName, t.bgHeight = 9, "bg_sand", t.bgHeight or 3
    t.tileDataList, t.itemDataList = t.tileDataList or {}, t.itemDataList or {}
    t.fossilList, t.bigBoomExList = t.fossilList or {}, t.bigBoomExList or {}
    return t
end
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
)LUA");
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
              // The tail is the only piece of its fossil in this level: the fossil is whole with it.
              "107 dug,fossil,whole,cleared 14 530\n"
              "306 no cleared\n"
              // The bomb: its own cell (one dig), then rock 201, 202, the reward mine 303 (+2 digs); 999 is
              // off the grid.
              "302 dug,boom,dug,dug,dug,mine 3 0\n"
              "rock 201 open: true rock 106: rock\n"
              // One shell of two: the fossil is not whole yet.
              "101 dug,fossil 2 50\n"
              "102 dug 1 50\n"
              "103 dug,outOfDigs 0 50\n"
              "104 no noDigs\n"
              "digs 0 left 1\n");
}

// The shipped input scripts, each in windows of its own shape: the settings, the player's name,
// level 1 with a refused tap on rock, the trilobite and its reveal, a shell, a drag, the settings from
// the HUD and leaving the level after being asked. What the game logged, that every control was
// inside the window, where the board was, what the screenshots show, and what it kept.
TEST_F(DemoGameTest, ThePlayScriptsPlayASessionOnEveryShape) {
    struct Case {
        const char* script;
        int w, h;
    };
    for (const Case& c : {Case{"play.txt", 1080, 1920}, Case{"play.txt", 720, 1280},
                          Case{"play-landscape.txt", 1280, 720}, Case{"play-landscape.txt", 1920, 1080}}) {
        const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
        SCOPED_TRACE(size);
        const bool wide = c.w > c.h;
        fs::remove_all(tmp / "data");
        auto shot = [&](const char* name) { return platform::render::DecodePng(ReadFile(tmp / name), name); };
        auto r = Play((kDemo / "input" / c.script).string(),
                      "--frames 500" + testsupport::ScreenshotOption(25, Quote(tmp / "start.png")) +
                          testsupport::ScreenshotOption(150, Quote(tmp / "level.png")) +
                          testsupport::ScreenshotOption(230, Quote(tmp / "reveal.png")) +
                          testsupport::ScreenshotOption(295, Quote(tmp / "shell.png")) +
                          testsupport::ScreenshotOption(315, Quote(tmp / "pan.png")) +
                          testsupport::ScreenshotOption(400, Quote(tmp / "leave.png")),
                      size);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(InOrder(r.out, {"screen: " + size + (wide ? ", landscape" : ", portrait"),
                                    "start screen: 9 levels, level 1 open",
                                    "settings screen: shown",
                                    "settings: sounds off",
                                    "settings: sounds on",
                                    "settings screen: closed",
                                    "start screen: Ada starts level 1",
                                    "sound: music Bgm_Sand",
                                    "level 1001: 沙丘初探, 14 rows, 3 fossils, 16 digs",
                                    "dig refused at 705 (5,7): rock",
                                    "dig at 303 (3,3): 15 digs left",
                                    "dig at 204 (4,2): 13 digs left",
                                    "fossil found: 三叶虫 (+100), score 200",
                                    "fossil whole: 三叶虫 (+100)",
                                    "reveal: the whole 三叶虫",
                                    "dig at 713 (13,7): 10 digs left",
                                    "fossil found: 菊石 (+50), score 250",
                                    "settings: music off",
                                    "settings: music on",
                                    "level 1001: leave asked",
                                    "level 1001: leave asked",
                                    "level 1001: left, score 250",
                                    "services: analytics level_quit_1001, score 250",
                                    "sound: music Bgm_Menu",
                                    "start screen: 9 levels"}));
        EXPECT_EQ(r.out.find("tap"), std::string::npos);  // the drag digs nothing
        const auto controls = Controls(r.out);
        EXPECT_TRUE(InsideTheFrame(r.out));
        auto control = [&](const std::string& name) {
            for (const auto& k : controls)
                if (k.name == name) return k;
            ADD_FAILURE() << "no " << name << " in\n" << r.out;
            return Rect{};
        };
        auto gold = [&](const platform::render::Image& img, const Rect& k) {
            return Gold(PixelAt(img, k.x + k.w / 12, k.y + k.h / 2));
        };
        // A build that draws no pixels checks what the game logged and kept.
        const bool pixels = platform::render::PixelsUnavailable().empty();
        if (pixels) {
            const auto start = shot("start.png");
            ASSERT_EQ(start.width, c.w);
            EXPECT_TRUE(gold(start, control("start.start"))) << "the start button";
        }

        // The board fills what the HUD leaves: down to the bottom edge, across the width in portrait
        // (the pan shows the rest) and beside the HUD in landscape.
        const Board board = BoardOf(r.out);
        ASSERT_GT(board.cell, 30) << r.out;
        const Rect menu = control("hud.menu");
        EXPECT_NEAR(board.y0 + board.cell / 2, c.h, 2);
        if (wide) {
            EXPECT_GT(board.x0 - board.cell / 2, menu.x + menu.w) << "the HUD beside the board";
            EXPECT_GT(14 * board.cell, 0.9 * c.h);
        } else {
            EXPECT_LE(board.x0 - board.cell / 2, 0);
            EXPECT_GE(board.x0 + 14.5 * board.cell, c.w);
            EXPECT_LT(menu.y + menu.h, board.y0 - 13.5 * board.cell) << "the HUD above the board";
        }
        if (pixels) {
            const auto level = shot("level.png");
            EXPECT_TRUE(gold(level, control("hud.menu"))) << "the leave button";
            auto at = [&](const platform::render::Image& img, int x, int y) {
                auto [px, py] = board.Pixel(x, y);
                return PixelAt(img, px + board.cell / 4, py + board.cell / 4);
            };
            // The rock refused the tap and is grey; the earth beside it brown; the cave sand.
            const Rgb rock = at(level, 5, 7), earth = at(level, 8, 7), sand = at(level, 2, 4);
            EXPECT_LT(std::abs(rock.r - rock.b), 25);
            EXPECT_GT(earth.r, earth.b + 40);
            EXPECT_GT(sand.r, 200);
            // The trilobite's cells and the shell's: bone, in full colour, after the reveal.
            const auto shell = shot("shell.png");
            for (auto [x, y] : {std::pair{4, 3}, {4, 2}, {13, 7}}) {
                auto [px, py] = board.Pixel(x, y);
                EXPECT_TRUE(BoneIn(shell, px, py, static_cast<int>(board.cell))) << x << "," << y;
            }
            auto [hx, hy] = board.Pixel(3, 3);
            EXPECT_LT(PixelAt(shell, hx, hy).r, 90) << "the hole dug to the trilobite";
            // The reveal shows the whole trilobite in the middle of the screen.
            EXPECT_TRUE(BoneIn(shot("reveal.png"), c.w / 2, c.h / 2 - c.h / 24, c.h / 8));
            // The drag moved a board wider than the screen to the left; a board in full view stays.
            const auto pan = shot("pan.png");
            int moved = -1;
            for (int dx = 0; dx < board.cell * 2 && moved < 0; ++dx)
                if (PixelAt(pan, hx - dx, hy).r < 90) moved = dx;
            if (wide)
                EXPECT_EQ(moved, 0);
            else
                EXPECT_GT(moved, board.cell / 6);
            EXPECT_TRUE(gold(shot("leave.png"), control("dialog.okButton"))) << "the leave dialog's button";
        }

        // The name and the settings are kept.
        auto saved =
            platform::ParseJson(DataBaseManager::DecryptString(ReadFile(tmp / "data/progress.sav"), Key()), "save");
        EXPECT_EQ(saved["name"], "Ada");
        auto settings = platform::ParseJson(ReadFile(tmp / "data/settings.json"), "settings.json");
        EXPECT_EQ(settings["music"], true);
        EXPECT_EQ(settings["sounds"], true);
    }
}

// A window resized while a level is played, from portrait to landscape and smaller: the screens are
// laid out again at once (the HUD beside the board, the board filling the rest, every control inside),
// and the cells tapped in the new layout are dug.
TEST_F(DemoGameTest, AWindowResizedWhileALevelIsPlayed) {
    WriteFile(tmp / "resize.txt",
              "size 1080 1920\n30 down 0 540 1422\n32 up 0 540 1422\n"        // the start button
              "60 down 0 126 1713\n62 up 0 126 1713\n"                        // cell (3,3)
              "80 resize 1920 1080\n100 down 0 952 900\n102 up 0 952 900\n"   // cell (4,3)
              "120 resize 960 540\n140 down 0 476 486\n142 up 0 476 486\n");  // cell (4,2)
    auto r = Play((tmp / "resize.txt").string(), "--frames 170" +
                                                     testsupport::ScreenshotOption(110, Quote(tmp / "wide.png")) +
                                                     testsupport::ScreenshotOption(135, Quote(tmp / "small.png")));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(InOrder(
        r.out, {"screen: 1080x1920, portrait", "board: 1080x1920, cells of 82.8 px", "dig at 303 (3,3): 15 digs left",
                "screen: 1920x1080, landscape", "controls hud: menu 30,970 240x72",
                "board: 1920x1080, cells of 72.0 px, cell (1,1) at (736.0, 1044.0)", "dig at 304 (4,3): 14 digs left",
                "screen: 960x540, landscape", "board: 960x540, cells of 36.0 px, cell (1,1) at (368.0, 522.0)",
                "dig at 204 (4,2): 13 digs left", "reveal: the whole 三叶虫"}));
    EXPECT_TRUE(InsideTheFrame(r.out));
    LARKMOOR_NEEDS_PIXELS();
    // Each screenshot is the window's new size, the board's bottom row at its bottom and the HUD's
    // panel at its left.
    for (auto [name, w, h] : {std::tuple{"wide.png", 1920, 1080}, {"small.png", 960, 540}}) {
        const auto img = platform::render::DecodePng(ReadFile(tmp / name), name);
        ASSERT_EQ(img.width, w);
        ASSERT_EQ(img.height, h);
        const Rgb earth = PixelAt(img, w * 3 / 4, h - 4), panel = PixelAt(img, 4, h / 2);
        EXPECT_GT(earth.r, earth.b + 30) << name << ": earth at the bottom";
        EXPECT_LT(panel.r, 60) << name << ": the HUD's dark panel";
    }
}

// Level 1 played to its end: digs wasted until none are left, a rewarded ad for more, the last shell
// dug out, its reveal and the win panel. The data folder then holds the progress (under the cipher,
// never showing the key), the cloud save, the analytics events and the reminder; the next run starts
// from that progress, and a damaged save is a new player.
TEST_F(DemoGameTest, ALevelPlayedToItsEndIsRecorded) {
    std::ostringstream input;
    input << "40 down 0 540 1422\n42 up 0 540 1422\n";  // the start button
    int frame = 60;
    auto tap = [&](int x, int y) {
        input << frame << " down 0 " << x << " " << y << "\n" << frame + 2 << " up 0 " << x << " " << y << "\n";
        frame += 12;
    };
    // Level 1 on this screen (the board: line of the log says so).
    const Board board{82.8, -39.6, 1878.6};
    auto cell = [&](int key) {
        auto [x, y] = board.Pixel(key % 100, key / 100);
        tap(x, y);
    };
    for (int key : {1402, 1403, 1404, 1405, 1406, 1407, 1408}) cell(key);  // seven digs at the surface
    for (int key : {303, 304, 204}) cell(key);                             // the trilobite
    tap(540, 960);                                                         // its reveal
    for (int key : {513, 613, 713, 1003, 903, 904}) cell(key);             // a shell, and on to the other
    frame += 20;
    tap(360, 1102);  // the dialog's "watch an ad" button
    frame += 100;
    cell(905);  // the last shell
    const int last = frame;
    WriteFile(tmp / "level.txt", input.str());

    auto r =
        Play((tmp / "level.txt").string(), "--frames " + std::to_string(last + 260) +
                                               testsupport::ScreenshotOption(last + 240, Quote(tmp / "cleared.png")));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(InOrder(
        r.out,
        {"board: 1080x1920, cells of 82.8 px, cell (1,1) at (-39.6, 1878.6)", "dig at 904 (4,9): 0 digs left",
         "level 1001: out of digs, 1 fossils left", "services: ad says AdRewarded|1",
         "level 1001: ad watched, 3 more digs", "dig at 905 (5,9): 2 digs left", "fossil found: 菊石 (+50), score 440",
         "fossil whole: 菊石 (+100)", "level 1001: all fossils found, 2 digs left, bonus 40", "reveal: the whole 菊石",
         "services: analytics level_clear_1001, score 440", "services: cloud save written",
         "level 1001: cleared, score 440, best 440, total 440", "win screen: level 1001, score 440"}));
    EXPECT_TRUE(InOrder(r.err, {"ads: 1 s left"})) << r.err;
    EXPECT_TRUE(InsideTheFrame(r.out));
    // Every dig and find played a dust puff from the pool (warmed with 6), and each went back to it.
    EXPECT_TRUE(InOrder(r.out, {"effects: 20 dust puffs played from the pool, 20 back in it"}));

    const std::string key = Key();
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ((r.out + r.err).find(key), std::string::npos);  // the key is never shown
    auto local =
        platform::ParseJson(DataBaseManager::DecryptString(ReadFile(tmp / "data/progress.sav"), key), "progress");
    EXPECT_EQ(local["level"], 2);
    EXPECT_EQ(local["score"], 440);
    EXPECT_EQ(local["best"]["1001"], 440);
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
    EXPECT_TRUE(InOrder(list.out, {"2026-12-23 22:00:00\t10000\tfossil_notice\t你的化石在等你",
                                   "2026-12-24 20:00:00\t20000\tfossil_notice\t新的一天，新的化石"}))
        << list.out;

    // The next run has level 2 open and shows the totals. A damaged save is a new player, not a
    // crash, and is kept aside, not overwritten.
    WriteFile(tmp / "none.txt", "");
    auto again = Play((tmp / "none.txt").string(), "--frames 30");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(InOrder(again.out, {"progress: restored, level 2 open, score 440",
                                    "start screen: 9 levels, level 2 open, total score 440"}));
    WriteFile(tmp / "data/progress.sav", "not a save");
    fs::remove_all(tmp / "data/saved-games");
    auto damaged = Play((tmp / "none.txt").string(), "--frames 30");
    ASSERT_EQ(damaged.status, 0) << damaged.err;
    const std::string kept = "progress: progress.sav cannot be read (damaged, or saved under another key); kept as ";
    EXPECT_TRUE(InOrder(damaged.out, {kept, ", and a new player starts", "start screen: 9 levels, level 1 open"}))
        << damaged.out;
    EXPECT_EQ(damaged.out.find(kept), damaged.out.rfind(kept));
    std::vector<fs::path> aside;
    for (auto& e : fs::directory_iterator(tmp / "data"))
        if (e.path().filename().string().rfind("progress.sav.unreadable-", 0) == 0) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(damaged.out.find(kept + aside[0].filename().string()), std::string::npos) << damaged.out;
    EXPECT_EQ(ReadFile(aside[0]), "not a save");
    EXPECT_NE(ReadFile(tmp / "data/progress.sav"), "not a save");  // the new player's save

    LARKMOOR_NEEDS_PIXELS();
    // The win panel at the top does not hide the find: the shells on the board below it are bone, the
    // panel shows the level's skeletons, and its buttons are inside the screen.
    const auto shot = platform::render::DecodePng(ReadFile(tmp / "cleared.png"), "cleared.png");
    for (auto [x, y] : {std::pair{5, 9}, {13, 7}, {4, 2}}) {
        auto [px, py] = board.Pixel(x, y);
        EXPECT_TRUE(BoneIn(shot, px, py, 82)) << x << "," << y;
    }
    bool sawNext = false;
    for (const auto& c : Controls(r.out))
        if (c.name == "win.next") {
            sawNext = true;
            EXPECT_TRUE(Gold(PixelAt(shot, c.x + 12, c.y + c.h / 2)));
            EXPECT_LT(c.y + c.h, board.Pixel(1, 9).second) << "the panel stays above the fossils";
        }
    EXPECT_TRUE(sawNext) << r.out;
}

// Leaving the game (the pause event) schedules the reminder an hour ahead, in the player's language;
// the saves run before it.
TEST_F(DemoGameTest, PausingSchedulesTheReminder) {
    WriteFile(tmp / "none.txt", "");
    auto r = Play((tmp / "none.txt").string(), "--frames 40 --pause-at 20 --resume-at 30");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(InOrder(r.out, {"saved: level 1 open, total score 0", "paused", "resumed"}));
    auto list = RunCommand(cli + " notifications list --data " + Quote(tmp / "data"));
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_TRUE(InOrder(list.out, {"2026-12-23 22:00:00\t10000\tfossil_notice\t你的化石在等你"})) << list.out;

    // In English the reminder is English too.
    r = Play((tmp / "none.txt").string(), "--frames 40 --pause-at 20", "1080x1920", "en");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(InOrder(r.out, {"language en", "paused"}));
    list = RunCommand(cli + " notifications list --data " + Quote(tmp / "data"));
    EXPECT_TRUE(InOrder(list.out, {"2026-12-23 22:00:00\t10000\tfossil_notice\tYour dig is ready\tCome back to see"}))
        << list.out;
}
