/*
 * Puts a key, and an IV where one is wanted, into a SymCryptoCtx and reports the cause of a
 * failure as a status. GenerateKey branches on the method: random bytes and the simple fold are
 * handled there, the rest by a helper for the digest-based derivations or the one for scrypt. The
 * context supplies the key length, so its cipher must be set first.
 */
#include "KeyGeneration.h"

#include "CatalogueInfo.h"
#include "SymCryptoCtx.h"
#include "buffer/AutoBuff.h"

namespace Veltra {

namespace {

KeyGenStatus DeriveWithDigest(SymCryptoCtx& ctx, const KeyGenParams& params, const AutoBuff& pass,
                              const AutoBuff& salt, bool ivWanted)
{
    const EVP_MD* digest = FindDigest(params.digest);
    if (digest == nullptr)
        return KeyGenStatus::NoDigest;

    bool derived = false;
    // EVP_BytesToKey derives the IV along with the key, so ivWanted plays no part here and no
    // random IV is drawn.
    if (params.method == KeyMethod::BytesToKey) {
        derived = ctx.DeriveBytesToKey(pass, digest, salt.IsEmpty() ? nullptr : salt.Data(), salt.Length(),
                                       params.iterations);
    } else {
        // These two derivations write only the key, so a wanted IV has to come from the random
        // generator.
        if (ivWanted && !ctx.GenerateRandomIv())
            return KeyGenStatus::RandomFailed;
        if (params.method == KeyMethod::Pbkdf2)
            derived = ctx.DerivePbkdf2(pass, salt, digest, params.iterations);
        else
            derived = ctx.DerivePkcs12(pass, salt, digest, params.iterations, params.pkcs12Id);
    }
    if (derived)
        return KeyGenStatus::Ok;
    // A count below 1 is refused by the derivation; so is PKCS#12 with nothing at all to hash.
    // Any other refusal comes from the digest.
    if (params.iterations < 1)
        return KeyGenStatus::BadIterations;
    if (params.method == KeyMethod::Pkcs12 && pass.IsEmpty() && salt.IsEmpty())
        return KeyGenStatus::EmptyPassAndSalt;
    return KeyGenStatus::DigestRefused;
}

KeyGenStatus DeriveScrypt(SymCryptoCtx& ctx, const KeyGenParams& params, const AutoBuff& pass,
                          const AutoBuff& salt, bool ivWanted)
{
    if (ivWanted && !ctx.GenerateRandomIv())
        return KeyGenStatus::RandomFailed;
    if (params.scryptR < 1)
        return KeyGenStatus::BadScryptR;
    if (params.scryptP < 1)
        return KeyGenStatus::BadScryptP;
    // Must come before the shift below: n is a signed 32-bit number, so the exponent has to stay
    // under 31. An exponent of 14 gives N = 16384.
    if (params.scryptExponent > kLargestScryptExponent)
        return KeyGenStatus::BadScryptN;
    const int32_t n = int32_t{1} << params.scryptExponent;
    if (!ctx.DeriveScrypt(pass, salt, n, params.scryptR, params.scryptP, kScryptMemoryLimit))
        return KeyGenStatus::ScryptRefused;
    return KeyGenStatus::Ok;
}

} // namespace

KeyGenStatus GenerateKey(SymCryptoCtx& ctx, const KeyGenParams& params, const AutoBuff& pass,
                         const AutoBuff& salt, bool ivWanted)
{
    if (params.method == KeyMethod::Random)
        return ctx.GenerateRandom(ivWanted) ? KeyGenStatus::Ok : KeyGenStatus::RandomFailed;
    if (params.method == KeyMethod::Simple) {
        if (ivWanted && !ctx.GenerateRandomIv())
            return KeyGenStatus::RandomFailed;
        // The simple method leaves the caller's salt out: an empty one takes its place.
        const AutoBuff noSalt;
        ctx.DeriveSimple(pass, noSalt);
        return KeyGenStatus::Ok;
    }
    if (UsesDigest(params.method))
        return DeriveWithDigest(ctx, params, pass, salt, ivWanted);
    return DeriveScrypt(ctx, params, pass, salt, ivWanted);
}

// Example: exponent 14, r = 8 and p = 1 give blocks of 1024 bytes, so 1024 * 16386 + 1024 =
// 16,780,288 bytes.
uint64_t ScryptMemoryNeed(uint32_t exponent, int32_t r, int32_t p)
{
    // A shift by 64 or more is undefined, and r = 0 would make the division below divide by zero.
    // The largest value reads as more than a limit can grant.
    if (exponent > 63 || r < 1 || p < 1)
        return UINT64_MAX;
    const uint64_t n = uint64_t{1} << exponent;
    // r is widened first, since 128 * r would overflow 32 bits from r = 2^24 on.
    const uint64_t block = 128 * static_cast<uint64_t>(r);
    // N + 2 blocks for V and X, plus p blocks for B (OpenSSL's scrypt); saturate on overflow.
    if (n > (UINT64_MAX / block) - 2 - static_cast<uint64_t>(p))
        return UINT64_MAX;
    return block * (n + 2) + block * static_cast<uint64_t>(p);
}

} // namespace Veltra
