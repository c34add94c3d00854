#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes that differ from one position and one seed to the next, for keys, nonces and messages
// whose values do not matter but must not repeat.
inline std::vector<uint8_t> Pattern(size_t length, int seed)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + static_cast<size_t>(seed) * 7 + 1);
    return bytes;
}
