#pragma once

#include <cstdint>

class AutoBuff;

// Hex text: two upper-case digits per byte, high nibble first (decoding takes either case). Every
// function returns the number of bytes or characters produced, or 0 for failure. Raw forms write a
// NUL after the output when the capacity has room for it.

int32_t HexEncode(uint8_t* out, int32_t capacity, const uint8_t* in, int32_t count);
// out may equal in: decoding in place.
int32_t HexDecode(uint8_t* out, int32_t capacity, const uint8_t* in, int32_t count);

int32_t HexEncode(AutoBuff& destination, const AutoBuff& source);
// bytes must not lie in the destination's storage, which a reserve may release.
int32_t HexEncode(AutoBuff& destination, const uint8_t* bytes, int32_t count);
int32_t HexDecode(AutoBuff& destination, const AutoBuff& source);

// In place. A failed encoding leaves the buffer without storage; a failed decoding leaves it
// empty with its storage kept.
int32_t HexEncode(AutoBuff& buffer);
int32_t HexDecode(AutoBuff& buffer);

// Whether the text holds nothing but hex digits and the white space, ':' and '-' that pasted hex
// carries between them: what StripNonHex may drop without changing what the text says.
bool IsSpacedHex(const AutoBuff& text);

// Keeps only 0-9, A-F and a-f, in their order; returns the new length.
int32_t StripNonHex(AutoBuff& buffer);
