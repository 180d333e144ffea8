#!/usr/bin/env bash
# The script binding against the same loops in plain Lua, in one process (bench_script_transforms:
# 1,000 objects a step, the benchmarks' repetitions interleaved at random), ratios of the median CPU
# times:
#   set   `ts[i].localPosition = Host.Vector3(x, y, 0)` against `ts[i].p = {x = x, y = y, z = 0}`  <= 1.25
#   get   `ts[i].localPosition.x` against `ts[i].p.x`                                             <= 2.5
#   call  `gs[i]:SetActive(true)` against a Lua function writing a field                          <= 2.0
# Each is printed beside its floor: what a C binding that checks nothing and only does the work
# (copies the vector into a new userdata; looks the method up and sets a flag) pays on the same loop.
# Usage: bench/compare-binding.sh path/to/larkmoor   (BINDING_REPETITIONS=N, default 15)
set -euo pipefail
cli=${1:-build/release/larkmoor}
here=$(cd "$(dirname "$0")" && pwd)
python3 - "$here" "$(dirname "$cli")/bench/bench_script_transforms" "${BINDING_REPETITIONS:-15}" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import figures
runs = figures.gbench(sys.argv[2], repetitions=int(sys.argv[3]),
                      extra=["--benchmark_filter=_(Host|Lua|Floor)$", "--benchmark_min_time=0.2"])
cpu = lambda name: runs[name]["cpu_time"]  # microseconds per 1,000 objects
for what, goal in (("Set", 1.25), ("Get", 2.5), ("Call", 2.0)):
    host, lua = cpu(f"BM_{what}_Host"), cpu(f"BM_{what}_Lua")
    floor = f", floor {cpu(f'BM_{what}_Floor') / lua:.2f}x" if f"BM_{what}_Floor" in runs else ""
    print(f"{what.lower()}: {host:.1f} ns against {lua:.1f} ns in plain Lua, per object{floor}")
    figures.figure(f"binding_{what.lower()}_vs_lua", host / lua, "x", "<=", goal)
PY
