/*
 * Computes or checks a MAC when there is a key and a bare digest when there is none.
 * AuthenticateBuffer and VerifyAuthentication make that choice in the same way and take the MAC
 * type from AuthMacType, so a change to one must be made to the other. Neither calls
 * NormaliseAuthKey: a key goes on at the length it was given.
 */
#include "Authentication.h"

#include "CatalogueInfo.h"
#include "buffer/AutoBuff.h"

namespace Veltra {

namespace {

// Two digits stand for a byte, so these are keys of 16 and 32 bytes.
constexpr int32_t kSipHashKeyDigits = 32;
constexpr int32_t kPoly1305KeyDigits = 64;

} // namespace

bool AuthNeedsKey(DigestId d)
{
    return d < kFirstAuthDigest;
}

MacType AuthMacType(DigestId d)
{
    if (d == DigestId::SipHash)
        return MacType::SipHash;
    if (d == DigestId::Poly1305)
        return MacType::Poly1305;
    return MacType::Hmac;
}

int32_t AuthKeyDigits(DigestId d)
{
    if (d == DigestId::SipHash)
        return kSipHashKeyDigits;
    if (d == DigestId::Poly1305)
        return kPoly1305KeyDigits;
    return 0;
}

bool NormaliseAuthKey(AutoBuff& hexKey, DigestId d)
{
    const int32_t target = AuthKeyDigits(d);
    if (target == 0)
        return false;
    const int32_t length = hexKey.Length();
    // For SipHash, 30 digits get two zeros from index 30 on, and 40 digits are cut to the first
    // 32. A key of the right length falls through to false, as unchanged.
    if (length < target)
        return hexKey.FillAt('0', target - length, length);
    if (length > target) {
        hexKey.SetLength(target);
        hexKey.Terminate();
        return true;
    }
    return false;
}

AuthResult AuthenticateBuffer(AutoBuff& out, const AutoBuff& data, const AutoBuff& key, DigestId d,
                              TextForm form)
{
    const EVP_MD* digest = FindDigest(d);
    AuthResult result;
    // keyed tells the caller which of mac and digest was set by this call.
    result.keyed = !key.IsEmpty();
    if (result.keyed)
        result.mac = MacBuffer(out, data, key, AuthMacType(d), digest, form);
    else
        result.digest = DigestBuffer(out, data, digest, form, 0);
    return result;
}

bool VerifyAuthentication(const AutoBuff& expected, const AutoBuff& data, const AutoBuff& key, DigestId d)
{
    const EVP_MD* digest = FindDigest(d);
    if (!key.IsEmpty())
        return VerifyMacBuffer(expected, data, key, AuthMacType(d), digest);
    return VerifyDigestBuffer(expected, data, digest, 0);
}

} // namespace Veltra
