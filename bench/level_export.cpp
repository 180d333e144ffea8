// Opening, saving and exporting a large level: 200 rows, 1,000 items, 300 fossils, 100 big bombs.
// Target: the whole ExportLevel round (read + parse, re-save, Lua export) within 20 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "level_editor/MapEditorFiles.h"
#include "level_editor/MapEditorUtils.h"
#include "platform/engine/Application.h"

using namespace MapEditor;

namespace {

// Builds one large, repeatable level in memory and times four jobs on it: the full export through
// files on disk, then parsing, level text and Lua text on their own. The full export runs inside a
// temporary Folder that becomes the application's data path, so the folder must exist before a map
// path is asked for. The other three prepare their input before the timed loop, which leaves only
// the one conversion in the figure.
MapEdJSONData BigLevel() {
    std::mt19937 rng(7);
    MapEdJSONData d;
    d.mapId = "1001";
    d.bgName = "bg_sand";
    d.bgHeight = 200;
    // About two thirds of the 3,000 cells get a tile. The shuffle and the item positions below
    // draw from the same generator, so one draw more or less here changes them as well.
    for (int y = 1; y <= 200; ++y)
        for (int x = 1; x <= 15; ++x)
            if (rng() % 3 != 0) d.tileDataList.push_back(MapEditorUtils::GetTileKey(x, y));
    std::shuffle(d.tileDataList.begin(), d.tileDataList.end(), rng);
    for (int i = 0; i < 1000; ++i) {
        int x = 1 + static_cast<int>(rng() % 15), y = 1 + static_cast<int>(rng() % 200);
        std::string ex = i % 4 == 0 ? "a" + std::to_string(1 + i % 4) : i % 4 == 1 ? "205|405|605" : "";
        d.itemDataList.push_back({MapEditorUtils::GetTileKey(x, y), x, y, 100 + i % 30,
                                  static_cast<MapItemType>(1 + i % 18), 1 + i % 5, ex});
    }
    for (int i = 0; i < 300; ++i) {
        // The cells repeat only after 13 * 198 = 2,574 fossils, so these 300 all differ. With a
        // key read as y * 100 + x, x ends at 13 and y at 198, which keeps key + 1 and key + 200 on
        // the board.
        int key = MapEditorUtils::GetTileKey(1 + i % 13, 1 + i % 198);
        d.fossilList.push_back({key,
                                key % 100,
                                key / 100,
                                1 + i % 20,
                                (i % 4) * 90,
                                {key, key + 1, key + 100, key + 101, key + 200},
                                1 + i % 3});
    }
    for (int i = 0; i < 100; ++i) {
        int key = MapEditorUtils::GetTileKey(2 + i % 13, 2 + i);
        // The eight cells around the bomb: key 202 gives 101, 102, 103, 201, 203, 301, 302 and
        // 303. Starting at column 2 and row 2 keeps them all on the board.
        d.bigBoomExList.push_back(
            {key, {key - 101, key - 100, key - 99, key - 1, key + 1, key + 99, key + 100, key + 101}, 10});
    }
    return d;
}

struct Folder {
    std::filesystem::path root;
    Folder() {
        // The process id keeps two runs at the same time from deleting each other's folder.
        root = std::filesystem::temp_directory_path() / ("larkmoor-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "MapEditor/Config");
        std::filesystem::create_directories(root / "lua/Config/MapConfig");
        platform::Application::dataPath = root.string();
    }
    ~Folder() { std::filesystem::remove_all(root); }
};

void BM_ExportLevel(benchmark::State& state) {
    Folder folder;
    WriteWholeFile(MapEditorUtils::GetMapJsonPath("1001"), LevelFileText(BigLevel()));
    for (auto _ : state) ExportLevel("1001");
    // Measured after the loop, on the files the last round left. This overload of file_size throws
    // if the file is missing.
    state.counters["level_bytes"] =
        static_cast<double>(std::filesystem::file_size(MapEditorUtils::GetMapJsonPath("1001")));
    state.counters["lua_bytes"] =
        static_cast<double>(std::filesystem::file_size(MapEditorUtils::GetMapLuaPath("1001")));
}
BENCHMARK(BM_ExportLevel)->Unit(benchmark::kMillisecond);

void BM_ParseLevel(benchmark::State& state) {
    std::string text = LevelFileText(BigLevel());
    for (auto _ : state) benchmark::DoNotOptimize(ParseMapEdJSONData(text, "bench"));
}
BENCHMARK(BM_ParseLevel)->Unit(benchmark::kMillisecond);

void BM_LevelFileText(benchmark::State& state) {
    auto d = BigLevel();
    for (auto _ : state) benchmark::DoNotOptimize(LevelFileText(d));
}
BENCHMARK(BM_LevelFileText)->Unit(benchmark::kMillisecond);

void BM_LuaConfigText(benchmark::State& state) {
    auto d = BigLevel();
    auto cells = GridWalkableCells(d);
    for (auto _ : state) benchmark::DoNotOptimize(LuaConfigText(d, cells));
}
BENCHMARK(BM_LuaConfigText)->Unit(benchmark::kMillisecond);

}  // namespace
