// Generate in the real window, which runs the derivation in varnel-cli's process, beside the same
// derivation run in this process by the engine (the reference): the difference is what starting
// the process, handing the request over and reading the answer back add to one Generate.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "BenchWindow.h"
#include "buffer/AutoBuff.h"
#include "crypto/kdf/KeyGeneration.h"
#include "crypto/ciphers/SymCryptoCtx.h"

using namespace MainIds;

namespace {

// PBKDF2 with 1000 iterations: a derivation short enough that the process's cost shows.
constexpr Veltra::KeyMethod kMethod = Veltra::KeyMethod::Pbkdf2;
constexpr Veltra::Cell kCell{Veltra::CipherId::ChaCha20, Veltra::ModeId::Poly1305};

BenchWindow& TheWindow()
{
    static BenchWindow window;
    static const bool prepared = [] {
        platform::ComboSetCurSel(window.Item(kAlgorithm), Veltra::Index(kMethod));
        platform::SendDialogMessage(window.Dialog(), platform::kWmCommand,
                                    platform::MakeWParam(kAlgorithm, platform::kCbnSelChange),
                                    reinterpret_cast<platform::LParam>(window.Item(kAlgorithm)));
        return true;
    }();
    static_cast<void>(prepared);
    return window;
}

void GenerateCommand(benchmark::State& state)
{
    BenchWindow& window = TheWindow();
    for (auto _ : state) {
        platform::SendDialogMessage(window.Dialog(), platform::kWmCommand,
                                    platform::MakeWParam(kGenerate, platform::kBnClicked),
                                    reinterpret_cast<platform::LParam>(window.Item(kGenerate)));
    }
    if (platform::GetWindowTextLength(window.Item(kKey)) != 64)
        state.SkipWithError("Generate made no key");
}

void GenerateBare(benchmark::State& state)
{
    Veltra::SymCryptoCtx ctx;
    Veltra::KeyGenParams params;
    params.method = kMethod;
    AutoBuff pass;
    AutoBuff salt;
    const uint8_t saltBytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    if (!ctx.SelectCipher(kCell) || !pass.AssignText("Wow, a demo pass phrase for trials!") ||
        !salt.Assign(saltBytes, sizeof(saltBytes)))
        std::abort();
    for (auto _ : state) {
        if (Veltra::GenerateKey(ctx, params, pass, salt, true) != Veltra::KeyGenStatus::Ok)
            state.SkipWithError("the derivation failed");
    }
}

} // namespace

// Wall time: the derivation's own process does the work the window waits for.
BENCHMARK(GenerateCommand)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(GenerateBare)->Unit(benchmark::kMicrosecond)->UseRealTime();
