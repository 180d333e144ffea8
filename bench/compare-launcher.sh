#!/usr/bin/env bash
# Runs the launcher's benchmarks and prints them beside their goals:
#   md5file  >= 0.9 x md5sum            (256 MiB file)
#   download >= 0.8 x curl -o           (200 MiB from the same loopback server)
#   update   <= 2 frames per file       (500 small files at 60 frames per second)
# Usage: bench/compare-launcher.sh [path/to/larkmoor]   (default build/release/larkmoor)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$(dirname "${1:-build/release/larkmoor}")/bench
python3 - "$here" "$dir" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import figures
d = sys.argv[2]
md5 = figures.gbench(f"{d}/bench_md5file")
dl = figures.gbench(f"{d}/bench_download")
up = figures.gbench(f"{d}/bench_update_frames", repetitions=3)
def ratio(label, a, b, target):
    r = a["bytes_per_second"] / b["bytes_per_second"]
    print(f"{label}: {a['bytes_per_second']/2**20:.0f} MiB/s vs {b['bytes_per_second']/2**20:.0f} MiB/s")
    figures.figure(label, r, "x", ">=", target)
ratio("md5file_vs_md5sum", md5["BM_md5file"], md5["BM_md5sum"], 0.9)
ratio("http_client_vs_curl", dl["BM_LauncherHttpClient"], dl["BM_CurlCommandLine"], 0.8)
u = up["BM_UpdateSmallFiles"]
print(f"update: {u['frames']:.0f} frames for {u['files']:.0f} files")
figures.figure("update_frames_per_file", u["frames_per_file"], "frames", "<=", 2)
PY
