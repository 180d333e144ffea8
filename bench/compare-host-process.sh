#!/usr/bin/env bash
# The host as a whole process:
#   - the cost per frame of a headless run of an empty main module (1,000,000 frames less 1 frame),
#   - the wall time of a one-frame run that boots 30 script bundles, alone and against LÖVE booting
#     the same 30 modules for one frame with the modules a headless host loads (event, timer,
#     filesystem; `apt-get install love`),
#   - `larkmoor --help`, the floor every command pays (loading the executable and its libraries).
# Usage: bench/compare-host-process.sh path/to/larkmoor
set -euo pipefail
cli=$(realpath "${1:-build/release/larkmoor}")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/empty"
printf 'function GetContainer() end\nfunction Main() end\n' >"$work/empty/main.lua"
"$cli" pack --scripts "$work/empty" --out "$work/empty-out" >/dev/null

# The same 30 modules for both: a main module requiring 29 others.
mkdir -p "$work/thirty/mods" "$work/love/mods"
printf 'function GetContainer() end\nfunction Main()\n' >"$work/thirty/main.lua"
printf 'function love.load()\n' >"$work/love/main.lua"
for i in $(seq 1 29); do
  printf 'local M = {}\nfunction M.value() return %d end\nreturn M\n' "$i" >"$work/thirty/mods/m$i.lua"
  cp "$work/thirty/mods/m$i.lua" "$work/love/mods/m$i.lua"
  printf '  require("mods/m%d")\n' "$i" | tee -a "$work/thirty/main.lua" >>"$work/love/main.lua"
done
printf 'end\n' >>"$work/thirty/main.lua"
printf 'end\nfunction love.update() love.event.quit() end\n' >>"$work/love/main.lua"
# As a headless host loads: event, timer and filesystem (always there), nothing else.
cat >"$work/love/conf.lua" <<'LUA'
function love.conf(t)
  t.window = false
  for _, m in ipairs({"audio", "data", "font", "graphics", "image", "joystick", "keyboard", "math", "mouse",
                      "physics", "sound", "system", "thread", "touch", "video", "window"}) do
    t.modules[m] = false
  end
end
LUA
"$cli" pack --scripts "$work/thirty" --out "$work/thirty-out" >/dev/null

python3 - "$here" "$cli" "$work" <<'PY'
import os, shutil, statistics, sys
sys.path.insert(0, sys.argv[1])
import figures
cli, work = sys.argv[2], sys.argv[3]
run = [cli, "run", "--headless", "--app-data", f"{work}/app"]

frames = 1_000_000
long_, short_, _ = figures.interleave(run + ["--frames", str(frames), "--packaged", f"{work}/empty-out", "--data", f"{work}/d1"],
                                      run + ["--frames", "1", "--packaged", f"{work}/empty-out", "--data", f"{work}/d1"], runs=3)
per_frame = (statistics.median(long_) - statistics.median(short_)) / frames * 1e9
print(f"headless empty main module: {statistics.median(long_)*1e3:.0f} ms for {frames} frames")
figures.figure("frame_cost_empty_main_ns", per_frame, "ns", "<=", 1000)

boot = run + ["--frames", "1", "--packaged", f"{work}/thirty-out", "--data", f"{work}/d2"]
love = shutil.which("love")
if love:
    print(f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    ours, theirs, ratio = figures.interleave(boot, [love, f"{work}/love"], runs=20)
    print(f"one-frame boot of 30 script bundles: {statistics.median(ours)*1e6:.0f} us; "
          f"LÖVE, same modules: {statistics.median(theirs)*1e6:.0f} us (medians of 20, interleaved)")
    figures.figure("boot_30_bundles_us", statistics.median(ours) * 1e6, "us", "<=", 20000)
    figures.figure("boot_30_bundles_vs_love", ratio, "x", "<=", 0.5)
    helps, _, _ = figures.interleave([cli, "--help"], [cli, "--help"], runs=10)
    print(f"larkmoor --help: {statistics.median(helps)*1e6:.0f} us")
else:
    print("love is not installed (apt-get install love): no boot comparison")
    sys.exit(1)
PY
