#!/usr/bin/env bash
# Runs the launcher's benchmarks and checks them against their targets:
#   md5file  >= 0.9 x md5sum            (256 MiB file)
#   download >= 0.8 x curl -o           (200 MiB from the same loopback server)
#   update   <= 2 frames per file       (500 small files at 60 frames per second)
# Usage: bench/compare-launcher.sh [path/to/larkmoor]   (default build/release/larkmoor)
set -euo pipefail
dir=$(dirname "${1:-build/release/larkmoor}")/bench
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$dir/bench_md5file" --benchmark_format=json >"$tmp/md5.json"
"$dir/bench_download" --benchmark_format=json >"$tmp/dl.json"
"$dir/bench_update_frames" --benchmark_format=json >"$tmp/up.json"
python3 - "$tmp" <<'PY'
import json, sys
d = sys.argv[1]
def bench(f):
    return {b["name"].split("/")[0]: b for b in json.load(open(f"{d}/{f}"))["benchmarks"]}
md5, dl, up = bench("md5.json"), bench("dl.json"), bench("up.json")
ok = True
def ratio(label, a, b, target):
    global ok
    r = a["bytes_per_second"] / b["bytes_per_second"]
    good = r >= target
    ok &= good
    print(f"{label}: {a['bytes_per_second']/2**20:.0f} MiB/s vs {b['bytes_per_second']/2**20:.0f} MiB/s"
          f" = {r:.2f} (target >= {target}) {'ok' if good else 'BELOW TARGET'}")
ratio("md5file vs md5sum", md5["BM_md5file"], md5["BM_md5sum"], 0.9)
ratio("HTTP client vs curl -o", dl["BM_LauncherHttpClient"], dl["BM_CurlCommandLine"], 0.8)
u = up["BM_UpdateSmallFiles"]
good = u["frames_per_file"] <= 2
ok &= good
print(f"update: {u['frames']:.0f} frames for {u['files']:.0f} files = {u['frames_per_file']:.2f} per file"
      f" (target <= 2) {'ok' if good else 'ABOVE TARGET'}")
sys.exit(0 if ok else 1)
PY
