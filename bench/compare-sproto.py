#!/usr/bin/env python3
"""Runs bench_sproto_codec and prints sproto encode+pack against cjson.encode and unpack+decode against
cjson.decode of the same table in the same Lua state (target: both at least 2 times faster)."""
import json, subprocess, sys

exe = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/bench_sproto_codec"
out = subprocess.run([exe, "--benchmark_format=json", "--benchmark_repetitions=5",
                      "--benchmark_report_aggregates_only=true"], check=True, capture_output=True, text=True).stdout
rate = {}
for b in json.loads(out)["benchmarks"]:
    if b.get("aggregate_name") == "median":
        rate[b["run_name"]] = b["items_per_second"]
ok = True
for ours, theirs in (("BM_SprotoEncodePack", "BM_CjsonEncode"), ("BM_SprotoUnpackDecode", "BM_CjsonDecode")):
    ratio = rate[ours] / rate[theirs]
    ok &= ratio >= 2.0
    print(f"{ours}: {rate[ours]/1e3:.1f}k messages/s, {theirs} {rate[theirs]/1e3:.1f}k/s, {ratio:.2f}x")
sys.exit(0 if ok else 1)
