#!/usr/bin/env bash
# A spawn from a warm pool (with its release) may cost at most 0.2 times Utils.CreateInstance of the
# same 20-node template. Prints FIGURE pool_spawn_vs_create_instance.
# Usage: bench/compare-pool-spawn.sh path/to/larkmoor
set -euo pipefail
cli=${1:-build/release/larkmoor}
here=$(cd "$(dirname "$0")" && pwd)
bin="$(dirname "$cli")/bench/bench_pool_spawn"
python3 - "$here" "$bin" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import figures
runs = figures.gbench(sys.argv[2], repetitions=5)
spawn = runs["BM_SpawnFromWarmPool"]["real_time"]
clone = runs["BM_CreateInstance"]["real_time"]
print(f"warm-pool spawn {spawn:.0f} ns, CreateInstance {clone:.0f} ns (medians of 5, interleaved)")
figures.figure("pool_spawn_vs_create_instance", spawn / clone, "x", "<=", 0.2)
PY
