// DesEncode and DesDecode on 1 MiB against OpenSSL's single-DES ECB on the same data (run
// bench/compare_des.py on the JSON output for the ratios).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <random>

#include "net/Crypt.h"

namespace {

// Times the project's DES on 1 MiB of repeatable data and does the same with OpenSSL, so that each
// direction has a reference figure. Both sides use the same key and the same Data bytes, and both
// count kSize bytes per iteration. The size is a multiple of DES's 8-byte block, which lets the
// OpenSSL side run without padding.
constexpr size_t kSize = 1 << 20;

Net::Bytes Data() {
    Net::Bytes d(kSize);
    std::mt19937 rng(1);
    for (auto& b : d) b = uint8_t(rng());
    return d;
}
const uint8_t kKey[8] = {0x13, 0x34, 0x57, 0x79, 0x9b, 0xbc, 0xdf, 0xf1};

void BM_DesEncode(benchmark::State& state) {
    auto data = Data();
    // The 8 spare bytes leave room for one more block after the data.
    Net::Bytes out(kSize + 8);
    for (auto _ : state) {
        Net::Crypt::DesEncode(kKey, data.data(), data.size(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_DesDecode(benchmark::State& state) {
    auto data = Data();
    Net::Bytes enc(kSize + 8), out(kSize + 8);
    Net::Crypt::DesEncode(kKey, data.data(), data.size(), enc.data());
    for (auto _ : state) {
        // Decodes the whole encoded buffer, kSize + 8 bytes, although the throughput counts only
        // kSize.
        Net::Crypt::DesDecode(kKey, enc.data(), enc.size(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void OpenSsl(benchmark::State& state, bool encrypt) {
    // OpenSSL 3 keeps single DES in the legacy provider.
    static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    // Loading a provider explicitly stops OpenSSL from loading the default one by itself, so it
    // has to be named too. Both are static and load once for the two directions.
    static OSSL_PROVIDER* deflt = OSSL_PROVIDER_load(nullptr, "default");
    EVP_CIPHER* des = EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr);
    if (!legacy || !deflt || !des) {
        state.SkipWithError("OpenSSL legacy provider with DES-ECB not available");
        return;
    }
    auto data = Data();
    Net::Bytes out(kSize + 8);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int n = 0;
        // Set up again in each iteration, so the key schedule is part of the time. The padding
        // call must follow it, since it acts on an initialised context.
        EVP_CipherInit_ex(ctx, des, nullptr, kKey, nullptr, encrypt ? 1 : 0);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        // With padding off and whole blocks, this call writes all the output and no final call is
        // needed. It also lets the decrypt run take the plain random data as its input, as any 8
        // bytes form a valid block.
        EVP_CipherUpdate(ctx, out.data(), &n, data.data(), int(kSize));
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(des);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
void BM_OpenSslDesEcbEncrypt(benchmark::State& state) { OpenSsl(state, true); }
void BM_OpenSslDesEcbDecrypt(benchmark::State& state) { OpenSsl(state, false); }

}  // namespace

BENCHMARK(BM_DesEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSslDesEcbEncrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSslDesEcbDecrypt)->Unit(benchmark::kMillisecond);
