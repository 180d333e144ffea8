#!/usr/bin/env bash
# sproto.core against cjson on one 20-field message (target: encode+pack and unpack+decode >= 2x).
# Usage: bench/compare-sproto.sh path/to/larkmoor
set -euo pipefail
cli=${1:-build/release/larkmoor}
exec python3 "$(cd "$(dirname "$0")" && pwd)/compare-sproto.py" "$(dirname "$cli")/bench/bench_sproto_codec"
