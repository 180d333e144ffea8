#!/usr/bin/env bash
# The host as a whole process: the cost per frame of a headless run of an empty main module over
# 1,000,000 frames, and the wall time of a one-frame run that boots 30 script bundles.
set -euo pipefail
cli=$(realpath "${1:-build/release/larkmoor}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now_ns() { date +%s%N; }

mkdir -p "$work/empty"
printf 'function GetContainer() end\nfunction Main() end\n' >"$work/empty/main.lua"
"$cli" pack --scripts "$work/empty" --out "$work/empty-out" >/dev/null

frames=1000000
t0=$(now_ns)
"$cli" run --headless --frames $frames --packaged "$work/empty-out" --data "$work/data1" --app-data "$work/app" >/dev/null
t1=$(now_ns)
# The same process with 1 frame, to take start-up and shut-down out of the per-frame figure.
"$cli" run --headless --frames 1 --packaged "$work/empty-out" --data "$work/data1" --app-data "$work/app" >/dev/null
t2=$(now_ns)
per_frame=$(( ( (t1 - t0) - (t2 - t1) ) / frames ))
echo "headless empty main module: $(( (t1 - t0) / 1000000 )) ms for $frames frames, ${per_frame} ns per frame (budget 1000 ns)"

mkdir -p "$work/thirty/mods"
printf 'function GetContainer() end\nfunction Main()\n' >"$work/thirty/main.lua"
for i in $(seq 1 29); do
  printf 'local M = {}\nfunction M.value() return %d end\nreturn M\n' "$i" >"$work/thirty/mods/m$i.lua"
  printf '  require("mods/m%d")\n' "$i" >>"$work/thirty/main.lua"
done
printf 'end\n' >>"$work/thirty/main.lua"
"$cli" pack --scripts "$work/thirty" --out "$work/thirty-out" >/dev/null
runs=20
best=999999999999
total=0
for _ in $(seq $runs); do
  s=$(now_ns)
  "$cli" run --headless --frames 1 --packaged "$work/thirty-out" --data "$work/data2" --app-data "$work/app" >/dev/null
  e=$(now_ns)
  d=$((e - s)); total=$((total + d)); [ $d -lt $best ] && best=$d
done
echo "one-frame run booting 30 script bundles: mean $(( total / runs / 1000 )) us, best $(( best / 1000 )) us over $runs runs (budget 20000 us)"
