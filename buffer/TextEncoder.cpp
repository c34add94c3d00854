/*
 * Encodes a stream of bytes as text through the raw hex and Base64 encoders. Hex keeps no state
 * between pieces. Base64 writes only whole three-byte groups and holds the rest in carry, which
 * the next Feed completes or Finish writes with padding, so Finish must come after the last piece.
 */
#include "TextEncoder.h"

#include <algorithm>

#include "Base64Codec.h"
#include "HexCodec.h"
#include "WipeBytes.h"

TextEncoder::~TextEncoder()
{
    WipeBytes(carry, sizeof carry);
}

size_t TextEncoder::Feed(std::span<const uint8_t> bytes, uint8_t* out)
{
    if (bytes.empty())
        return 0;
    // The raw encoders take int lengths; larger pieces go in parts that keep Base64's groups whole.
    constexpr size_t kPart = size_t{3} << 28;
    size_t made = 0;
    if (code == TextCode::Hex) {
        for (size_t at = 0; at < bytes.size(); at += kPart) {
            // A full part is 805306368 bytes, a multiple of 3, and its Room of 1610612740 still
            // fits an int32_t.
            const size_t n = std::min(kPart, bytes.size() - at);
            made += static_cast<size_t>(HexEncode(out + made, static_cast<int32_t>(Room(n)),
                                                  bytes.data() + at, static_cast<int32_t>(n)));
        }
        return made;
    }
    // A group begun in an earlier piece is completed first.
    if (carried > 0) {
        // With two bytes carried, a piece of five gives one to the old group; the other four make
        // one whole group and a new carry of one.
        const size_t take = std::min(3 - carried, bytes.size());
        std::copy_n(bytes.begin(), take, carry + carried);
        carried += take;
        bytes = bytes.subspan(take);
        if (carried < 3)
            return 0;
        // Four characters and the NUL the raw encoder adds.
        made += static_cast<size_t>(Base64Encode(out, 5, carry, 3));
        WipeBytes(carry, sizeof carry);
        carried = 0;
    }
    // A length that is a multiple of 3 keeps the encoder from putting '=' in the middle of the
    // text.
    const size_t whole = bytes.size() - bytes.size() % 3;
    for (size_t at = 0; at < whole; at += kPart) {
        const size_t n = std::min(kPart, whole - at);
        made += static_cast<size_t>(Base64Encode(out + made, static_cast<int32_t>(Room(n)), bytes.data() + at,
                                                 static_cast<int32_t>(n)));
    }
    carried = bytes.size() - whole;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(whole), carried, carry);
    return made;
}

size_t TextEncoder::Finish(uint8_t* out)
{
    if (carried == 0)
        return 0;
    const auto made = static_cast<size_t>(Base64Encode(out, 5, carry, static_cast<int32_t>(carried)));
    WipeBytes(carry, sizeof carry);
    carried = 0;
    return made;
}
