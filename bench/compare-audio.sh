#!/usr/bin/env bash
# Audio manager limits, all on OpenAL Soft's null output:
#  - PlaySound of a loaded bank on the listener object costs at most 1.0 times LÖVE 11.4's
#    source:clone():play() of a static source of the same clip (a 0.1 s 44.1 kHz mono tone);
#  - a frame with 32 moving positional sounds takes at most 3 % of one core at 60 frames a second
#    (main-thread CPU time: the host's part, without OpenAL's mixer thread);
#  - PlayMusic of a 3-minute Ogg Vorbis bank played for the first time returns within 2 ms.
# Usage: bench/compare-audio.sh path/to/larkmoor
set -euo pipefail
cli=${1:-build/release/larkmoor}
bin="$(dirname "$cli")/bench/bench_audio_manager"
export ALSOFT_DRIVERS=null
json=$("$bin" --benchmark_repetitions=5 --benchmark_format=json \
       --benchmark_filter='PlaySoundOnListener|FrameWith32MovingSounds|PlayMusicThreeMinuteOggFirstTime' 2>/dev/null)

love_ns=""
if command -v love >/dev/null; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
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
  # Clones are played in batches below LÖVE's source limit and released between batches, outside the timing.
  cat >"$work/main.lua" <<'LUA'
function love.load()
  local src = love.audio.newSource("tap.wav", "static")
  local n, batch, total = 0, 50, 0
  local stop = love.timer.getTime() + 3
  while love.timer.getTime() < stop do
    local c = {}
    local t0 = love.timer.getTime()
    for i = 1, batch do
      local s = src:clone()
      s:play()
      c[i] = s
    end
    total = total + (love.timer.getTime() - t0)
    n = n + batch
    for i = 1, batch do c[i]:stop(); c[i]:release() end
  end
  print(string.format("%.1f", total / n * 1e9))
  love.event.quit()
end
LUA
  love_ns=$(cd "$work" && love . 2>/dev/null | tail -1)
fi

BENCH_DIR=$(cd "$(dirname "$0")" && pwd) python3 - "$json" "$love_ns" <<'PY'
import json, os, sys
sys.path.insert(0, os.environ["BENCH_DIR"])
import figures
runs = json.loads(sys.argv[1])["benchmarks"]
def median(name, key="real_time"):
    return next(b[key] for b in runs if b.get("run_name") == name and b.get("aggregate_name") == "median")
play = median("BM_PlaySoundOnListener")
if sys.argv[2]:
    love = float(sys.argv[2])
    ratio = play / love
    print(f"PlaySound on the listener {play:.0f} ns, LÖVE clone():play() {love:.0f} ns")
    figures.figure("play_sound_vs_love_clone_play", ratio, "x", "<=", 1.0)
else:
    print(f"PlaySound on the listener {play:.0f} ns; LÖVE is not installed (apt-get install love), no comparison")
frame_ns = median("BM_FrameWith32MovingSounds", "cpu_time")
share = frame_ns * 1e-9 * 60 * 100
print(f"frame with 32 moving sounds {frame_ns / 1000:.1f} us of main-thread CPU at 60 fps")
figures.figure("frame_32_moving_sounds_core_percent", share, "%", "<=", 3)
music = median("BM_PlayMusicThreeMinuteOggFirstTime/iterations:20")
figures.figure("first_play_music_3min_ogg_ms", music, "ms", "<=", 2)
PY
