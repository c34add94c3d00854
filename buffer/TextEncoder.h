#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "TextDecoder.h"

// Encodes bytes that come in pieces as upper-case hex or Base64 (with "=" padding at the end), the
// text the same as the whole bytes would give. Base64 holds back up to two bytes for their group;
// they are wiped when they go.
class TextEncoder
{
public:
    explicit TextEncoder(TextCode textCode) : code(textCode) {}
    ~TextEncoder();

    // The room out needs for a piece of n bytes, and for Finish.
    static constexpr size_t Room(size_t n) { return 2 * n + 4; }
    // Encodes a piece into out; returns the characters written.
    size_t Feed(std::span<const uint8_t> bytes, uint8_t* out);
    // The bytes have ended: Base64's last group.
    size_t Finish(uint8_t* out);

private:
    TextCode code;
    uint8_t carry[3] = {};
    size_t carried = 0;
};
