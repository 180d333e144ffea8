#!/usr/bin/env bash
# 1,000 labels of 20 Chinese characters drawn every frame in a 1280x720 window under Xvfb: LÖVE 11.4
# printing them with love.graphics.print, and the UI toolkit drawing them through the SDL renderer.
# All run under one X server, interleaved (LÖVE, ours, ours without the text atlas, LÖVE, ...), the
# same font file and size.
# Figure: the median of the pairwise ratios of our frames per second to LÖVE's (goal >= 1).
# Needs xvfb-run and love (apt-get install xvfb love); says so and skips when they are missing.
# Usage: bench/compare-ui-labels.sh path/to/larkmoor   (ROUNDS=3 LABEL_SECONDS=4 by default)
set -euo pipefail
cli=${1:-build/release/larkmoor}
here=$(cd "$(dirname "$0")" && pwd)
bench=$(dirname "$cli")/bench/bench_ui_labels_window
font=/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc
[ -f "$font" ] || font=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
if ! command -v love >/dev/null || ! command -v xvfb-run >/dev/null; then
  echo "compare-ui-labels: needs love (11.4) and xvfb-run (apt-get install xvfb love); skipped"; exit 0
fi
[ -x "$bench" ] || { echo "compare-ui-labels: $bench not built; skipped"; exit 0; }
export LABEL_SECONDS=${LABEL_SECONDS:-4} LABEL_FONT=$font
rounds=${ROUNDS:-3}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/both.sh" <<INNER
set -e
for r in \$(seq $rounds); do
  love '$here/love-labels' 2>/dev/null | grep fps >>"$tmp/love.txt" || true
  '$bench' --seconds \$LABEL_SECONDS --font '$font' >>"$tmp/ours.txt"
  '$bench' --seconds \$LABEL_SECONDS --font '$font' --no-atlas >>"$tmp/own.txt"
done
INNER
xvfb-run -a -s "-screen 0 1280x720x24" bash "$tmp/both.sh"
cat "$tmp/love.txt" "$tmp/ours.txt" "$tmp/own.txt"
python3 - "$tmp" "$here" <<'PY'
import re, statistics, sys
d, here = sys.argv[1], sys.argv[2]
sys.path.insert(0, here)
import figures
fps = lambda f: [float(x) for x in re.findall(r"([0-9.]+) fps", open(f).read())]
love, ours, own = fps(f"{d}/love.txt"), fps(f"{d}/ours.txt"), fps(f"{d}/own.txt")
if not love or len(love) != len(ours):
    print(f"compare-ui-labels: LÖVE gave {len(love)} figures, ours {len(ours)}")
    sys.exit(1)
print(f"1,000 labels x 20 Chinese characters, 1280x720, interleaved rounds: LÖVE {statistics.median(love):.1f} fps, "
      f"ours {statistics.median(ours):.1f} fps, ours without the text atlas {statistics.median(own):.1f} fps (medians)")
if len(own) == len(ours):
    print(f"text atlas: {statistics.median(o / w for o, w in zip(ours, own)):.2f}x the frame rate without it")
figures.figure("ui_labels_vs_love", statistics.median(o / l for o, l in zip(ours, love)), "x", ">=", 1)
PY
