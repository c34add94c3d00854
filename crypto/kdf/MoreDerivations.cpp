/*
 * Sends one key derivation request to the function for its method and turns that function's yes or
 * no into a KeyGenStatus. Argon2 branches off first because it needs no digest; the other methods
 * share one digest lookup. The reason for an Argon2 refusal travels apart from the status, in a
 * per-thread string.
 */
#include "crypto/kdf/MoreDerivations.h"

#include <string>

#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/kdf/ParamKdf.h"
#include "buffer/AutoBuff.h"
#include "buffer/WipeBytes.h"

namespace Veltra {

namespace {

// Written on a refusal and not cleared by a success, so read it only after Argon2Refused, on the
// same thread.
thread_local std::string g_argon2Refusal;

Argon2Type TypeOf(KeyMethod method)
{
    if (method == KeyMethod::Argon2i)
        return Argon2Type::Argon2i;
    if (method == KeyMethod::Argon2d)
        return Argon2Type::Argon2d;
    return Argon2Type::Argon2id;
}

HkdfStep StepOf(KeyMethod method)
{
    if (method == KeyMethod::HkdfExtract)
        return HkdfStep::ExtractOnly;
    if (method == KeyMethod::HkdfExpand)
        return HkdfStep::ExpandOnly;
    return HkdfStep::ExtractAndExpand;
}

KeyGenStatus DeriveArgon2(const KeyGenParams& params, const AutoBuff& pass, const AutoBuff& salt,
                          std::span<uint8_t> out)
{
    const Argon2Cost cost{params.argon2MemoryKiB, params.argon2Passes, params.argon2Lanes};
    // Checked before the library runs, so an oversized request allocates nothing. The limit is in
    // bytes: 65536 KiB with 4 lanes counts as 67108864.
    if (Argon2MemoryNeed(cost) > params.scryptMemoryLimit) {
        g_argon2Refusal = "its memory is over the limit";
        WipeBytes(out.data(), out.size());
        return KeyGenStatus::Argon2Refused;
    }
    return Argon2Derive(TypeOf(params.method), cost, pass.Bytes(), salt.Bytes(), params.secret,
                        params.associated, out, &g_argon2Refusal)
               ? KeyGenStatus::Ok
               : KeyGenStatus::Argon2Refused;
}

} // namespace

const char* LastArgon2Refusal()
{
    return g_argon2Refusal.c_str();
}

KeyGenStatus DeriveMoreBytes(const KeyGenParams& params, const AutoBuff& pass, const AutoBuff& salt,
                             std::span<uint8_t> out)
{
    if (IsArgon2(params.method))
        return DeriveArgon2(params, pass, salt, out);
    // Only KBKDF takes the CMAC cipher. With one set, HKDF and X9.63 get a null digest and end in
    // KdfRefused, not NoDigest.
    const EVP_MD* digest = params.cmacCipher ? nullptr : FindDigest(params.digest);
    if (digest == nullptr && !params.cmacCipher) {
        WipeBytes(out.data(), out.size());
        return KeyGenStatus::NoDigest;
    }
    // Stays false for a method no branch matches, which gives KdfRefused.
    bool derived = false;
    if (IsHkdf(params.method))
        derived = Hkdf(StepOf(params.method), digest, pass.Bytes(), salt.Bytes(), params.info, out);
    else if (params.method == KeyMethod::Kbkdf)
        derived = KbkdfCounter(digest, params.cmacCipher, pass.Bytes(), params.info, out);
    else if (params.method == KeyMethod::X963)
        derived = X963Kdf(digest, pass.Bytes(), params.info, out);
    return derived ? KeyGenStatus::Ok : KeyGenStatus::KdfRefused;
}

} // namespace Veltra
