// DeriveScrypt with the window's defaults beside a bare EVP_PBE_scrypt on the same inputs: the
// derivation should add nothing measurable to OpenSSL's own work. On a busy machine run it with
// --benchmark_enable_random_interleaving=true so both see the same load.

#include <benchmark/benchmark.h>

#include <cstring>

#include <openssl/evp.h>

#include "buffer/AutoBuff.h"
#include "crypto/ciphers/SymCryptoCtx.h"

namespace {

// The window's defaults: exponent 14, r 8, p 1, the 512 MiB limit, the default pass phrase, an
// 8-byte salt as the Rand button draws it, and an AES-256 key.
constexpr int32_t kN = 1 << 14;
constexpr int32_t kR = 8;
constexpr int32_t kP = 1;
constexpr int32_t kMaxMemory = 0x20000000;
constexpr char kPassPhrase[] = "Wow, a demo pass phrase for trials!";
constexpr uint8_t kSalt[8] = {0x3A, 0x91, 0x5C, 0x07, 0xE2, 0x44, 0xB8, 0x1F};

void BM_DeriveScrypt(benchmark::State& state)
{
    Veltra::SymCryptoCtx ctx;
    if (!ctx.SelectCipher(EVP_aes_256_cbc())) {
        state.SkipWithError("cipher not selectable");
        return;
    }
    AutoBuff pass;
    AutoBuff salt;
    if (!pass.AssignText(kPassPhrase) || !salt.Assign(kSalt, sizeof kSalt)) {
        state.SkipWithError("no memory");
        return;
    }
    for (auto _ : state) {
        const bool derived = ctx.DeriveScrypt(pass, salt, kN, kR, kP, kMaxMemory);
        benchmark::DoNotOptimize(derived);
        benchmark::DoNotOptimize(ctx.KeyBytes());
        if (!derived)
            state.SkipWithError("scrypt failed");
    }
}

void BM_BareScrypt(benchmark::State& state)
{
    uint8_t key[32];
    for (auto _ : state) {
        const int result = EVP_PBE_scrypt(kPassPhrase, std::strlen(kPassPhrase), kSalt, sizeof kSalt, kN, kR,
                                          kP, kMaxMemory, key, sizeof key);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(key);
        if (result <= 0)
            state.SkipWithError("scrypt failed");
    }
}

BENCHMARK(BM_BareScrypt)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DeriveScrypt)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
