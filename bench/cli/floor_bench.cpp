// varnel-cli against the floor the machine sets, as whole processes in the same run.
//
//   Stream_*    a large file (1 GiB; VARNEL_FLOOR_MIB sets another size) encrypted to /dev/null.
//               The floor is what no program can beat: reading the file (bare_cipher read, a
//               process that reads it through one page-aligned 256 KiB buffer) plus the cipher's
//               work on as many bytes already in memory (a bare EVP loop over one 16 KiB buffer,
//               in place, as `openssl speed -evp` runs it; XChaCha20-Poly1305 is HChaCha20 once
//               and then ChaCha20-Poly1305's work). `openssl enc` runs the cells it has.
//   Whole16M_*  a 16 MiB file through a cell that takes its input whole, beside bare_cipher doing
//               the same encryption with the bare library (libgcrypt's GCM-SIV, OpenSSL's SIV)
//               on one buffer, in place, on huge pages. Both outputs are compared once before the
//               timing. bare_ratio compares the whole processes; work_ratio the 16 MiB's own cost,
//               the median of each side's runs on 16 bytes (its start-up, start_ms and
//               bare_start_ms) taken off its median.
//
// Times are CPU seconds (user + system, from wait4; the EVP loop's from the process clock): the
// machine may be shared, and a process waiting for a processor would otherwise count what others
// do. Each iteration runs every side once, in turn; the counters are the medians (and minimums) of
// the iterations' ratios, and the peak resident memory of each process (KiB, from wait4). The
// benchmark's own time is varnel-cli's.
//
// VARNEL_CLI names another varnel-cli to measure (an older build, say). The input lives in an
// unlinked file read through /dev/fd/N, so nothing is left behind however the run ends.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "ProcessRun.h"

namespace {

const char kKey256[] = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";
const char kKey128[] = "000102030405060708090A0B0C0D0E0F";
const char kKey512[] = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F"
                       "202122232425262728292A2B2C2D2E2F303132333435363738393A3B3C3D3E3F";
const char kIv16[] = "F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF";
const char kNonce12[] = "CAFEBABEFACEDBADDECAF888";
const char kNonce24[] = "CAFEBABEFACEDBADDECAF888F0F1F2F3F4F5F6F7F8F9FAFB";
const char kAad[] = "00112233445566778899AABBCCDDEEFF";

constexpr size_t kWholeBytes = size_t{16} << 20;
constexpr size_t kStartBytes = 16;
// openssl speed's largest default block.
constexpr size_t kSpeedBlock = 16 * 1024;

std::string VarnelCli()
{
    const char* other = std::getenv("VARNEL_CLI");
    return other != nullptr && *other != '\0' ? other : VARNEL_CLI;
}

size_t StreamBytes()
{
    const char* mib = std::getenv("VARNEL_FLOOR_MIB");
    const long value = mib != nullptr ? std::atol(mib) : 0;
    return (value > 0 ? static_cast<size_t>(value) : 1024) << 20;
}

std::string TempDir()
{
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

// An input file of size bytes that is not all one value, made once per size and named
// /dev/fd/N: it is unlinked at once and lives as long as its descriptor, which the processes
// started inherit (each opening it anew, at its own offset).
std::string InputFile(size_t size)
{
    static std::vector<std::pair<size_t, std::string>> made;
    for (const auto& [bytes, name] : made)
        if (bytes == size)
            return name;
    std::string path = TempDir() + "/varnel-floor-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0)
        return "";
    ::unlink(path.c_str());
    ::fcntl(fd, F_SETFD, 0);
    std::vector<uint8_t> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>((i * 131 + i / 256) & 0xFF);
    for (size_t left = size; left > 0;) {
        const size_t n = std::min(left, block.size());
        if (::write(fd, block.data(), n) != static_cast<ssize_t>(n))
            return "";
        left -= n;
    }
    made.emplace_back(size, "/dev/fd/" + std::to_string(fd));
    return made.back().second;
}

double ProcessCpu()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// CPU seconds of the cipher's work on total bytes in memory, or a negative number on failure.
double CipherLoop(const char* evpName, size_t keyLength, size_t ivLength, size_t total)
{
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, evpName, nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    static uint8_t buffer[kSpeedBlock] __attribute__((aligned(64)));
    std::vector<uint8_t> key(keyLength, 0x42), iv(ivLength, 0x24);
    bool ok = cipher != nullptr && ctx != nullptr;
    const double start = ProcessCpu();
    ok = ok && EVP_EncryptInit_ex2(ctx, cipher, key.data(), iv.data(), nullptr) == 1;
    for (size_t done = 0; ok && done < total; done += kSpeedBlock) {
        int outl = 0;
        ok = EVP_EncryptUpdate(ctx, buffer, &outl, buffer, static_cast<int>(kSpeedBlock)) == 1;
    }
    const double seconds = ProcessCpu() - start;
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    benchmark::DoNotOptimize(buffer);
    return ok ? seconds : -1;
}

// The median and minimum of values.
double Median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

double Minimum(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

void Ratios(benchmark::State& state, const std::string& name, const std::vector<double>& ratios)
{
    if (ratios.empty())
        return;
    state.counters[name] = Median(ratios);
    state.counters[name + "_min"] = Minimum(ratios);
}

struct StreamCell {
    const char* library; // varnel-cli's --cipher, and openssl enc's
    const char* key;
    const char* iv;
    const char* evp; // the floor's cipher
    size_t evpKey;
    size_t evpIv;
    bool enc; // openssl enc has it
};

const StreamCell kAes256Ctr{"aes-256-ctr", kKey256, kIv16, "AES-256-CTR", 32, 16, true};
const StreamCell kAes256Gcm{"aes-256-gcm", kKey256, kNonce12, "AES-256-GCM", 32, 12, false};
const StreamCell kAes128Cbc{"aes-128-cbc", kKey128, kIv16, "AES-128-CBC", 16, 16, true};
const StreamCell kChaChaPoly{"chacha20-poly1305", kKey256, kNonce12, "ChaCha20-Poly1305", 32, 12, false};
const StreamCell kXChaChaPoly{"xchacha20-poly1305", kKey256, kNonce24, "ChaCha20-Poly1305", 32, 12, false};

void Streamed(benchmark::State& state, const StreamCell& cell)
{
    const size_t bytes = StreamBytes();
    const std::string input = InputFile(bytes);
    if (input.empty()) {
        state.SkipWithError("cannot write the input file");
        return;
    }
    const std::vector<std::string> ours{VarnelCli(), "encrypt",   "--cipher",   cell.library, "--key",
                                        cell.key,    "--iv",      cell.iv,      "--in",       input,
                                        "--out",     "/dev/null", "--out-form", "raw"};
    const std::vector<std::string> enc{OPENSSL_COMMAND,
                                       "enc",
                                       std::string("-") + cell.library,
                                       "-K",
                                       cell.key,
                                       "-iv",
                                       cell.iv,
                                       "-in",
                                       input,
                                       "-out",
                                       "/dev/null"};
    std::vector<double> floorRatios, encRatios, floors;
    long peak = 0, encPeak = 0, readPeak = 0;
    for (auto _ : state) {
        const ProcessRun read = RunProcess({BARE_CIPHER, "read", input});
        const double cipher = CipherLoop(cell.evp, cell.evpKey, cell.evpIv, bytes);
        const ProcessRun openssl = cell.enc ? RunProcess(enc) : ProcessRun{0, 1, 0, true};
        const ProcessRun run = RunProcess(ours);
        if (!read.ok || cipher < 0 || !openssl.ok || !run.ok) {
            state.SkipWithError(!run.ok ? "varnel-cli failed" : "a reference failed");
            return;
        }
        state.SetIterationTime(run.cpuSeconds);
        floors.push_back(read.cpuSeconds + cipher);
        floorRatios.push_back(run.cpuSeconds / floors.back());
        if (cell.enc)
            encRatios.push_back(run.cpuSeconds / openssl.cpuSeconds);
        peak = std::max(peak, run.peakKiB);
        encPeak = std::max(encPeak, openssl.peakKiB);
        readPeak = std::max(readPeak, read.peakKiB);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["floor_ms"] = Median(floors) * 1e3;
    Ratios(state, "floor_ratio", floorRatios);
    Ratios(state, "enc_ratio", encRatios);
    state.counters["peak_KiB"] = static_cast<double>(peak);
    state.counters["read_peak_KiB"] = static_cast<double>(readPeak);
    if (cell.enc)
        state.counters["enc_peak_KiB"] = static_cast<double>(encPeak);
}

bool SameBytes(const std::string& a, const std::string& b)
{
    std::FILE* fa = std::fopen(a.c_str(), "rb");
    std::FILE* fb = std::fopen(b.c_str(), "rb");
    bool same = fa != nullptr && fb != nullptr;
    for (int ca = 0, cb = 0; same && ca != EOF;) {
        ca = std::fgetc(fa);
        cb = std::fgetc(fb);
        same = ca == cb;
    }
    if (fa != nullptr)
        std::fclose(fa);
    if (fb != nullptr)
        std::fclose(fb);
    return same;
}

// The arguments of a run on the input file named.
using Command = std::function<std::vector<std::string>(const std::string& input)>;

// varnel-cli's arguments, with the ciphertext to outPath.
std::vector<std::string> Ours(const Command& ours, const std::string& input, const std::string& outPath)
{
    std::vector<std::string> args = ours(input);
    args.insert(args.end(), {"--out", outPath, "--out-form", "raw"});
    return args;
}

// ours and bare (which writes the ciphertext to its standard output) run once to files, to compare,
// then to /dev/null as often as the benchmark asks, each on the 16 MiB input and on a 16-byte one:
// the difference is the 16 MiB's own cost, without the start-up.
void Whole(benchmark::State& state, const Command& ours, const Command& bare)
{
    const std::string large = InputFile(kWholeBytes), small = InputFile(kStartBytes);
    const std::string oursOut = TempDir() + "/varnel-floor-" + std::to_string(getpid()) + "-ours";
    const std::string bareOut = TempDir() + "/varnel-floor-" + std::to_string(getpid()) + "-bare";
    const bool ran = RunProcess(Ours(ours, large, oursOut)).ok && RunProcess(bare(large), bareOut.c_str()).ok;
    const bool same = ran && SameBytes(oursOut, bareOut);
    std::remove(oursOut.c_str());
    std::remove(bareOut.c_str());
    if (!same) {
        state.SkipWithError(ran ? "the two ciphertexts differ" : "a first run failed");
        return;
    }
    std::vector<double> ratios, oursStarts, bareStarts, oursTimes, bareTimes;
    long peak = 0, barePeak = 0;
    for (auto _ : state) {
        const ProcessRun reference = RunProcess(bare(large));
        const ProcessRun run = RunProcess(Ours(ours, large, "/dev/null"));
        const ProcessRun referenceStart = RunProcess(bare(small));
        const ProcessRun runStart = RunProcess(Ours(ours, small, "/dev/null"));
        if (!reference.ok || !run.ok || !referenceStart.ok || !runStart.ok) {
            state.SkipWithError(run.ok && runStart.ok ? "the bare library failed" : "varnel-cli failed");
            return;
        }
        state.SetIterationTime(run.cpuSeconds);
        ratios.push_back(run.cpuSeconds / reference.cpuSeconds);
        oursTimes.push_back(run.cpuSeconds);
        bareTimes.push_back(reference.cpuSeconds);
        oursStarts.push_back(runStart.cpuSeconds);
        bareStarts.push_back(referenceStart.cpuSeconds);
        peak = std::max(peak, run.peakKiB);
        barePeak = std::max(barePeak, reference.peakKiB);
    }
    state.SetBytesProcessed(static_cast<int64_t>(kWholeBytes) * state.iterations());
    Ratios(state, "bare_ratio", ratios);
    // Of medians: a difference of two short runs is too noisy to take pair by pair.
    state.counters["work_ratio"] =
        (Median(oursTimes) - Median(oursStarts)) / (Median(bareTimes) - Median(bareStarts));
    state.counters["start_ms"] = Median(oursStarts) * 1e3;
    state.counters["bare_start_ms"] = Median(bareStarts) * 1e3;
    state.counters["peak_KiB"] = static_cast<double>(peak);
    state.counters["bare_peak_KiB"] = static_cast<double>(barePeak);
}

void Stream_Aes256Ctr(benchmark::State& state)
{
    Streamed(state, kAes256Ctr);
}

void Stream_Aes256Gcm(benchmark::State& state)
{
    Streamed(state, kAes256Gcm);
}

void Stream_Aes128Cbc(benchmark::State& state)
{
    Streamed(state, kAes128Cbc);
}

void Stream_ChaCha20Poly1305(benchmark::State& state)
{
    Streamed(state, kChaChaPoly);
}

void Stream_XChaCha20Poly1305(benchmark::State& state)
{
    Streamed(state, kXChaChaPoly);
}

void Whole16M_Aes256GcmSiv(benchmark::State& state)
{
    Whole(
        state,
        [](const std::string& input) -> std::vector<std::string> {
            return {VarnelCli(), "encrypt", "--cipher",  "aes-256-gcm-siv", "--key",
                    kKey256,     "--iv",    kNonce12,    "--aad-hex",       kAad,
                    "--in",      input,     "--tag-out", "/dev/null"};
        },
        [](const std::string& input) -> std::vector<std::string> {
            return {BARE_CIPHER, "gcm-siv", input, kKey256, kNonce12, kAad};
        });
}

void Whole16M_Aes256Siv(benchmark::State& state)
{
    Whole(
        state,
        [](const std::string& input) -> std::vector<std::string> {
            return {VarnelCli(), "encrypt", "--cipher", "aes-256-siv", "--key",     kKey512,
                    "--aad-hex", kAad,      "--in",     input,         "--tag-out", "/dev/null"};
        },
        [](const std::string& input) -> std::vector<std::string> {
            return {BARE_CIPHER, "siv", input, kKey512, kAad};
        });
}

} // namespace

BENCHMARK(Stream_Aes256Ctr)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Stream_Aes256Gcm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Stream_Aes128Cbc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Stream_ChaCha20Poly1305)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Stream_XChaCha20Poly1305)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Whole16M_Aes256GcmSiv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(Whole16M_Aes256Siv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
