#!/usr/bin/env bash
# 10,000 textured sprites that all move every frame in a 1080x1920 window, side by side under one X
# server (Xvfb, Mesa's software GL), vsync off in both: the host running bench/larkmoor-sprites
# through its script surface (larkmoor run --scripts) against LÖVE 11.4 drawing the same sprites
# with love.graphics.draw (bench/love-sprites). Each side counts its frames over 5 s after a warm-up;
# the runs alternate ours, LÖVE, ours, ... Goal: our frames per second >= LÖVE's (median of the
# pairwise ratios). The engine's render step alone (bench_sprites_window, no scripts) is printed too.
# Needs xvfb-run and love (apt-get install xvfb love: bench-only, not in deps/debian-packages.txt).
# Usage: bench/compare-sprites.sh [path/to/larkmoor]   (default build/release/larkmoor); SPRITE_RUNS=N
set -euo pipefail
cli=$(realpath "${1:-build/release/larkmoor}")
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run love; do
  if ! command -v "$tool" >/dev/null; then
    echo "compare-sprites: $tool is not installed (apt-get install xvfb love); cannot measure"
    exit 1
  fi
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/both.py" <<'PY'
import os, re, statistics, subprocess, sys
sys.path.insert(0, sys.argv[1])
import figures
here, cli, tmp, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
env = dict(os.environ, SDL_RENDER_VSYNC="0")  # SDL's own hint: no vsync for the renderer
env.pop("SDL_VIDEODRIVER", None)
ours_cmd = [cli, "run", "--scripts", f"{here}/larkmoor-sprites/scripts", "--res", f"{here}/larkmoor-sprites/res",
            "--size", "1080x1920", "--audio", "off", "--data", f"{tmp}/data", "--app-data", f"{tmp}/app-data"]
love_cmd = ["love", f"{here}/love-sprites"]

def fps(cmd, key):
    p = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=120)
    m = re.search(key + r" ([0-9.]+)", p.stdout)
    if not m:
        sys.exit(f"compare-sprites: {' '.join(cmd[:2])} printed no {key} (exit {p.returncode}):\n"
                 + (p.stdout + p.stderr)[-1500:])
    return float(m.group(1))

os.makedirs(f"{tmp}/data", exist_ok=True)
os.makedirs(f"{tmp}/app-data", exist_ok=True)
ours, love = [], []
for i in range(runs):
    ours.append(fps(ours_cmd, "larkmoor_fps"))
    love.append(fps(love_cmd, "love_fps"))
    print(f"run {i + 1}: ours {ours[-1]:.1f} fps, LOVE {love[-1]:.1f} fps", flush=True)
step = subprocess.run([f"{os.path.dirname(cli)}/bench/bench_sprites_window", "--benchmark_format=json",
                       "--benchmark_min_time=3"], env=env, capture_output=True, text=True)
if step.returncode == 0:
    import json
    b = json.loads(step.stdout)["benchmarks"][0]
    print(f"engine render step alone (C++ mover, no scripts, {b.get('label', '')}): {b['fps']:.1f} fps")
ratio = statistics.median(a / b for a, b in zip(ours, love))
print(f"10,000 moving sprites, 1080x1920, one X server: ours {statistics.median(ours):.1f} fps, "
      f"LOVE {statistics.median(love):.1f} fps (medians of {runs})")
figures.figure("sprites_10000_fps_vs_love", ratio, "x", ">=", 1)
PY
xvfb-run -a -s "-screen 0 1080x1920x24" python3 "$tmp/both.py" "$here" "$cli" "$tmp" "${SPRITE_RUNS:-5}"
