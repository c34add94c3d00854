#pragma once

#include <cstdint>

class AutoBuff;

// Base64 text (RFC 4648 alphabet, "=" padding, no line breaks). Every function returns the number
// of bytes or characters produced, or 0 for failure. Raw forms write a NUL after the output when
// the capacity has room for it.

int32_t Base64EncodedSize(int32_t n);
int32_t Base64DecodedSize(int32_t n);

int32_t Base64Encode(uint8_t* out, int32_t capacity, const uint8_t* in, int32_t count);
// out may equal in: decoding in place. "=" is accepted only as padding of the last group ("xx==",
// "xxx="). Three bytes are written for every group, padding included, and the NUL goes after them.
int32_t Base64Decode(uint8_t* out, int32_t capacity, const uint8_t* in, int32_t count);

int32_t Base64Encode(AutoBuff& destination, const AutoBuff& source);
int32_t Base64Decode(AutoBuff& destination, const AutoBuff& source);

// In place. A failed encoding leaves the buffer without storage; a failed decoding leaves it
// empty with its storage kept.
int32_t Base64Encode(AutoBuff& buffer);
int32_t Base64Decode(AutoBuff& buffer);
