#!/usr/bin/env bash
# Peak memory of the demo: `larkmoor run --headless` on the packed demo against LÖVE doing the same
# work without a window: the demo's textures decoded into memory, the texts of the demo's UI
# rasterised at their sizes in the font the host draws them with, a Lua update hook, as many frames.
# Prints FIGURE demo_peak_rss_vs_love (goal at most 1.0 times LÖVE's), and for people the same
# comparison with LÖVE drawing no texts (so the font's share of either side shows).
# Needs the `love` package.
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
# The face the host opens for the game's default font (Noto Sans CJK, Black when installed). LÖVE
# opens fonts from memory only: one copy of the file, shared by every size.
font=/usr/share/fonts/opentype/noto/NotoSansCJK-Black.ttc
[ -f "$font" ] || font=/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc
cp "$font" "$work/love/font.ttc"
# Every text of the demo's UI packages with its size (a component's title at its label's 30).
python3 - "$demo/res/UI" >"$work/love/texts.lua" <<'PY'
import glob, json, sys
pairs = set()
def walk(o):
    if isinstance(o, dict):
        for k in ("text", "prompt", "title"):
            if isinstance(o.get(k), str) and o[k]:
                pairs.add((o[k], o.get("fontSize", 30)))
        for v in o.values():
            walk(v)
    elif isinstance(o, list):
        for v in o:
            walk(v)
for f in sorted(glob.glob(sys.argv[1] + "/*/*.json")):
    walk(json.load(open(f, encoding="utf-8")))
print("return {")
for text, size in sorted(pairs):
    print("  {%s, %d}," % (json.dumps(text, ensure_ascii=False), size))
print("}")
PY
cat >"$work/love/conf.lua" <<'LUA'
function love.conf(t)
    t.window = false
    t.modules.window, t.modules.graphics, t.modules.audio, t.modules.sound = false, false, false, false
    t.modules.joystick, t.modules.physics, t.modules.touch, t.modules.video = false, false, false, false
end
LUA
cat >"$work/love/main.lua" <<LUA
local utf8 = require("utf8")
local frames, images, glyphs = 0, {}, {}
function love.load()
    for _, f in ipairs(love.filesystem.getDirectoryItems("")) do
        if f:match("%.png$") then images[#images + 1] = love.image.newImageData(f) end
    end
    if os.getenv("DEMO_NO_TEXT") then return end
    local font = love.filesystem.newFileData("font.ttc")
    local rasterizers = {}
    for _, t in ipairs(require("texts")) do
        local r = rasterizers[t[2]] or love.font.newRasterizer(font, t[2])
        rasterizers[t[2]] = r
        for _, cp in utf8.codes(t[1]) do glyphs[#glyphs + 1] = r:getGlyphData(cp) end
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

def peak_kib(cmd, **extra):
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=dict(env, **extra))
    _, status, usage = os.wait4(p.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{cmd[0]} failed ({status})")
    return usage.ru_maxrss

# A B A B ...: both sides see the same state of the machine.
ours, theirs, bare = [], [], []
for _ in range(7):
    ours.append(peak_kib(larkmoor))
    theirs.append(peak_kib(love))
    bare.append(peak_kib(love, DEMO_NO_TEXT="1"))
a, b, c = statistics.median(ours), statistics.median(theirs), statistics.median(bare)
print(f"demo peak RSS: larkmoor {a / 1024:.1f} MiB, LÖVE {b / 1024:.1f} MiB with the demo's texts, "
      f"{c / 1024:.1f} MiB without them ({a / c:.3g} x) (medians of {len(ours)} runs each)")
print(f"FIGURE demo_peak_rss_vs_love {a / b:.4g} x goal <= 1", flush=True)
PY
