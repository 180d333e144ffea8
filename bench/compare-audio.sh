#!/usr/bin/env bash
# Audio manager limits, all on OpenAL Soft's null output:
#  - PlaySound of a sound whose instance is there already (by name: it plays that instance again)
#    costs at most 1.0 times LÖVE 11.4's ways to play one static source of a clip (a 0.1 s 44.1 kHz
#    mono tone) again, stop()+play() and seek(0)+play(), the same replay; and PlaySound of a loaded
#    bank on the listener object (which also picks one of the bank's two clips, never the last one
#    again, so the source changes its buffer) at most 1.0 times LÖVE's clone():play(), which makes a
#    new voice; all are printed;
#  - a frame with 32 moving positional sounds takes at most 3 % of one core at 60 frames a second
#    (main-thread CPU time: the host's part, without OpenAL's mixer thread);
#  - PlayMusic of a 3-minute Ogg Vorbis bank played for the first time returns within 2 ms.
# The host's PlaySound and LÖVE's three run in turn, five rounds, and the ratios are of medians.
# Usage: bench/compare-audio.sh path/to/larkmoor
set -euo pipefail
cli=${1:-build/release/larkmoor}
bin="$(dirname "$cli")/bench/bench_audio_manager"
export ALSOFT_DRIVERS=null
json=$("$bin" --benchmark_repetitions=5 --benchmark_format=json \
       --benchmark_filter='FrameWith32MovingSounds|PlayMusicThreeMinuteOggFirstTime' 2>/dev/null)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rounds=""
if command -v love >/dev/null; then
  python3 - "$work/tap.wav" <<'PY'
import math, struct, sys, wave
w = wave.open(sys.argv[1], "wb"); w.setnchannels(1); w.setsampwidth(2); w.setframerate(44100)
w.writeframes(b"".join(struct.pack("<h", int(0.5 * 32767 * math.sin(2 * math.pi * 440 * i / 44100))) for i in range(4410)))
w.close()
PY
  cat >"$work/conf.lua" <<'LUA'
function love.conf(t)
  t.window = false
  for _, m in ipairs({"graphics", "window", "joystick", "keyboard", "mouse", "touch", "video", "physics", "image", "font"}) do
    t.modules[m] = false
  end
end
LUA
  # Nanoseconds per play of each way, each timed for a second: clone():play(), stop()+play(),
  # seek(0)+play(). Clones are played in batches below LÖVE's source limit and released between
  # batches, outside the timing.
  cat >"$work/main.lua" <<'LUA'
local now = love.timer.getTime
function love.load()
  local src = love.audio.newSource("tap.wav", "static")
  local function clonePlay()
    local n, batch, total, stop = 0, 50, 0, now() + 1
    while now() < stop do
      local c = {}
      local t0 = now()
      for i = 1, batch do
        local s = src:clone()
        s:play()
        c[i] = s
      end
      total = total + (now() - t0)
      n = n + batch
      for i = 1, batch do c[i]:stop(); c[i]:release() end
    end
    return total / n
  end
  local function replay(again)
    src:play()
    local n, t0, stop = 0, now(), now() + 1
    while now() < stop do
      for _ = 1, 100 do again() end
      n = n + 100
    end
    local per = (now() - t0) / n
    src:stop()
    return per
  end
  local c = clonePlay()
  local s = replay(function() src:stop(); src:play() end)
  local k = replay(function() src:seek(0); src:play() end)
  print(string.format("%.1f %.1f %.1f", c * 1e9, s * 1e9, k * 1e9))
  love.event.quit()
end
LUA
  for _ in 1 2 3 4 5; do
    ours=$("$bin" --benchmark_filter='PlaySoundOnListener$|PlaySoundByNameReplay$' --benchmark_format=json \
             2>/dev/null | python3 -c 'import json, sys; print(*(b["real_time"] for b in json.load(sys.stdin)["benchmarks"]))')
    theirs=$(cd "$work" && love . 2>/dev/null | tail -1)
    rounds="$rounds$ours $theirs;"
  done
else
  rounds=$("$bin" --benchmark_filter='PlaySoundOnListener$|PlaySoundByNameReplay$' --benchmark_format=json \
           2>/dev/null | python3 -c 'import json, sys; print(*(b["real_time"] for b in json.load(sys.stdin)["benchmarks"]))')
fi

BENCH_DIR=$(cd "$(dirname "$0")" && pwd) python3 - "$json" "$rounds" <<'PY'
import json, os, statistics, sys
sys.path.insert(0, os.environ["BENCH_DIR"])
import figures
runs = json.loads(sys.argv[1])["benchmarks"]
def median(name, key="real_time"):
    return next(b[key] for b in runs if b.get("run_name") == name and b.get("aggregate_name") == "median")
rows = [[float(v) for v in r.split()] for r in sys.argv[2].split(";") if r.strip()]
bank = statistics.median(r[0] for r in rows)
replay = statistics.median(r[1] for r in rows)
if rows and len(rows[0]) == 5:
    print(f"load average {os.getloadavg()[0]:.1f}; medians of {len(rows)} rounds, host and LÖVE in turn")
    print(f"PlaySound of the instance there already: {replay:.0f} ns; of a bank on the listener: {bank:.0f} ns")
    for i, (way, name, ours) in enumerate((("clone():play()", "clone_play", bank), ("stop()+play()", "stop_play", replay),
                                          ("seek(0)+play()", "seek_play", replay)), start=2):
        love = statistics.median(r[i] for r in rows)
        print(f"  LÖVE {way}: {love:.0f} ns, ratio {ours / love:.2f}")
        figures.figure(f"play_sound_vs_love_{name}", ours / love, "x", "<=", 1.0)
else:
    print(f"PlaySound of the instance there already {replay:.0f} ns, of a bank on the listener {bank:.0f} ns; "
          "LÖVE is not installed (apt-get install love), no comparison")
frame_ns = median("BM_FrameWith32MovingSounds", "cpu_time")
share = frame_ns * 1e-9 * 60 * 100
print(f"frame with 32 moving sounds {frame_ns / 1000:.1f} us of main-thread CPU at 60 fps")
figures.figure("frame_32_moving_sounds_core_percent", share, "%", "<=", 3)
music = median("BM_PlayMusicThreeMinuteOggFirstTime/iterations:20")
figures.figure("first_play_music_3min_ogg_ms", music, "ms", "<=", 2)
PY
