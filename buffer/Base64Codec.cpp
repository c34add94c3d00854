#include "Base64Codec.h"

#include <array>
#include <bit>
#include <cstring>

#include "AutoBuff.h"
#include "InPlaceForms.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two output characters for every 12-bit half of a three-byte group: one lookup per half. Each
// entry holds its two characters in memory order, so that it is stored as it is.
constexpr std::array<uint16_t, 4096> MakeCharPairs()
{
    std::array<uint16_t, 4096> pairs{};
    for (int v = 0; v < 4096; ++v) {
        const auto first = static_cast<uint8_t>(kAlphabet[v >> 6]);
        const auto second = static_cast<uint8_t>(kAlphabet[v & 63]);
        pairs[static_cast<size_t>(v)] = std::endian::native == std::endian::little
                                            ? static_cast<uint16_t>(first | second << 8)
                                            : static_cast<uint16_t>(first << 8 | second);
    }
    return pairs;
}

constexpr std::array<uint16_t, 4096> kCharPairs = MakeCharPairs();

// One table per position in a group, each holding the sextet already shifted to its place in the
// 24-bit group value, so a group is four lookups ORed together. Bit 24 marks a byte outside the
// alphabet; "=" is outside it here, since it is only valid as padding, which the last group checks.
constexpr uint32_t kBadChar = 1u << 24;

using SextetTable = std::array<uint32_t, 256>;

constexpr SextetTable MakeSextetTable(int shift)
{
    SextetTable table{};
    for (auto& entry : table)
        entry = kBadChar;
    for (uint32_t v = 0; v < 64; ++v)
        table[static_cast<uint8_t>(kAlphabet[v])] = v << shift;
    return table;
}

constexpr SextetTable kSextet0 = MakeSextetTable(18);
constexpr SextetTable kSextet1 = MakeSextetTable(12);
constexpr SextetTable kSextet2 = MakeSextetTable(6);
constexpr SextetTable kSextet3 = MakeSextetTable(0);

uint32_t GroupOf(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) << 16 | static_cast<uint32_t>(bytes[1]) << 8 | bytes[2];
}

uint32_t SextetsOf(const uint8_t* chars)
{
    return kSextet0[chars[0]] | kSextet1[chars[1]] | kSextet2[chars[2]] | kSextet3[chars[3]];
}

uint64_t LoadBigEndian64(const uint8_t* in)
{
    uint64_t word = 0;
    std::memcpy(&word, in, sizeof word);
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    return word;
}

template <typename Word> void StoreBigEndian(uint8_t* out, Word word)
{
    if constexpr (std::endian::native == std::endian::little) {
        if constexpr (sizeof(Word) == 8)
            word = __builtin_bswap64(word);
        else
            word = __builtin_bswap32(word);
    }
    std::memcpy(out, &word, sizeof word);
}

void PutGroup(uint8_t* out, uint32_t group)
{
    out[0] = static_cast<uint8_t>(group >> 16);
    out[1] = static_cast<uint8_t>(group >> 8);
    out[2] = static_cast<uint8_t>(group);
}

// Sizes are worked out in 64 bits so that a huge count cannot wrap round into a small one.
int64_t EncodedSize(int64_t n)
{
    return n < 0 ? 0 : 4 * ((n + 2) / 3);
}

int64_t DecodedSize(int64_t n)
{
    return n < 0 ? 0 : 3 * ((n + 3) / 4);
}

} // namespace

int32_t Base64EncodedSize(int32_t n)
{
    const int64_t size = EncodedSize(n);
    return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

int32_t Base64DecodedSize(int32_t n)
{
    return static_cast<int32_t>(DecodedSize(n));
}

int32_t Base64Encode(uint8_t* out, int32_t capacity, const uint8_t* in, int32_t count)
{
    if (in == nullptr || out == nullptr || out == in || count < 1 || capacity < EncodedSize(count))
        return 0;
    const int32_t whole = count / 3;
    uint8_t* next = out;
    int32_t g = 0;
    // Two groups at a time from one 8-byte load (while 8 bytes remain to be read), written as one
    // 8-byte store: half the loads and stores of a group at a time.
    for (; g + 2 <= whole && 3 * static_cast<int64_t>(g) + 8 <= count; g += 2, in += 6, next += 8) {
        const uint64_t word = LoadBigEndian64(in);
        const auto first = static_cast<uint32_t>(word >> 40);
        const auto second = static_cast<uint32_t>(word >> 16) & 0xFFFFFF;
        const uint16_t chars[4] = {kCharPairs[first >> 12], kCharPairs[first & 0xFFF],
                                   kCharPairs[second >> 12], kCharPairs[second & 0xFFF]};
        std::memcpy(next, chars, sizeof chars);
    }
    for (; g < whole; ++g, in += 3, next += 4) {
        const uint32_t group = GroupOf(in);
        const uint16_t chars[2] = {kCharPairs[group >> 12], kCharPairs[group & 0xFFF]};
        std::memcpy(next, chars, sizeof chars);
    }
    // Only the bytes that exist are read for the last, short group.
    const int32_t rest = count - 3 * whole;
    if (rest > 0) {
        const uint32_t b0 = in[0];
        const uint32_t b1 = rest == 2 ? in[1] : 0;
        next[0] = static_cast<uint8_t>(kAlphabet[b0 >> 2]);
        next[1] = static_cast<uint8_t>(kAlphabet[(b0 & 3) << 4 | b1 >> 4]);
        next[2] = rest == 2 ? static_cast<uint8_t>(kAlphabet[(b1 & 15) << 2]) : '=';
        next[3] = '=';
        next += 4;
    }
    const auto produced = static_cast<int32_t>(next - out);
    if (capacity > produced)
        out[produced] = '\0';
    return produced;
}

int32_t Base64Decode(uint8_t* out, int32_t capacity, const uint8_t* in, int32_t count)
{
    if (out == nullptr || in == nullptr || capacity < 1 || count < 1 || capacity < DecodedSize(count) ||
        count % 4 != 0)
        return 0;
    const int32_t groups = count / 4;
    // Two groups a step, read before their six bytes are written as one 8-byte store whose last two
    // bytes the next group overwrites (so a group always follows). The write position stays behind
    // the read position, so out may equal in. A step holding a bad character is left to the group
    // loop, which writes the groups before the bad one and stops there.
    int32_t g = 0;
    for (; g + 2 <= groups - 1; g += 2, in += 8) {
        const uint32_t first = SextetsOf(in);
        const uint32_t second = SextetsOf(in + 4);
        if ((first | second) >= kBadChar)
            break;
        StoreBigEndian(out + 3 * g, static_cast<uint64_t>(first) << 40 | static_cast<uint64_t>(second) << 16);
    }
    for (; g < groups - 1; ++g, in += 4) {
        const uint32_t group = SextetsOf(in);
        if (group >= kBadChar)
            return 0;
        PutGroup(out + 3 * g, group);
    }
    // Padding is accepted only here, as "xx==" or "xxx="; a "=" anywhere else fails like any other
    // stray byte, because it would silently change the decoded bytes.
    int32_t padding = 0;
    uint8_t c2 = in[2];
    uint8_t c3 = in[3];
    if (c3 == '=') {
        padding = 1;
        c3 = 'A';
        if (c2 == '=') {
            padding = 2;
            c2 = 'A';
        }
    }
    const uint8_t last4[] = {in[0], in[1], c2, c3};
    const uint32_t last = SextetsOf(last4);
    if (last >= kBadChar)
        return 0;
    PutGroup(out + 3 * (groups - 1), last);
    const int32_t written = 3 * groups;
    if (capacity > written)
        out[written] = '\0';
    return written - padding;
}

int32_t Base64Encode(AutoBuff& destination, const AutoBuff& source)
{
    destination.Clear();
    const int32_t count = source.Length();
    // The encoded size of one byte more leaves room for the NUL only when the input fills whole
    // groups; otherwise Terminate grows the storage by one byte.
    if (source.Data() == nullptr || count < 1 || !destination.Reserve(Base64EncodedSize(count + 1), true))
        return 0;
    const int32_t produced = Base64Encode(destination.Data(), destination.Capacity(), source.Data(), count);
    destination.SetLength(produced);
    destination.Terminate();
    return produced;
}

int32_t Base64Decode(AutoBuff& destination, const AutoBuff& source)
{
    destination.Clear();
    const int32_t count = source.Length();
    if (source.Data() == nullptr || count < 1 || !destination.Reserve(Base64DecodedSize(count) + 1, true))
        return 0;
    const int32_t produced = Base64Decode(destination.Data(), destination.Capacity(), source.Data(), count);
    destination.SetLength(produced);
    destination.Terminate();
    return produced;
}

int32_t Base64Encode(AutoBuff& buffer)
{
    return in_place::Encode(
        buffer, [](AutoBuff& encoded, const AutoBuff& source) { return Base64Encode(encoded, source); });
}

int32_t Base64Decode(AutoBuff& buffer)
{
    return in_place::Decode(buffer, [](uint8_t* out, int32_t capacity, const uint8_t* in, int32_t count) {
        return Base64Decode(out, capacity, in, count);
    });
}
