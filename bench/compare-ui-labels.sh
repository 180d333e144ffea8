#!/usr/bin/env bash
# 1,000 labels of 20 Chinese characters drawn every frame in a 1280x720 window under Xvfb: LÖVE 11.4
# printing them with love.graphics.print, and the UI toolkit drawing them through the SDL renderer.
# Usage: bench/compare-ui-labels.sh path/to/larkmoor
set -euo pipefail
cli=${1:-build/release/larkmoor}
here=$(cd "$(dirname "$0")" && pwd)
bench=$(dirname "$cli")/bench/bench_ui_labels_window
font=/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc
[ -f "$font" ] || font=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
if ! command -v love >/dev/null || ! command -v xvfb-run >/dev/null; then
  echo "skipped: needs love (11.4) and xvfb-run"; exit 0
fi
[ -x "$bench" ] || { echo "skipped: $bench not built"; exit 0; }
export LABEL_SECONDS=${LABEL_SECONDS:-5} LABEL_FONT=$font
# One X server for both, one after the other, same window size.
xvfb-run -a -s "-screen 0 1280x720x24" bash -c "
  love '$here/love-labels' 2>/dev/null | grep fps
  '$bench' --seconds \$LABEL_SECONDS --font '$font'
"
