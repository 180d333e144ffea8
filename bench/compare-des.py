#!/usr/bin/env python3
"""Runs bench_net_des and prints our DES throughput as a fraction of OpenSSL's (target: >= 0.7)."""
import json, subprocess, sys

exe = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/bench_net_des"
out = subprocess.run([exe, "--benchmark_format=json", "--benchmark_repetitions=5",
                      "--benchmark_report_aggregates_only=true"], check=True, capture_output=True, text=True).stdout
rate = {}
for b in json.loads(out)["benchmarks"]:
    if b.get("aggregate_name") == "median":
        rate[b["run_name"]] = b["bytes_per_second"]
ok = True
for ours, theirs in (("BM_DesEncode", "BM_OpenSslDesEcbEncrypt"), ("BM_DesDecode", "BM_OpenSslDesEcbDecrypt")):
    ratio = rate[ours] / rate[theirs]
    ok &= ratio >= 0.7
    print(f"{ours}: {rate[ours]/2**20:.1f} MiB/s, OpenSSL {rate[theirs]/2**20:.1f} MiB/s, ratio {ratio:.2f}")
sys.exit(0 if ok else 1)
