#!/usr/bin/env python3
"""Runs bench_sproto_codec and prints sproto encode+pack against cjson.encode and unpack+decode against
cjson.decode of the same table in the same Lua state (target: both at least 2 times faster). The two
sides' repetitions run interleaved in random order (figures.gbench); ratios are of medians."""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import figures

exe = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/bench_sproto_codec"
print(f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
runs = figures.gbench(exe, repetitions=9, extra=["--benchmark_filter=BM_SprotoEncodePack|BM_CjsonEncode|"
                                                  "BM_SprotoUnpackDecode|BM_CjsonDecode"])
rate = {name: b["items_per_second"] for name, b in runs.items()}
for ours, theirs, name in (("BM_SprotoEncodePack", "BM_CjsonEncode", "sproto_encode_pack_vs_cjson"),
                           ("BM_SprotoUnpackDecode", "BM_CjsonDecode", "sproto_unpack_decode_vs_cjson")):
    print(f"{ours}: {rate[ours]/1e3:.1f}k messages/s, {theirs} {rate[theirs]/1e3:.1f}k/s")
    figures.figure(name, rate[ours] / rate[theirs], "x", ">=", 2)
