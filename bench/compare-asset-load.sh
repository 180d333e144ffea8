#!/usr/bin/env bash
# A texture from a bundle with two dependencies may cost at most 1.3 times libpng's own read of the
# same PNG from its file.
# Usage: bench/compare-asset-load.sh path/to/larkmoor
set -euo pipefail
cli=${1:-build/release/larkmoor}
here=$(cd "$(dirname "$0")" && pwd)
python3 - "$here" "$(dirname "$cli")/bench/bench_asset_texture_load" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import figures
runs = figures.gbench(sys.argv[2])
bundle = runs["BM_TextureFromBundleWithTwoDependencies"]["real_time"]
plain = runs["BM_PngFromFileWithLibpng"]["real_time"]
print(f"bundle load {bundle:.2f} ms, libpng from the file {plain:.2f} ms (medians, interleaved)")
figures.figure("texture_from_bundle_vs_libpng", bundle / plain, "x", "<=", 1.3)
PY
