#!/usr/bin/env python3
"""Runs bench_net_des and prints our DES throughput as a fraction of OpenSSL's (goal: >= 0.7)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import figures

exe = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/bench_net_des"
rate = {name: b["bytes_per_second"] for name, b in figures.gbench(exe).items()}
for ours, theirs, label in (("BM_DesEncode", "BM_OpenSslDesEcbEncrypt", "des_encode_vs_openssl"),
                            ("BM_DesDecode", "BM_OpenSslDesEcbDecrypt", "des_decode_vs_openssl")):
    print(f"{ours}: {rate[ours]/2**20:.1f} MiB/s, OpenSSL {rate[theirs]/2**20:.1f} MiB/s")
    figures.figure(label, rate[ours] / rate[theirs], "x", ">=", 0.7)
