#!/usr/bin/env bash
# larkmoor run --scripts on the demo: packing at start plus boot and the first frame (target <= 150 ms).
# Usage: bench/compare-dev-run.sh path/to/larkmoor
set -euo pipefail
cli=${1:-build/release/larkmoor}
exec python3 "$(cd "$(dirname "$0")" && pwd)/compare-dev-run.py" "$cli"
