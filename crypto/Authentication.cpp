#include "Authentication.h"

#include "CryptoLibrary.h"
#include "Mac.h"
#include "buffer/AutoBuff.h"

namespace Veltra {

namespace {

constexpr int32_t kSipHashKeyDigits = 32;
constexpr int32_t kPoly1305KeyDigits = 64;

} // namespace

bool AuthNeedsKey(int d)
{
    return d < kFirstAuthDigest;
}

int AuthMacType(int d)
{
    if (d == kAuthSipHash)
        return kMacSipHash;
    if (d == kAuthPoly1305)
        return kMacPoly1305;
    return kMacHmac;
}

int32_t AuthKeyDigits(int d)
{
    if (d == kAuthSipHash)
        return kSipHashKeyDigits;
    if (d == kAuthPoly1305)
        return kPoly1305KeyDigits;
    return 0;
}

bool NormaliseAuthKey(AutoBuff& hexKey, int d)
{
    const int32_t target = AuthKeyDigits(d);
    if (target == 0)
        return false;
    const int32_t length = hexKey.Length();
    if (length < target)
        return hexKey.FillAt('0', target - length, length);
    if (length > target) {
        hexKey.SetLength(target);
        hexKey.Terminate();
        return true;
    }
    return false;
}

int AuthenticateBuffer(AutoBuff& out, const AutoBuff& data, const AutoBuff& key, int d, int form)
{
    const EVP_MD* digest = FindDigest(d);
    if (!key.IsEmpty())
        return MacBuffer(out, data, key, AuthMacType(d), digest, form);
    return DigestBuffer(out, data, digest, form, 0);
}

bool VerifyAuthentication(const AutoBuff& expected, const AutoBuff& data, const AutoBuff& key, int d)
{
    const EVP_MD* digest = FindDigest(d);
    if (!key.IsEmpty())
        return VerifyMacBuffer(expected, data, key, AuthMacType(d), digest);
    return VerifyDigestBuffer(expected, data, digest, 0);
}

} // namespace Veltra
