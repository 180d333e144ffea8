#!/usr/bin/env bash
# EncryptString plus DecryptString of 200 bytes may cost at most 1.3 times a hand-written OpenSSL EVP
# round trip with the same key derivation. Prints FIGURE cipher_roundtrip_vs_evp.
# Usage: bench/compare-cipher.sh path/to/larkmoor
set -euo pipefail
cli=${1:-build/release/larkmoor}
here=$(cd "$(dirname "$0")" && pwd)
bin="$(dirname "$cli")/bench/bench_saved_string_cipher"
python3 - "$here" "$bin" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import figures
runs = figures.gbench(sys.argv[2], repetitions=5)
ours = runs["BM_EncryptDecryptString"]["real_time"]
evp = runs["BM_EvpRoundTrip"]["real_time"]
print(f"EncryptString+DecryptString {ours:.0f} ns, EVP round trip {evp:.0f} ns (medians of 5, interleaved)")
figures.figure("cipher_roundtrip_vs_evp", ours / evp, "x", "<=", 1.3)
PY
