#!/bin/sh
# Runs the level export benchmark and compares the whole open-save-export round with its 20 ms budget.
# Usage: bench/compare-level-export.sh [path/to/larkmoor]   (default build/release/larkmoor)
set -eu
bin=$(dirname "${1:-build/release/larkmoor}")/bench/bench_level_export
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$bin" --benchmark_format=json --benchmark_repetitions=5 --benchmark_report_aggregates_only=true >"$out"
python3 - "$out" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
for name, b in sorted(runs.items()):
    print(f"{name:32s} {b['real_time']:8.2f} {b['time_unit']}")
median = runs["BM_ExportLevel_median"]["real_time"]
budget = 20.0
print(f"open+save+export median {median:.2f} ms, budget {budget:.0f} ms: {'ok' if median <= budget else 'OVER'}")
sys.exit(0 if median <= budget else 1)
PY
