#include "HexCodec.h"

#include <array>
#include <bit>
#include <cstring>

#include "AutoBuff.h"
#include "InPlaceForms.h"

namespace {

using DigitPairs = std::array<std::array<char, 2>, 256>;

constexpr DigitPairs MakeDigitPairs(const char* digits)
{
    DigitPairs pairs{};
    for (int b = 0; b < 256; ++b)
        pairs[static_cast<size_t>(b)] = {digits[b >> 4], digits[b & 15]};
    return pairs;
}

constexpr DigitPairs kUpperPairs = MakeDigitPairs("0123456789ABCDEF");

// Any value above 0xFF marks an invalid digit, so one OR of the two lookups both builds the byte
// and flags a bad pair.
constexpr uint16_t kBadDigit = 0x100;

using DigitTable = std::array<uint16_t, 256>;

constexpr DigitTable MakeDigitTable(int shift)
{
    DigitTable table{};
    for (int c = 0; c < 256; ++c) {
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        table[static_cast<size_t>(c)] = value < 0 ? kBadDigit : static_cast<uint16_t>(value << shift);
    }
    return table;
}

constexpr DigitTable kHighDigit = MakeDigitTable(4);
constexpr DigitTable kLowDigit = MakeDigitTable(0);

// The byte of every two-character pair, indexed by the pair as a 16-bit word read straight from
// the text in the machine's byte order, so the decoding loop needs one lookup per byte. Only the
// 22 × 22 valid pairs are read often, which keeps the hot part of the table in cache.
using PairTable = std::array<uint16_t, 65536>;

PairTable MakePairTable()
{
    constexpr bool little = std::endian::native == std::endian::little;
    PairTable table{};
    for (size_t word = 0; word < table.size(); ++word) {
        const size_t first = little ? word & 0xFF : word >> 8;
        const size_t second = little ? word >> 8 : word & 0xFF;
        table[word] = kHighDigit[first] | kLowDigit[second];
    }
    return table;
}

// Built on first use: as a constant it would exceed some compilers' compile-time evaluation limits.
const PairTable& PairValues()
{
    static const PairTable table = MakePairTable();
    return table;
}

uint32_t PairValue(const PairTable& values, const uint8_t* pair)
{
    uint16_t word;
    std::memcpy(&word, pair, 2);
    return values[word];
}

constexpr std::array<uint8_t, 256> MakeKeepTable()
{
    std::array<uint8_t, 256> keep{};
    for (int c = 0; c < 256; ++c)
        keep[static_cast<size_t>(c)] = kLowDigit[static_cast<size_t>(c)] != kBadDigit ? 1 : 0;
    return keep;
}

constexpr std::array<uint8_t, 256> kIsHexDigit = MakeKeepTable();

// Moves the hex digits of the first count bytes to the front; the caller has already cut the
// text at its first NUL. Every byte is stored and the write position only advances past digits,
// which keeps the loop free of branches on the data.
int32_t Compact(uint8_t* text, size_t count)
{
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t c = text[i];
        text[kept] = c;
        kept += kIsHexDigit[c];
    }
    return static_cast<int32_t>(kept);
}

} // namespace

int32_t HexEncode(uint8_t* out, int32_t capacity, const uint8_t* in, int32_t count)
{
    if (in == nullptr || out == nullptr || count < 1 || out == in ||
        capacity < 2 * static_cast<int64_t>(count))
        return 0;
    const DigitPairs& pairs = kUpperPairs;
    // Eight bytes at a time, read before anything is stored, go out as one 16-byte store; this
    // keeps the loop from reloading its input after every store.
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint8_t bytes[8];
        std::memcpy(bytes, in + i, 8);
        char digits[16];
        for (int k = 0; k < 8; ++k)
            std::memcpy(digits + 2 * k, pairs[bytes[k]].data(), 2);
        std::memcpy(out + 2 * i, digits, 16);
    }
    for (; i < count; ++i)
        std::memcpy(out + 2 * i, pairs[in[i]].data(), 2);
    const int32_t produced = 2 * count;
    if (capacity > produced)
        out[produced] = '\0';
    return produced;
}

int32_t HexDecode(uint8_t* out, int32_t capacity, const uint8_t* in, int32_t count)
{
    if (out == nullptr || in == nullptr || capacity < 1 || count < 2 || count % 2 != 0 ||
        capacity < count / 2)
        return 0;
    const int32_t produced = count / 2;
    const PairTable& pairValues = PairValues();
    // Eight pairs are read before their eight bytes are written, and the write position stays
    // behind the read position, so in-place decoding is safe. A block holding a bad digit is left
    // to the pair loop, which writes the pairs before the bad one and stops there.
    int32_t i = 0;
    for (; i + 8 <= produced; i += 8) {
        uint16_t words[8];
        std::memcpy(words, in + 2 * i, 16);
        uint32_t values[8];
        uint32_t all = 0;
        for (int k = 0; k < 8; ++k) {
            values[k] = pairValues[words[k]];
            all |= values[k];
        }
        if (all > 0xFF)
            break;
        uint8_t bytes[8];
        for (int k = 0; k < 8; ++k)
            bytes[k] = static_cast<uint8_t>(values[k]);
        std::memcpy(out + i, bytes, 8);
    }
    for (; i < produced; ++i) {
        const uint32_t value = PairValue(pairValues, in + 2 * i);
        if (value > 0xFF)
            return 0;
        out[i] = static_cast<uint8_t>(value);
    }
    if (capacity > produced)
        out[produced] = '\0';
    return produced;
}

int32_t HexEncode(AutoBuff& destination, const AutoBuff& source)
{
    destination.Clear();
    const int32_t count = source.Length();
    if (source.Data() == nullptr || count < 1 || !destination.Reserve(2 * count + 1, true))
        return 0;
    const int32_t produced = HexEncode(destination.Data(), destination.Capacity(), source.Data(), count);
    destination.SetLength(produced);
    destination.Terminate();
    return produced;
}

int32_t HexEncode(AutoBuff& destination, const uint8_t* bytes, int32_t count)
{
    destination.Clear();
    if (bytes == nullptr || count < 1)
        return 0;
    // A size the buffer cannot hold is not reserved; the capacity check of the raw encoder then
    // refuses the input.
    const int64_t needed = 2 * static_cast<int64_t>(count) + 1;
    if (needed <= AutoBuff::kMaxSize)
        (void)destination.Reserve(static_cast<int32_t>(needed), true);
    const int32_t produced = HexEncode(destination.Data(), destination.Capacity(), bytes, count);
    destination.SetLength(produced);
    destination.Terminate();
    return produced;
}

int32_t HexDecode(AutoBuff& destination, const AutoBuff& source)
{
    destination.Clear();
    const int32_t count = source.Length();
    if (source.Data() == nullptr || count < 1 || !destination.Reserve(count / 2 + 1, true))
        return 0;
    const int32_t produced = HexDecode(destination.Data(), destination.Capacity(), source.Data(), count);
    destination.SetLength(produced);
    destination.Terminate();
    return produced;
}

int32_t HexEncode(AutoBuff& buffer)
{
    return in_place::Encode(
        buffer, [](AutoBuff& encoded, const AutoBuff& source) { return HexEncode(encoded, source); });
}

int32_t HexDecode(AutoBuff& buffer)
{
    return in_place::Decode(buffer, [](uint8_t* out, int32_t capacity, const uint8_t* in, int32_t count) {
        return HexDecode(out, capacity, in, count);
    });
}

bool IsSpacedHex(const AutoBuff& text)
{
    for (int32_t i = 0; i < text.Length(); ++i) {
        const uint8_t c = text.Data()[i];
        if (kIsHexDigit[c] == 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ':' && c != '-')
            return false;
    }
    return true;
}

int32_t StripNonHex(AutoBuff& buffer)
{
    return in_place::Filter(buffer, Compact);
}
