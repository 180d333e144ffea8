#!/usr/bin/env bash
# EncryptString plus DecryptString of 200 bytes may cost at most 1.3 times a hand-written OpenSSL EVP
# round trip with the same key derivation.
# Usage: bench/compare-cipher.sh path/to/larkmoor
set -euo pipefail
cli=${1:-build/release/larkmoor}
bin="$(dirname "$cli")/bench/bench_saved_string_cipher"
json=$("$bin" --benchmark_repetitions=5 --benchmark_format=json 2>/dev/null)
python3 - "$json" <<'PY'
import json, sys
runs = json.loads(sys.argv[1])["benchmarks"]
def median(name):
    return next(b["real_time"] for b in runs if b.get("run_name") == name and b.get("aggregate_name") == "median")
ours = median("BM_EncryptDecryptString")
evp = median("BM_EvpRoundTrip")
ratio = ours / evp
print(f"EncryptString+DecryptString {ours:.0f} ns, EVP round trip {evp:.0f} ns, ratio {ratio:.2f} (limit 1.30)")
sys.exit(0 if ratio <= 1.3 else 1)
PY
