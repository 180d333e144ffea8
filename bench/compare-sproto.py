#!/usr/bin/env python3
"""Runs bench_sproto_codec and prints sproto encode+pack against cjson.encode and unpack+decode against
cjson.decode of the same table in the same Lua state (target: both at least 2 times faster)."""
import json, os, subprocess, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import figures

exe = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/bench_sproto_codec"
out = subprocess.run([exe, "--benchmark_format=json", "--benchmark_repetitions=5",
                      "--benchmark_report_aggregates_only=true"], check=True, capture_output=True, text=True).stdout
rate = {}
for b in json.loads(out)["benchmarks"]:
    if b.get("aggregate_name") == "median":
        rate[b["run_name"]] = b["items_per_second"]
for ours, theirs, name in (("BM_SprotoEncodePack", "BM_CjsonEncode", "sproto_encode_pack_vs_cjson"),
                           ("BM_SprotoUnpackDecode", "BM_CjsonDecode", "sproto_unpack_decode_vs_cjson")):
    print(f"{ours}: {rate[ours]/1e3:.1f}k messages/s, {theirs} {rate[theirs]/1e3:.1f}k/s")
    figures.figure(name, rate[ours] / rate[theirs], "x", ">=", 2)
