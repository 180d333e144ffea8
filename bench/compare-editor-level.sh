#!/bin/sh
# Runs the level editor benchmark and compares its figures with their budgets: opening a level of 200
# rows, 1,000 items and 300 fossil pieces in the editor's view (labels and the fitting included), and
# from F5 to the game's first frame of that level.
# Usage: bench/compare-editor-level.sh [path/to/larkmoor]   (default build/release/larkmoor)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(dirname "${1:-build/release/larkmoor}")/bench/bench_editor_level
python3 - "$here" "$bin" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import figures
runs = figures.gbench(sys.argv[2], repetitions=3)
for name, b in sorted(runs.items()):
    print(f"{name:48s} {b['real_time']:10.3f} {b['time_unit']}")
def ms(name):
    b = runs[name]
    return b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[b["time_unit"]]
figures.figure("editor_open_level_ms", ms("BM_OpenLevelAndBuildScene"), "ms", "<=", 100)
figures.figure("editor_open_level_in_view_ms", ms("BM_OpenLevelInTheEditorView"), "ms", "<=", 100)
figures.figure("editor_f5_to_game_first_frame_ms", ms("BM_PlayLevelToTheGamesFirstFrame"), "ms", "<=", 1000)
PY
