#include "crypto/catalogue/WeakKeys.h"

#include <algorithm>

namespace Veltra {

namespace {

// A Poly1305 key is r, then s, 16 bytes each.
constexpr size_t kPoly1305Half = 16;

bool AllZero(std::span<const uint8_t> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

// r as Poly1305 uses it, clamped (RFC 8439 §2.5.1): zero when no bit the clamp keeps is set.
bool ZeroClampedR(std::span<const uint8_t> r)
{
    constexpr uint8_t kClamp[kPoly1305Half] = {0xFF, 0xFF, 0xFF, 0x0F, 0xFC, 0xFF, 0xFF, 0x0F,
                                               0xFC, 0xFF, 0xFF, 0x0F, 0xFC, 0xFF, 0xFF, 0x0F};
    for (size_t i = 0; i < kPoly1305Half; ++i)
        if ((r[i] & kClamp[i]) != 0)
            return false;
    return true;
}

} // namespace

KeyWeakness CipherKeyWeakness(std::span<const uint8_t> key)
{
    return !key.empty() && AllZero(key) ? KeyWeakness::AllZero : KeyWeakness::None;
}

KeyWeakness MacKeyWeakness(DigestId d, std::span<const uint8_t> key)
{
    const KeyWeakness whole = CipherKeyWeakness(key);
    if (whole != KeyWeakness::None || d != DigestId::Poly1305 || key.size() != 2 * kPoly1305Half)
        return whole;
    if (ZeroClampedR(key.first(kPoly1305Half)))
        return KeyWeakness::ZeroPoly1305R;
    if (AllZero(key.last(kPoly1305Half)))
        return KeyWeakness::ZeroPoly1305S;
    return KeyWeakness::None;
}

} // namespace Veltra
