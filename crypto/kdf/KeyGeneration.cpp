/*
 * Picks the derivation for a method and turns its outcome into a status. GenerateKey works on a
 * cipher context, filling its key and, if asked, its IV, while DeriveBytes fills a plain span with
 * no cipher bound; both share the scrypt checks and the reading of a refusal. Each tests the
 * methods in turn, so the last branch relies on the earlier ones having taken the rest.
 */
#include "crypto/kdf/KeyGeneration.h"

#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/kdf/Kdf.h"
#include "crypto/ciphers/SymCryptoCtx.h"
#include "crypto/kdf/MoreDerivations.h"
#include "buffer/AutoBuff.h"

namespace Veltra {

namespace {

// Why a derivation with a digest refused: a count below 1, or else the digest.
KeyGenStatus Refusal(const KeyGenParams& params)
{
    // Asked only after a failure, as the derivations return just false. With both at fault, the
    // count is reported.
    return params.iterations < 1 ? KeyGenStatus::BadIterations : KeyGenStatus::DigestRefused;
}

// The first fault found is the one reported. This must pass before ScryptN is called: an exponent
// of 30 gives 1073741824, while 31 would not fit int32_t.
KeyGenStatus CheckScrypt(const KeyGenParams& params)
{
    if (params.scryptR < 1)
        return KeyGenStatus::BadScryptR;
    if (params.scryptP < 1)
        return KeyGenStatus::BadScryptP;
    if (params.scryptExponent > kLargestScryptExponent)
        return KeyGenStatus::BadScryptN;
    return KeyGenStatus::Ok;
}

int32_t ScryptN(const KeyGenParams& params)
{
    return int32_t{1} << params.scryptExponent;
}

KeyGenStatus DeriveWithDigest(SymCryptoCtx& ctx, const KeyGenParams& params, const AutoBuff& pass,
                              const AutoBuff& salt, bool ivWanted)
{
    const EVP_MD* digest = FindDigest(params.digest);
    if (digest == nullptr)
        return KeyGenStatus::NoDigest;

    bool derived = false;
    if (params.method == KeyMethod::BytesToKey) {
        // ivWanted plays no part here: the IV comes from the same stream as the key and would
        // overwrite one drawn at random.
        derived = ctx.DeriveBytesToKey(pass, digest, salt.IsEmpty() ? nullptr : salt.Data(), salt.Length(),
                                       params.iterations);
    } else {
        // Drawn first, so a failed generator ends the call before the costly derivation. The IV
        // survives, as DerivePbkdf2 and DerivePkcs12 clear only the key.
        if (ivWanted && !ctx.GenerateRandomIv())
            return KeyGenStatus::RandomFailed;
        if (params.method == KeyMethod::Pbkdf2)
            derived = ctx.DerivePbkdf2(pass, salt, digest, params.iterations);
        else
            derived = ctx.DerivePkcs12(pass, salt, digest, params.iterations, params.pkcs12Id);
    }
    return derived ? KeyGenStatus::Ok : Refusal(params);
}

KeyGenStatus DeriveScrypt(SymCryptoCtx& ctx, const KeyGenParams& params, const AutoBuff& pass,
                          const AutoBuff& salt, bool ivWanted)
{
    if (ivWanted && !ctx.GenerateRandomIv())
        return KeyGenStatus::RandomFailed;
    // Checked after the IV is drawn, so refused parameters can still leave a new IV in the
    // context.
    const KeyGenStatus checked = CheckScrypt(params);
    if (checked != KeyGenStatus::Ok)
        return checked;
    if (!ctx.DeriveScrypt(pass, salt, ScryptN(params), params.scryptR, params.scryptP,
                          params.scryptMemoryLimit))
        return KeyGenStatus::ScryptRefused;
    return KeyGenStatus::Ok;
}

} // namespace

KeyGenStatus GenerateKey(SymCryptoCtx& ctx, const KeyGenParams& params, const AutoBuff& pass,
                         const AutoBuff& salt, bool ivWanted)
{
    // The command line's methods give raw output only; no cell's key comes from them.
    if (IsMoreMethod(params.method))
        return KeyGenStatus::KdfRefused;
    if (params.method == KeyMethod::Random)
        return ctx.GenerateRandom(ivWanted) ? KeyGenStatus::Ok : KeyGenStatus::RandomFailed;
    if (params.method == KeyMethod::Simple) {
        if (ivWanted && !ctx.GenerateRandomIv())
            return KeyGenStatus::RandomFailed;
        const AutoBuff noSalt;
        ctx.DeriveSimple(pass, noSalt);
        return KeyGenStatus::Ok;
    }
    if (UsesDigest(params.method))
        return DeriveWithDigest(ctx, params, pass, salt, ivWanted);
    // Only Scrypt is left by now; a method added to the window's list would land here too unless
    // handled above.
    return DeriveScrypt(ctx, params, pass, salt, ivWanted);
}

KeyGenStatus DeriveBytes(const KeyGenParams& params, const AutoBuff& pass, const AutoBuff& salt,
                         std::span<uint8_t> out)
{
    if (IsMoreMethod(params.method))
        return DeriveMoreBytes(params, pass, salt, out);
    if (params.method == KeyMethod::Random)
        return RandomBytes(out) ? KeyGenStatus::Ok : KeyGenStatus::RandomFailed;
    if (params.method == KeyMethod::Simple) {
        const AutoBuff noSalt;
        XorFold(pass, noSalt, out);
        return KeyGenStatus::Ok;
    }
    if (params.method == KeyMethod::Scrypt) {
        const KeyGenStatus checked = CheckScrypt(params);
        if (checked != KeyGenStatus::Ok)
            return checked;
        return Scrypt(pass, salt, ScryptN(params), params.scryptR, params.scryptP, params.scryptMemoryLimit,
                      out)
                   ? KeyGenStatus::Ok
                   : KeyGenStatus::ScryptRefused;
    }
    // Only Pbkdf2, Pkcs12 and BytesToKey get this far, so the last else below means BytesToKey,
    // whose stream is given here without a split into key and IV.
    const EVP_MD* digest = FindDigest(params.digest);
    if (digest == nullptr)
        return KeyGenStatus::NoDigest;
    bool derived = false;
    if (params.method == KeyMethod::Pbkdf2)
        derived = Pbkdf2(pass, salt, digest, params.iterations, out);
    else if (params.method == KeyMethod::Pkcs12)
        derived = Pkcs12KeyGen(pass, salt, digest, params.iterations, params.pkcs12Id, out);
    else
        derived = BytesToKey(pass, salt, digest, params.iterations, out);
    return derived ? KeyGenStatus::Ok : Refusal(params);
}

uint64_t ScryptMemoryNeed(uint32_t exponent, int32_t r, int32_t p)
{
    // An exponent of 64 or more would also shift out of range below.
    if (exponent > 63 || r < 1 || p < 1)
        return UINT64_MAX;
    const uint64_t n = uint64_t{1} << exponent;
    const uint64_t block = 128 * static_cast<uint64_t>(r);
    // N + 2 blocks for V and X, plus p blocks for B (OpenSSL's scrypt); saturate on overflow.
    if (n > (UINT64_MAX / block) - 2 - static_cast<uint64_t>(p))
        return UINT64_MAX;
    // Exponent 14, r = 8 and p = 1 make a block of 1024 bytes: 1024 * 16386 + 1024 = 16780288
    // bytes, about 16 MiB.
    return block * (n + 2) + block * static_cast<uint64_t>(p);
}

} // namespace Veltra
