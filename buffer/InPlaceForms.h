#pragma once

#include <cstdint>
#include <cstring>

#include "AutoBuff.h"

// The in-place forms the hex and Base64 codecs share; each codec supplies its raw step.
namespace in_place {

// Runs a raw decoder from the buffer's content into its own storage. A buffer without content is
// left untouched; a failed decoding leaves it empty with its storage kept.
template <typename RawDecode> int32_t Decode(AutoBuff& buffer, RawDecode decode)
{
    if (buffer.Data() == nullptr || buffer.Length() < 1)
        return 0;
    const int32_t produced = decode(buffer.Data(), buffer.Capacity(), buffer.Data(), buffer.Length());
    buffer.SetLength(produced);
    buffer.Terminate();
    return produced;
}

// Encodes into a new buffer and swaps it in, so a failure leaves the buffer without storage.
template <typename IntoEncode> int32_t Encode(AutoBuff& buffer, IntoEncode encode)
{
    AutoBuff encoded;
    const int32_t produced = encode(encoded, buffer);
    buffer.Swap(encoded);
    return produced;
}

// Keeps, at the front, the bytes `compact` keeps of the content up to its first NUL.
template <typename Compact> int32_t Filter(AutoBuff& buffer, Compact compact)
{
    if (buffer.Data() == nullptr)
        return 0;
    uint8_t* text = buffer.Data();
    const auto length = static_cast<size_t>(buffer.Length());
    const auto* nul = static_cast<const uint8_t*>(std::memchr(text, 0, length));
    const int32_t kept = compact(text, nul != nullptr ? static_cast<size_t>(nul - text) : length);
    buffer.SetLength(kept);
    buffer.Terminate();
    return kept;
}

} // namespace in_place
