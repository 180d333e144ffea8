#!/usr/bin/env bash
# larkmoor run --watch on the demo: a script's write to the new scripts' first frame (target <= 300 ms).
# Usage: bench/compare-reload.sh path/to/larkmoor
set -euo pipefail
cli=${1:-build/release/larkmoor}
exec python3 "$(cd "$(dirname "$0")" && pwd)/compare-reload.py" "$cli"
