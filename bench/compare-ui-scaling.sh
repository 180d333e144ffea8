#!/usr/bin/env bash
# One frame of the demo's start screen on a 720x1280 phone: the stage's content scale against the
# screen scaled as a component (the way before content scaling), and at 1080x1920 the content scale
# against none (bench_ui_scaling, its benchmarks interleaved at random, medians).
# Figures: the content-scaled frame's time over the other's (goal <= 1.05: no dearer, within the
# noise of a shared machine).
# Usage: bench/compare-ui-scaling.sh path/to/larkmoor
set -euo pipefail
cli=${1:-build/release/larkmoor}
here=$(cd "$(dirname "$0")" && pwd)
bench=$(dirname "$cli")/bench/bench_ui_scaling
[ -x "$bench" ] || { echo "compare-ui-scaling: $bench not built"; exit 1; }
python3 - "$here" "$bench" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import figures
m = figures.gbench(sys.argv[2], repetitions=7)
def ms(name):
    return m[name]["real_time"]
for phone, old, new in (("720x1280", "BM_StartScreenFrame_Phone720_SetScale", "BM_StartScreenFrame_Phone720_ContentScale"),
                        ("1080x1920", "BM_StartScreenFrame_Design1080_Unscaled", "BM_StartScreenFrame_Design1080_ContentScale")):
    print(f"start screen at {phone}: {ms(old):.3f} ms a frame before, {ms(new):.3f} ms with the content scale")
figures.figure("ui_content_scale_frame_720", ms("BM_StartScreenFrame_Phone720_ContentScale") /
               ms("BM_StartScreenFrame_Phone720_SetScale"), "x", "<=", 1.05)
figures.figure("ui_content_scale_frame_1080", ms("BM_StartScreenFrame_Design1080_ContentScale") /
               ms("BM_StartScreenFrame_Design1080_Unscaled"), "x", "<=", 1.05)
PY
