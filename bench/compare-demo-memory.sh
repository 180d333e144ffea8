#!/usr/bin/env bash
# Peak memory of the demo: `larkmoor run --headless` on the packed demo against LÖVE doing the same
# work without a window (the demo's textures decoded into memory, a Lua update hook, as many frames).
# Prints FIGURE demo_peak_rss_vs_love (goal at most 1.0 times LÖVE's). Needs the `love` package.
# Usage: bench/compare-demo-memory.sh path/to/larkmoor
set -euo pipefail
cli=$(realpath "${1:-build/release/larkmoor}")
here=$(cd "$(dirname "$0")" && pwd)
demo="$here/../examples/demo"
command -v love >/dev/null || { echo "love is not installed (apt-get install love)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cli" pack --scripts "$demo/scripts" --res "$demo/res" --out "$work/demo" >/dev/null
frames=300

# The LÖVE side: no window, graphics or audio modules (the host runs headless and silent too).
mkdir -p "$work/love"
cp "$demo"/res/Texture/*.png "$work/love/"
cat >"$work/love/conf.lua" <<'LUA'
function love.conf(t)
    t.window = false
    t.modules.window, t.modules.graphics, t.modules.audio, t.modules.sound = false, false, false, false
    t.modules.joystick, t.modules.physics, t.modules.touch, t.modules.video = false, false, false, false
end
LUA
cat >"$work/love/main.lua" <<LUA
local frames, images = 0, {}
function love.load()
    for _, f in ipairs(love.filesystem.getDirectoryItems("")) do
        if f:match("%.png$") then images[#images + 1] = love.image.newImageData(f) end
    end
end
function love.update()
    frames = frames + 1
    if frames == $frames then love.event.quit() end
end
LUA

python3 - "$cli" "$work" "$frames" <<'PY'
import os, statistics, subprocess, sys
cli, work, frames = sys.argv[1], sys.argv[2], sys.argv[3]
# Silent like the LÖVE side, whose audio modules are off: no output device is opened.
larkmoor = [cli, "run", "--headless", "--audio", "off", "--frames", frames, "--packaged", f"{work}/demo",
            "--data", f"{work}/data", "--app-data", f"{work}/app"]
love = ["love", f"{work}/love"]
env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")

def peak_kib(cmd):
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(p.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{cmd[0]} failed ({status})")
    return usage.ru_maxrss

# A B A B ...: both sides see the same state of the machine.
ours, theirs = [], []
for _ in range(7):
    ours.append(peak_kib(larkmoor))
    theirs.append(peak_kib(love))
a, b = statistics.median(ours), statistics.median(theirs)
print(f"demo peak RSS: larkmoor {a / 1024:.1f} MiB, LÖVE {b / 1024:.1f} MiB (medians of {len(ours)} runs each)")
print(f"FIGURE demo_peak_rss_vs_love {a / b:.4g} x goal <= 1", flush=True)
PY
