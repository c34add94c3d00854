#pragma once

#include <cstdint>
#include <span>

#include "crypto/catalogue/CipherTable.h"

namespace Veltra {

// Keys that are weak whatever the cipher or MAC: all zero bytes, the key anyone tries first (and
// what padding an empty or zero key gives); for Poly1305 also a key whose r half (its first 16
// bytes, as clamped) or s half (its last 16) is all zero: with r zero every tag is s, and with s
// zero one tag gives away r, the polynomial's point (RFC 8439 §2.5).
enum class KeyWeakness { None, AllZero, ZeroPoly1305R, ZeroPoly1305S };

KeyWeakness CipherKeyWeakness(std::span<const uint8_t> key);
// d's MAC key: SipHash, Poly1305 or HMAC's.
KeyWeakness MacKeyWeakness(DigestId d, std::span<const uint8_t> key);

} // namespace Veltra
