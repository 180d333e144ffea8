#!/bin/sh
# A ray cast among 10,000 box colliders through the broad phase may cost at most 2 us (straight and
# tilted rays); the camera manager's per-frame input path over 1,000 frames of pans and taps
# allocates nothing.
# Usage: bench/compare-raycast-camera.sh [path/to/larkmoor]   (default build/release/larkmoor)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
dir=$(dirname "${1:-build/release/larkmoor}")/bench
python3 - "$here" "$dir" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import figures
bench = sys.argv[2]
cast = figures.gbench(f"{bench}/bench_physics_raycast")
for name, b in sorted(cast.items()):
    print(f"{name:40s} {b['real_time']:10.3f} {b['time_unit']}  hit rate {b.get('hit_rate', 0):.2f}")
for tilted in (0, 1):
    b = cast[f"BM_RaycastAmong10000/tilted:{tilted}"]
    us = b["real_time"] * {"ns": 1e-3, "us": 1, "ms": 1e3}[b["time_unit"]]
    figures.figure(f"raycast_among_10000_{'tilted' if tilted else 'straight'}_us", us, "us", "<=", 2)
runs = figures.gbench(f"{bench}/bench_camera_input", repetitions=3)
cam = next(b for name, b in runs.items() if name.startswith("BM_CameraManagerInputPath"))
# Counters: "allocations" over every counted frame of the median repetition, "frame_ns" in seconds.
print(f"camera manager input path: {cam['frame_ns'] * 1e9:.0f} ns a frame, "
      f"{cam['clicks_per_1000_frames']:.0f} taps per 1,000 frames")
figures.figure("camera_input_allocations", cam["allocations"], "count", "<=", 0)
PY
