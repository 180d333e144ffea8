#!/usr/bin/env bash
# 10,000 moving textured sprites in a 1080x1920 window, side by side under one X server (Xvfb with
# Mesa's software GL): the engine's render step (bench_sprites_window) against LÖVE 11.4 drawing the
# same sprites with love.graphics.draw. Target: our frames per second >= LÖVE's.
# Needs xvfb-run and love (apt-get install xvfb love); says so and skips when they are missing.
# Usage: bench/compare-sprites.sh [path/to/larkmoor]   (default build/release/larkmoor)
set -euo pipefail
dir=$(dirname "${1:-build/release/larkmoor}")/bench
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run love; do
  if ! command -v "$tool" >/dev/null; then
    echo "compare-sprites: $tool is not installed (apt-get install xvfb love); skipped"
    exit 0
  fi
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/both.sh" <<INNER
set -e
"$dir/bench_sprites_window" --benchmark_format=json >"$tmp/ours.json"
BENCH_SECONDS=5 love "$here/love-sprites" >"$tmp/love.txt" 2>"$tmp/love.err" || true
INNER
xvfb-run -a -s "-screen 0 1080x1920x24" bash "$tmp/both.sh"
python3 - "$tmp" <<'PY'
import json, re, sys
d = sys.argv[1]
ours = json.load(open(f"{d}/ours.json"))["benchmarks"][0]
m = re.search(r"love_fps ([0-9.]+)", open(f"{d}/love.txt").read())
if not m:
    print("compare-sprites: LÖVE printed no figure:", open(f"{d}/love.err").read()[-400:])
    sys.exit(1)
fps, love = ours["fps"], float(m.group(1))
print(f"10,000 moving sprites, 1080x1920, same X server ({ours.get('label', '')}): "
      f"ours {fps:.1f} fps, LOVE {love:.1f} fps, ratio {fps / love:.2f} (target >= 1)")
sys.exit(0 if fps >= love else 1)
PY
