#!/bin/sh
# Runs the level export benchmark and compares the whole open-save-export round with its 20 ms budget.
# Usage: bench/compare-level-export.sh [path/to/larkmoor]   (default build/release/larkmoor)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(dirname "${1:-build/release/larkmoor}")/bench/bench_level_export
python3 - "$here" "$bin" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import figures
runs = figures.gbench(sys.argv[2])
for name, b in sorted(runs.items()):
    print(f"{name:32s} {b['real_time']:8.2f} {b['time_unit']}")
figures.figure("level_open_save_export_ms", runs["BM_ExportLevel"]["real_time"], "ms", "<=", 20)
PY
