#!/usr/bin/env bash
# Runs the launcher's benchmarks and prints them beside their goals:
#   md5file               >= 0.9 x md5sum           (256 MiB file)
#   download with digest  >= 1.0 x curl -o          (256 MiB from a loopback nginx; `apt-get install nginx-light`)
#   update, small files   <= 60 frames at 60 fps    (500 files of 200 B from `serve update`, CheckUpdate to "200")
#   update, large files   <= 1.1 x curl --parallel  (50 files of 4 MiB from the same `serve update`)
# nginx runs on a free loopback port with a configuration written here, and is stopped at the end.
# Usage: bench/compare-launcher.sh [path/to/larkmoor]   (default build/release/larkmoor)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$(dirname "${1:-build/release/larkmoor}")/bench
nginx=$(command -v nginx || true)
[ -n "$nginx" ] || nginx=/usr/sbin/nginx
if [ ! -x "$nginx" ]; then
  echo "nginx is not installed (apt-get install nginx-light): no download comparison"
  exit 1
fi
work=$(mktemp -d)
ngpid=""
cleanup() {
  [ -n "$ngpid" ] && kill "$ngpid" 2>/dev/null && wait "$ngpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# nginx's workers drop to an unprivileged user when it is started as root: they must read the file.
chmod 755 "$work"
mkdir -p "$work/www" "$work/tmp"
head -c $((256 << 20)) /dev/urandom >"$work/www/big.bin"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 64; }
http {
  access_log off;
  sendfile on;
  client_body_temp_path $work/tmp; proxy_temp_path $work/tmp; fastcgi_temp_path $work/tmp;
  uwsgi_temp_path $work/tmp; scgi_temp_path $work/tmp;
  server { listen 127.0.0.1:$port; root $work/www; }
}
CONF
"$nginx" -e "$work/error.log" -p "$work" -c "$work/nginx.conf" &
ngpid=$!
url="http://127.0.0.1:$port/big.bin"
for _ in $(seq 100); do curl -sf -o /dev/null -r 0-0 "$url" && break; sleep 0.1; done

curl -sf -o /dev/null -r 0-0 "$url" || { echo "nginx did not start:"; cat "$work/error.log"; exit 1; }
LARKMOOR_BENCH_DOWNLOAD_URL=$url python3 - "$here" "$dir" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[1])
import figures
d = sys.argv[2]
print(f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
md5 = figures.gbench(f"{d}/bench_md5file")
dl = figures.gbench(f"{d}/bench_download", repetitions=9)
up = figures.gbench(f"{d}/bench_update_files", repetitions=5)
def rate(label, a, b, target):
    r = a["bytes_per_second"] / b["bytes_per_second"]
    print(f"{label}: {a['bytes_per_second']/2**20:.0f} MiB/s vs {b['bytes_per_second']/2**20:.0f} MiB/s")
    figures.figure(label, r, "x", ">=", target)
rate("md5file_vs_md5sum", md5["BM_md5file"], md5["BM_md5sum"], 0.9)
rate("download_digest_vs_curl", dl["BM_LauncherHttpClient"], dl["BM_CurlCommandLine"], 1.0)
small = up["BM_UpdateSmallFiles"]
print(f"update of {small['files']:.0f} small files: {small['frames']:.0f} frames at 60 fps")
figures.figure("update_500_small_files_frames", small["frames"], "frames", "<=", 60)
ours, curl = up["BM_UpdateLargeFiles"], up["BM_CurlParallelLargeFiles"]
print(f"update of 50 files of 4 MiB: {ours['real_time']:.0f} ms; curl --parallel: {curl['real_time']:.0f} ms")
figures.figure("update_50_large_files_vs_curl_parallel", ours["real_time"] / curl["real_time"], "x", "<=", 1.1)
print(f"load average {os.getloadavg()[0]:.1f}")
PY
