#!/usr/bin/env bash
# One frame of the demo's busiest screen, a level being played (level 1: a 14-row board filling the
# space below the HUD, its pieces, chips and items, the HUD over it), in a 1080x1920 window under one
# X server (Xvfb, Mesa's software GL, vsync off), drawn every frame: the processor time of a run that
# plays the level for 900 frames less that of one that plays it for 300, over the 600 frames between
# (so the boot and the start screen cancel out). The two lengths alternate, short and long, and the
# figure is the median of the pairs. Goal: a frame within a 60 Hz frame (16.7 ms).
# Needs xvfb-run (apt-get install xvfb: bench-only, not in deps/debian-packages.txt).
# Usage: bench/compare-demo-frame.sh [path/to/larkmoor]   (default build/release/larkmoor); FRAME_RUNS=N
set -euo pipefail
cli=$(realpath "${1:-build/release/larkmoor}")
here=$(cd "$(dirname "$0")" && pwd)
demo="$here/../examples/demo"
if ! command -v xvfb-run >/dev/null; then
  echo "compare-demo-frame: xvfb-run is not installed (apt-get install xvfb); cannot measure"
  exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$cli" pack --scripts "$demo/scripts" --res "$demo/res" --out "$tmp/pk" >/dev/null
# The start button at frame 30; level 1 from frame 32 on.
printf 'size 1080 1920\n30 down 0 540 1422\n32 up 0 540 1422\n' >"$tmp/start.txt"
cat >"$tmp/frames.py" <<'PY'
import os, statistics, subprocess, sys, tempfile
sys.path.insert(0, sys.argv[1])
import figures
cli, tmp, demo, runs = sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
env = dict(os.environ, vblank_mode="0")

def cpu(frames):
    data = tempfile.mkdtemp(dir=tmp)
    p = subprocess.Popen([cli, "run", "--audio", "off", "--size", "1080x1920", "--lang", "zh", "--packaged",
                          f"{tmp}/pk", "--data", data, "--app-data", f"{demo}/app-data", "--frames", str(frames),
                          "--input-script", f"{tmp}/start.txt"], env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    if status != 0:
        sys.exit(f"compare-demo-frame: the demo exited with status {status}")
    return usage.ru_utime + usage.ru_stime

cpu(300)  # warm-up: fonts, shaders and files cached
per_frame = []
for _ in range(runs):
    short, long = cpu(330), cpu(930)
    per_frame.append((long - short) / 600 * 1000)
ms = statistics.median(per_frame)
print(f"demo level screen at 1080x1920: {ms:.2f} ms of processor time a frame "
      f"(pairs: {', '.join(f'{v:.2f}' for v in per_frame)})")
figures.figure("demo_level_frame_ms", ms, "ms", "<=", 16.7)
PY
xvfb-run -a -s "-screen 0 1080x1920x24" python3 "$tmp/frames.py" "$here" "$cli" "$tmp" "$demo" "${FRAME_RUNS:-5}"
