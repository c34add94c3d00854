// Codec speed on 48 KB of data, beside OpenSSL's Base64 and memcpy of the same size in the same
// run. Every case reports the 48 KB of data as its bytes processed (an encoder reads them, a decoder
// reads their text, a filter reads 48 KB of text), so the rates compare directly.
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "buffer/AutoBuff.h"
#include "buffer/Base64Codec.h"
#include "buffer/HexCodec.h"
#include "buffer/TextDecoder.h"
#include "buffer/TextEncoder.h"

namespace {

// Times hex and Base64 encoding and decoding through several interfaces over one shared block of
// pseudo-random bytes. Data() builds that block on first use and hands out a const reference, so
// the cases work on the same input. The decoding cases first turn the block, or a prefix of it,
// into text with this project's own encoders, OpenSSL's decoder included, and do so before their
// timed loop. Each case keeps its results alive with DoNotOptimize, then calls Finish once the
// loop is over to turn the iteration count into a rate.
constexpr int32_t kDataSize = 48 * 1024;

std::vector<uint8_t> RandomBytes(int32_t size)
{
    // The fixed seed gives the same bytes on every run with the same standard library, so two runs
    // can be compared.
    std::mt19937 generator(20240607);
    // The distribution draws int because the standard doesn't allow uint8_t as its result type;
    // the range 0 to 255 keeps the later cast lossless.
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    for (auto& b : bytes)
        b = static_cast<uint8_t>(byte(generator));
    return bytes;
}

std::vector<uint8_t> HexText(const std::vector<uint8_t>& bytes)
{
    const auto count = static_cast<int32_t>(bytes.size());
    std::vector<uint8_t> text(2 * bytes.size());
    HexEncode(text.data(), 2 * count, bytes.data(), count);
    return text;
}

std::vector<uint8_t> Base64Text(const std::vector<uint8_t>& bytes)
{
    const auto count = static_cast<int32_t>(bytes.size());
    // 49152 bytes are 16384 groups of three, so the full block becomes 65536 characters with no
    // padding.
    std::vector<uint8_t> text(static_cast<size_t>(Base64EncodedSize(count)));
    Base64Encode(text.data(), static_cast<int32_t>(text.size()), bytes.data(), count);
    return text;
}

// Text as it is pasted: lines of 64 characters ending in CR LF, cut to the given size.
std::vector<uint8_t> WithLineBreaks(const std::vector<uint8_t>& text, size_t size)
{
    std::vector<uint8_t> broken;
    // i counts characters taken from text, not bytes written, so the breaks don't disturb the
    // count of 64. The index wraps when text runs out, so text must not be empty unless size is 0.
    for (size_t i = 0; broken.size() < size; ++i) {
        broken.push_back(text[i % text.size()]);
        if (i % 64 == 63) {
            broken.push_back('\r');
            broken.push_back('\n');
        }
    }
    // The last step may add a character and a break together and overshoot by up to two bytes;
    // this trims them.
    broken.resize(size);
    return broken;
}

const std::vector<uint8_t>& Data()
{
    static const std::vector<uint8_t> data = RandomBytes(kDataSize);
    return data;
}

void Finish(benchmark::State& state, int64_t bytes)
{
    // Call this after the timed loop, when iterations() is the completed count. The product needs
    // 64 bits: at 48 KB an iteration it passes 2^31 at iteration 43691.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

void Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> out(kDataSize);
    for (auto _ : state) {
        std::memcpy(out.data(), Data().data(), kDataSize);
        // Letting the pointer escape and then clobbering memory makes the compiler treat the
        // copied bytes as read. Without the pair it could drop the memcpy as a dead store.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Finish(state, kDataSize);
}

void OpenSslBase64Encode(benchmark::State& state)
{
    // EVP_EncodeBlock writes a terminating NUL after the text, hence the extra byte.
    std::vector<uint8_t> out(static_cast<size_t>(Base64EncodedSize(kDataSize)) + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_EncodeBlock(out.data(), Data().data(), kDataSize));
        benchmark::ClobberMemory();
    }
    Finish(state, kDataSize);
}

void OpenSslBase64Decode(benchmark::State& state)
{
    const std::vector<uint8_t> text = Base64Text(Data());
    // EVP_DecodeBlock writes three bytes for every four characters, padding included. The 65536
    // characters here have none, so it writes exactly 49152.
    std::vector<uint8_t> out(kDataSize + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EVP_DecodeBlock(out.data(), text.data(), static_cast<int>(text.size())));
        benchmark::ClobberMemory();
    }
    Finish(state, kDataSize);
}

void RawHexEncode(benchmark::State& state)
{
    std::vector<uint8_t> out(2 * kDataSize + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            HexEncode(out.data(), static_cast<int32_t>(out.size()), Data().data(), kDataSize));
        benchmark::ClobberMemory();
    }
    Finish(state, kDataSize);
}

void RawHexDecode(benchmark::State& state)
{
    const std::vector<uint8_t> text = HexText(Data());
    std::vector<uint8_t> out(kDataSize + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(HexDecode(out.data(), static_cast<int32_t>(out.size()), text.data(),
                                           static_cast<int32_t>(text.size())));
        benchmark::ClobberMemory();
    }
    Finish(state, kDataSize);
}

void RawBase64Encode(benchmark::State& state)
{
    std::vector<uint8_t> out(static_cast<size_t>(Base64EncodedSize(kDataSize)) + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Base64Encode(out.data(), static_cast<int32_t>(out.size()), Data().data(), kDataSize));
        benchmark::ClobberMemory();
    }
    Finish(state, kDataSize);
}

void RawBase64Decode(benchmark::State& state)
{
    const std::vector<uint8_t> text = Base64Text(Data());
    std::vector<uint8_t> out(kDataSize + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Base64Decode(out.data(), static_cast<int32_t>(out.size()), text.data(),
                                              static_cast<int32_t>(text.size())));
        benchmark::ClobberMemory();
    }
    Finish(state, kDataSize);
}

// The buffer forms take at most 65535 bytes of text, so they run on the largest data that fits:
// 32767 bytes for hex and 49148 for Base64.
constexpr int32_t kHexBufferData = 32767;
// 49148 is two more than a multiple of three, so its text is 65532 characters ending in one '='.
// The full 48 KB would need 65536, one over the limit. For hex, 32767 bytes make 65534 digits.
constexpr int32_t kBase64BufferData = 49148;

void BufferHexEncode(benchmark::State& state)
{
    AutoBuff source;
    source.Assign(Data().data(), kHexBufferData);
    // Declared outside the loop so that building and destroying the buffer isn't timed.
    AutoBuff destination;
    for (auto _ : state)
        benchmark::DoNotOptimize(HexEncode(destination, source));
    Finish(state, kHexBufferData);
}

void BufferHexDecode(benchmark::State& state)
{
    AutoBuff source;
    HexEncode(source, Data().data(), kHexBufferData);
    AutoBuff destination;
    for (auto _ : state)
        benchmark::DoNotOptimize(HexDecode(destination, source));
    Finish(state, kHexBufferData);
}

void BufferBase64Encode(benchmark::State& state)
{
    AutoBuff source;
    source.Assign(Data().data(), kBase64BufferData);
    AutoBuff destination;
    for (auto _ : state)
        benchmark::DoNotOptimize(Base64Encode(destination, source));
    Finish(state, kBase64BufferData);
}

void BufferBase64Decode(benchmark::State& state)
{
    AutoBuff source;
    source.Assign(Data().data(), kBase64BufferData);
    // The one-argument form encodes in place: source now holds the text that the loop decodes.
    Base64Encode(source);
    AutoBuff destination;
    for (auto _ : state)
        benchmark::DoNotOptimize(Base64Decode(destination, source));
    Finish(state, kBase64BufferData);
}

// The command line's strict decoder, which takes pasted text's line breaks in the same pass, and
// its encoder of pieces, on 48 KB of data in 4 KiB pieces.
void StrictDecode(benchmark::State& state, TextCode code, const std::vector<uint8_t>& text)
{
    // text must stand for exactly kDataSize bytes of data, since that is what Finish reports
    // whatever the text's length.
    std::vector<uint8_t> out(TextDecoder::Room(text.size()));
    constexpr size_t kPiece = 4096;
    for (auto _ : state) {
        // A decoder carries its state from the first Feed to Finish, so each iteration needs a new
        // one, and its construction is part of the time.
        TextDecoder decoder(code);
        size_t total = 0;
        // Unbroken Base64 text makes 16 full pieces. With line breaks it is 67584 bytes, so a 17th
        // piece of 2048 follows, which is why the length is capped by what remains.
        for (size_t at = 0; at < text.size(); at += kPiece) {
            size_t produced = 0;
            decoder.Feed({text.data() + at, std::min(kPiece, text.size() - at)}, out.data() + total,
                         produced);
            // produced covers one call only; the sum places the next piece's output directly
            // behind the last.
            total += produced;
        }
        benchmark::DoNotOptimize(decoder.Finish());
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state, kDataSize);
}

void StrictHexDecode(benchmark::State& state)
{
    StrictDecode(state, TextCode::Hex, HexText(Data()));
}

void StrictBase64Decode(benchmark::State& state)
{
    StrictDecode(state, TextCode::Base64, Base64Text(Data()));
}

void StrictBase64DecodeLines(benchmark::State& state)
{
    const std::vector<uint8_t> text = Base64Text(Data());
    StrictDecode(state, TextCode::Base64, WithLineBreaks(text, text.size() + 2 * (text.size() / 64)));
}

void PieceEncode(benchmark::State& state, TextCode code)
{
    std::vector<uint8_t> out(TextEncoder::Room(kDataSize));
    constexpr size_t kPiece = 4096;
    for (auto _ : state) {
        TextEncoder encoder(code);
        size_t made = 0;
        // 4096 is 3 * 1365 + 1, so in Base64 the first piece leaves one byte over that can only be
        // encoded in full with the next. The block is 12 pieces.
        for (size_t at = 0; at < Data().size(); at += kPiece)
            made +=
                encoder.Feed({Data().data() + at, std::min(kPiece, Data().size() - at)}, out.data() + made);
        // Finish gets the position after the last piece's text, so whatever it still has to write
        // continues the output.
        benchmark::DoNotOptimize(encoder.Finish(out.data() + made));
        benchmark::DoNotOptimize(out.data());
    }
    Finish(state, kDataSize);
}

void PieceHexEncode(benchmark::State& state)
{
    PieceEncode(state, TextCode::Hex);
}

void PieceBase64Encode(benchmark::State& state)
{
    PieceEncode(state, TextCode::Base64);
}

} // namespace

// Cases run in the order registered here by default, so the memcpy and OpenSSL references come out
// ahead of the codecs.
BENCHMARK(Memcpy);
BENCHMARK(OpenSslBase64Encode);
BENCHMARK(OpenSslBase64Decode);
BENCHMARK(RawHexEncode);
BENCHMARK(RawHexDecode);
BENCHMARK(RawBase64Encode);
BENCHMARK(RawBase64Decode);
BENCHMARK(BufferHexEncode);
BENCHMARK(BufferHexDecode);
BENCHMARK(BufferBase64Encode);
BENCHMARK(BufferBase64Decode);
BENCHMARK(StrictHexDecode);
BENCHMARK(StrictBase64Decode);
BENCHMARK(StrictBase64DecodeLines);
BENCHMARK(PieceHexEncode);
BENCHMARK(PieceBase64Encode);
