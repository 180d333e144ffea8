#!/usr/bin/env bash
# Our DesEncode/DesDecode throughput against OpenSSL's single-DES ECB (target ratio >= 0.7).
# Usage: bench/compare-des.sh path/to/larkmoor
set -euo pipefail
cli=${1:-build/release/larkmoor}
exec python3 "$(cd "$(dirname "$0")" && pwd)/compare-des.py" "$(dirname "$cli")/bench/bench_net_des"
