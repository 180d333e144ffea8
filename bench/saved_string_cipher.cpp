// EncryptString plus DecryptString of a 200-byte text against a hand-written OpenSSL EVP round trip
// with the same key derivation (MD5 of the key, two-key triple DES in ECB mode); compare-cipher.sh
// checks the ratio (limit 1.3).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>

#include "util/DataBaseManager.h"

namespace {

const std::string kText(200, 'f');
const std::string kKey = "player-42-save-key";

void BM_EncryptDecryptString(benchmark::State& state) {
    for (auto _ : state) {
        std::string enc = DataBaseManager::EncryptString(kText, kKey);
        std::string dec = DataBaseManager::DecryptString(enc, kKey);
        benchmark::DoNotOptimize(dec.data());
    }
}

// One direction: MD5 key, a fresh context, update and final, context freed.
int Evp(const std::string& key, const unsigned char* in, int n, unsigned char* out, bool encrypt) {
    unsigned char k[16];
    unsigned int klen = 0;
    EVP_Digest(key.data(), key.size(), k, &klen, EVP_md5(), nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_des_ede_ecb(), nullptr, k, nullptr, encrypt ? 1 : 0);
    int len = 0, tail = 0;
    EVP_CipherUpdate(ctx, out, &len, in, n);
    EVP_CipherFinal_ex(ctx, out + len, &tail);
    EVP_CIPHER_CTX_free(ctx);
    return len + tail;
}

void BM_EvpRoundTrip(benchmark::State& state) {
    unsigned char enc[256], dec[256];
    for (auto _ : state) {
        int n = Evp(kKey, reinterpret_cast<const unsigned char*>(kText.data()), int(kText.size()), enc, true);
        int m = Evp(kKey, enc, n, dec, false);
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(dec);
    }
}

}  // namespace

BENCHMARK(BM_EncryptDecryptString);
BENCHMARK(BM_EvpRoundTrip);
