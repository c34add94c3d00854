// varnel-cli as the user runs it, a whole process from exec to exit, beside the openssl command
// doing the same work on the same file in the same iteration. The two run in turn, so a busy
// machine slows both alike; the benchmark's time is varnel-cli's, and its counters give
// openssl's time, the median of the pairs' ratios and both peak memories (from wait4).
//
//   Start60K_*     a 60 KB encryption, where start-up dominates
//   Stream256M_*   a 256 MiB file, where throughput and memory under streaming show
//
// The cipher runs write raw output to files, and the first iteration checks that both wrote the
// same bytes, so the two sides are known to do the same work.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ProcessRun.h"

namespace {

const char kKey256[] = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";
const char kKey128[] = "000102030405060708090A0B0C0D0E0F";
const char kIv[] = "F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF";

std::string ScratchPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/varnel-bench-" + name;
}

// The input files, removed when the program ends: the large one is not worth keeping around.
struct ScratchFiles {
    std::vector<std::string> paths;
    ~ScratchFiles()
    {
        for (const std::string& path : paths)
            std::remove(path.c_str());
    }
} g_scratch;

// A file of `size` bytes that is not all one value, made once per process.
std::string InputFile(size_t size)
{
    const std::string path = ScratchPath(std::to_string(getpid()) + "-input-" + std::to_string(size));
    for (const std::string& made : g_scratch.paths)
        if (made == path)
            return path;
    g_scratch.paths.push_back(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
    for (size_t left = size; left > 0;) {
        const size_t n = std::min(left, block.size());
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
    return path;
}

bool SameFile(const std::string& a, const std::string& b)
{
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    return fa && fb &&
           std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

struct Pair {
    std::vector<std::string> ours;
    std::vector<std::string> reference;
    std::string oursOut; // output files to compare; empty where the output is a printed line
    std::string referenceOut;
};

void RunPair(benchmark::State& state, const Pair& pair, size_t bytes)
{
    if (std::string(OPENSSL_COMMAND).find("NOTFOUND") != std::string::npos) {
        state.SkipWithError("the openssl command is not installed");
        return;
    }
    double referenceTotal = 0;
    std::vector<double> ratios;
    long oursPeak = 0, referencePeak = 0;
    bool compared = pair.oursOut.empty();
    for (auto _ : state) {
        const ProcessRun reference = RunProcess(pair.reference);
        const ProcessRun ours = RunProcess(pair.ours);
        if (!reference.ok || !ours.ok) {
            state.SkipWithError(ours.ok ? "openssl failed" : "varnel-cli failed");
            return;
        }
        if (!compared) {
            if (!SameFile(pair.oursOut, pair.referenceOut)) {
                state.SkipWithError("the two outputs differ");
                return;
            }
            compared = true;
        }
        state.SetIterationTime(ours.wallSeconds);
        ratios.push_back(ours.wallSeconds / reference.wallSeconds);
        referenceTotal += reference.wallSeconds;
        oursPeak = std::max(oursPeak, ours.peakKiB);
        referencePeak = std::max(referencePeak, reference.peakKiB);
    }
    const double n = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["openssl_ms"] = referenceTotal / n * 1e3;
    // The median of the pairs' ratios: on a shared machine one slow run would sway a ratio of sums.
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2),
                     ratios.end());
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["peak_KiB"] = static_cast<double>(oursPeak);
    state.counters["openssl_peak_KiB"] = static_cast<double>(referencePeak);
    state.counters["peak_ratio"] = static_cast<double>(oursPeak) / static_cast<double>(referencePeak);
    std::remove(pair.oursOut.c_str());
    std::remove(pair.referenceOut.c_str());
}

// varnel-cli encrypt and openssl enc with the same raw key and IV, file to file.
Pair EncryptPair(const std::string& library, const char* key, const std::string& input)
{
    const std::string ours = ScratchPath("ours.out"), reference = ScratchPath("openssl.out");
    return {{VARNEL_CLI, "encrypt", "--cipher", library, "--key", key, "--iv", kIv, "--in", input, "--out",
             ours, "--out-form", "raw"},
            {OPENSSL_COMMAND, "enc", "-" + library, "-K", key, "-iv", kIv, "-in", input, "-out", reference},
            ours,
            reference};
}

constexpr size_t kStartBytes = 60 * 1000;
constexpr size_t kStreamBytes = size_t{256} << 20;

void Start60K_Aes256Cbc(benchmark::State& state)
{
    RunPair(state, EncryptPair("aes-256-cbc", kKey256, InputFile(kStartBytes)), kStartBytes);
}

void Stream256M_Aes128Cbc(benchmark::State& state)
{
    RunPair(state, EncryptPair("aes-128-cbc", kKey128, InputFile(kStreamBytes)), kStreamBytes);
}

void Stream256M_Aes256Ctr(benchmark::State& state)
{
    RunPair(state, EncryptPair("aes-256-ctr", kKey256, InputFile(kStreamBytes)), kStreamBytes);
}

// varnel-cli mac without a key is the digest; both print one line of hex.
void Stream256M_Sha256(benchmark::State& state)
{
    const std::string input = InputFile(kStreamBytes);
    RunPair(state,
            {{VARNEL_CLI, "mac", "--digest", "SHA-256", "--in", input},
             {OPENSSL_COMMAND, "dgst", "-sha256", input},
             {},
             {}},
            kStreamBytes);
}

} // namespace

BENCHMARK(Start60K_Aes256Cbc)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Stream256M_Aes128Cbc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Stream256M_Aes256Ctr)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Stream256M_Sha256)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
