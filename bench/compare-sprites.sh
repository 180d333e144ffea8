#!/usr/bin/env bash
# 10,000 textured sprites that all move every frame, through the script surface (bench/larkmoor-sprites,
# run with `larkmoor run --scripts`):
#   - headless: the host's whole frame (CPU time per frame, which a busy machine disturbs less than
#     the wall clock) against the same frame with each new position stored as a fresh {x, y, z} table
#     in a Lua table instead of in its transform (SPRITES_MOVE=tables), runs alternating. Goal: <= 1.15x
#     (median of the pairwise ratios). The same frame writing the numbers into tables that the sprites
#     keep (SPRITES_MOVE=fields) is printed beside it.
#   - under one X server (Xvfb, Mesa's software GL), 1080x1920, vsync off in both: frames per second
#     against LÖVE 11.4 drawing the same sprites with love.graphics.draw (bench/love-sprites, its main
#     loop without the 1 ms sleep LÖVE takes each frame), runs alternating ours, LÖVE, ours, ... Goal:
#     ours >= 1.3x LÖVE's (median of the pairwise ratios). The engine's render step alone
#     (bench_sprites_window, no scripts) is printed too.
# The Xvfb half needs xvfb-run and love (apt-get install xvfb love: bench-only, not in
# deps/debian-packages.txt); without them it says so and only the headless figure is measured.
# Usage: bench/compare-sprites.sh [path/to/larkmoor]   (default build/release/larkmoor); SPRITE_RUNS=N
set -euo pipefail
cli=$(realpath "${1:-build/release/larkmoor}")
here=$(cd "$(dirname "$0")" && pwd)
runs=${SPRITE_RUNS:-5}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/data" "$tmp/app-data"

cat >"$tmp/common.py" <<'PY'
import os, re, subprocess, sys

def ours_cmd(here, cli, tmp, headless):
    return [cli, "run", "--scripts", f"{here}/larkmoor-sprites/scripts", "--res", f"{here}/larkmoor-sprites/res",
            "--size", "1080x1920", "--audio", "off", "--data", f"{tmp}/data", "--app-data", f"{tmp}/app-data"] + \
           (["--headless"] if headless else [])

def measure(cmd, env, *keys):
    p = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=120)
    values = []
    for key in keys:
        m = re.search(key + r" ([0-9.]+)", p.stdout)
        if not m:
            sys.exit(f"compare-sprites: {' '.join(cmd[:2])} printed no {key} (exit {p.returncode}):\n"
                     + (p.stdout + p.stderr)[-1500:])
        values.append(float(m.group(1)))
    return values
PY

cat >"$tmp/headless.py" <<'PY'
import os, statistics, sys
here, cli, tmp, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
sys.path.insert(0, here)
sys.path.insert(0, tmp)
import figures
from common import ours_cmd, measure
cmd = ours_cmd(here, cli, tmp, True)
frame = {m: [] for m in ("transforms", "tables", "fields")}
for i in range(runs):
    for move in frame:
        env = dict(os.environ, SPRITES_MOVE=move, SPRITES_SECONDS="3")
        frame[move].append(measure(cmd, env, "larkmoor_frame_cpu_ms")[0])
    print(f"headless run {i + 1}: " + ", ".join(f"{m} {v[-1]:.3f} ms" for m, v in frame.items()), flush=True)
median = {m: statistics.median(v) for m, v in frame.items()}
ratio = lambda other: statistics.median(a / b for a, b in zip(frame["transforms"], frame[other]))
print(f"10,000 moving sprites, the host's whole frame headless: {median['transforms']:.3f} ms of CPU through "
      f"transforms, {median['tables']:.3f} ms with fresh Lua tables, {median['fields']:.3f} ms writing into kept "
      f"tables ({ratio('fields'):.2f}x that) (medians of {runs})")
figures.figure("sprites_headless_frame_vs_lua_tables", ratio("tables"), "x", "<=", 1.15)
with open(f"{tmp}/headless_ms", "w") as f:
    f.write(f"{median['transforms']:.3f}")
PY
python3 "$tmp/headless.py" "$here" "$cli" "$tmp" "$runs"

for tool in xvfb-run love; do
  if ! command -v "$tool" >/dev/null; then
    echo "compare-sprites: $tool is not installed (apt-get install xvfb love); cannot measure the frame rates"
    exit 1
  fi
done
cat >"$tmp/both.py" <<'PY'
import json, os, statistics, subprocess, sys
here, cli, tmp, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
sys.path.insert(0, here)
sys.path.insert(0, tmp)
import figures
from common import ours_cmd, measure
env = dict(os.environ, SDL_RENDER_VSYNC="0")  # SDL's own hint: no vsync for the renderer
env.pop("SDL_VIDEODRIVER", None)
env.pop("SPRITES_MOVE", None)
ours_cmd = ours_cmd(here, cli, tmp, False)
love_cmd = ["love", f"{here}/love-sprites"]
ours, love = [], []
for i in range(runs):
    ours.append(measure(ours_cmd, env, "larkmoor_fps")[0])
    love.append(measure(love_cmd, env, "love_fps")[0])
    print(f"run {i + 1}: ours {ours[-1]:.1f} fps, LOVE {love[-1]:.1f} fps", flush=True)
step = subprocess.run([f"{os.path.dirname(cli)}/bench/bench_sprites_window", "--benchmark_format=json",
                       "--benchmark_min_time=3"], env=env, capture_output=True, text=True)
if step.returncode == 0:
    b = json.loads(step.stdout)["benchmarks"][0]
    print(f"engine render step alone (C++ mover, no scripts, {b.get('label', '')}): {b['fps']:.1f} fps")
ratio = statistics.median(a / b for a, b in zip(ours, love))
headless = open(f"{tmp}/headless_ms").read()
print(f"10,000 moving sprites, 1080x1920, one X server: ours {statistics.median(ours):.1f} fps, "
      f"LOVE {statistics.median(love):.1f} fps (medians of {runs}); the host's frame headless: {headless} ms")
figures.figure("sprites_10000_fps_vs_love", ratio, "x", ">=", 1.3)
PY
xvfb-run -a -s "-screen 0 1080x1920x24" python3 "$tmp/both.py" "$here" "$cli" "$tmp" "$runs"
