#!/usr/bin/env bash
# A texture from a bundle with two dependencies may cost at most 1.3 times IMG_Load of the same PNG.
# Usage: bench/compare-asset-load.sh path/to/larkmoor
set -euo pipefail
cli=${1:-build/release/larkmoor}
bin="$(dirname "$cli")/bench/bench_asset_texture_load"
json=$("$bin" --benchmark_repetitions=5 --benchmark_format=json 2>/dev/null)
python3 - "$json" <<'PY'
import json, sys
runs = json.loads(sys.argv[1])["benchmarks"]
def median(name):
    return next(b["real_time"] for b in runs if b.get("run_name") == name and b.get("aggregate_name") == "median")
bundle = median("BM_TextureFromBundleWithTwoDependencies")
plain = median("BM_PngFromFileWithSdlImage")
ratio = bundle / plain
print(f"bundle load {bundle:.2f} ms, IMG_Load {plain:.2f} ms, ratio {ratio:.2f} (limit 1.30)")
sys.exit(0 if ratio <= 1.3 else 1)
PY
