#!/usr/bin/env bash
# A spawn from a warm pool (with its release) may cost at most 0.2 times Utils.CreateInstance of the
# same 20-node template.
# Usage: bench/compare-pool-spawn.sh path/to/larkmoor
set -euo pipefail
cli=${1:-build/release/larkmoor}
bin="$(dirname "$cli")/bench/bench_pool_spawn"
json=$("$bin" --benchmark_repetitions=5 --benchmark_format=json 2>/dev/null)
python3 - "$json" <<'PY'
import json, sys
runs = json.loads(sys.argv[1])["benchmarks"]
def median(name):
    return next(b["real_time"] for b in runs if b.get("run_name") == name and b.get("aggregate_name") == "median")
spawn = median("BM_SpawnFromWarmPool")
clone = median("BM_CreateInstance")
ratio = spawn / clone
print(f"warm-pool spawn {spawn:.0f} ns, CreateInstance {clone:.0f} ns, ratio {ratio:.3f} (limit 0.20)")
sys.exit(0 if ratio <= 0.2 else 1)
PY
