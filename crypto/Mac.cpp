/*
 * Computes digests and MACs over buffers and checks them against expected values. DigestBuffer and
 * ComputeMac clear the output, write the raw result into it and let ConvertForm turn it into text;
 * the two verify functions ask for the raw form and hand it to SameBytes. ComputeMac works through
 * OpenSSL's key objects: a key-generation context turns the raw key bytes into an EVP_PKEY, with
 * which the signing calls then produce the MAC. Its result value tells which step failed.
 */
#include "Mac.h"

#include <openssl/crypto.h>

#include "DigestCtx.h"
#include "buffer/AutoBuff.h"
#include "buffer/Base64Codec.h"
#include "buffer/HexCodec.h"

namespace Veltra {

namespace {

constexpr int kSipHashKeyLength = 16;
// A Poly1305 key is meant for one message only; a second message under the same key lets tags be
// forged.
constexpr int kPoly1305KeyLength = 32;

// Replaces the raw result by its text form; a failed conversion leaves the buffer empty, which the
// callers report.
void ConvertForm(AutoBuff& buffer, TextForm form)
{
    if (form == TextForm::Hex)
        HexEncode(buffer, true);
    else if (form == TextForm::Base64)
        Base64Encode(buffer);
}

// The time CRYPTO_memcmp takes does not depend on where the bytes differ; only a difference in
// length returns early. An empty expected value does not match, because both callers get here only
// with a non-empty computed one.
bool SameBytes(const AutoBuff& computed, const AutoBuff& expected)
{
    if (computed.Length() != expected.Length())
        return false;
    return CRYPTO_memcmp(computed.Data(), expected.Data(), static_cast<size_t>(computed.Length())) == 0;
}

// OpenSSL 3 accepts a SipHash, Poly1305 or CMAC key of the wrong length when it is set and refuses it
// only at sign-init. The length is checked at the set-key step instead, so such a key is reported
// there, as the key types' own contracts say.
bool KeyLengthFits(MacType type, const EVP_CIPHER* cipher, int keyLength)
{
    switch (type) {
    case MacType::SipHash:
        return keyLength == kSipHashKeyLength;
    case MacType::Poly1305:
        return keyLength == kPoly1305KeyLength;
    case MacType::Cmac:
        // ComputeMac has already turned away a null cipher for CMAC. A cipher of fixed key length
        // needs exactly that length, 16 bytes for AES-128, while one of variable length passes
        // here with any.
        return (EVP_CIPHER_get_flags(cipher) & EVP_CIPH_VARIABLE_LENGTH) != 0 ||
               keyLength == EVP_CIPHER_get_key_length(cipher);
    default:
        // HMAC takes a key of any length.
        return true;
    }
}

// The OpenSSL objects of one MAC computation, freed together on every way out.
struct MacObjects {
    EVP_PKEY_CTX* keyCtx = nullptr;
    EVP_PKEY* macKey = nullptr;
    EVP_MD_CTX* mdCtx = nullptr;

    MacObjects() = default;
    MacObjects(const MacObjects&) = delete;
    MacObjects& operator=(const MacObjects&) = delete;
    // OpenSSL's free functions accept null, so this works from whichever step ComputeMac returns.
    ~MacObjects()
    {
        EVP_MD_CTX_free(mdCtx);
        EVP_PKEY_CTX_free(keyCtx);
        EVP_PKEY_free(macKey);
    }
};

} // namespace

// Empty data gives NothingToDo, not the digest of the empty message.
DigestResult DigestBuffer(AutoBuff& out, const AutoBuff& data, const EVP_MD* digest, TextForm form,
                          int32_t requested)
{
    out.Clear();
    if (digest == nullptr || data.Length() < 1)
        return DigestResult::NothingToDo;
    const int size = EVP_MD_get_size(digest);
    // Room is made for the larger of the two lengths: SHA-256 with 0 requested reserves 32 + 1
    // bytes, and with 64 requested 64 + 1. The extra byte is for Terminate.
    const int n = requested > size ? requested : size;
    if (n < 1)
        return DigestResult::NothingToDo;
    if (n >= AutoBuff::kMaxSize || !out.Reserve(n + 1, true))
        return DigestResult::NoRoom;

    DigestCtx digestCtx(digest);
    const int written = digestCtx.Compute(data.Data(), data.Length(), out.Data(), requested);
    if (written == 0)
        return DigestResult::DigestFailed;
    out.SetLength(written);
    out.Terminate();
    ConvertForm(out, form);
    return out.IsEmpty() ? DigestResult::NoRoom : DigestResult::Ok;
}

// A digest that could not be computed counts as a mismatch. The requested length must be the one
// the expected value was made with.
bool VerifyDigestBuffer(const AutoBuff& expected, const AutoBuff& data, const EVP_MD* digest,
                        int32_t requested)
{
    AutoBuff computed;
    if (DigestBuffer(computed, data, digest, TextForm::Raw, requested) != DigestResult::Ok)
        return false;
    return SameBytes(computed, expected);
}

MacResult ComputeMac(AutoBuff& out, MacType type, const EVP_MD* digest, const EVP_CIPHER* cipher,
                     const uint8_t* key, int keyLength, const uint8_t* data, int dataLength, TextForm form)
{
    using enum MacResult;
    out.Clear();
    if (type == MacType::Hmac) {
        if (digest == nullptr)
            return MissingAlgorithm;
        // HMAC needs a digest of fixed output length, so extendable-output ones such as SHAKE are
        // turned away with a status of their own.
        if ((EVP_MD_get_flags(digest) & EVP_MD_FLAG_XOF) != 0)
            return XofDigest;
    }
    if (type == MacType::Cmac && cipher == nullptr)
        return MissingAlgorithm;

    MacObjects objects;
    // The enumerator is passed on as the key type, so MacType's values must equal OpenSSL's
    // EVP_PKEY_* numbers.
    objects.keyCtx = EVP_PKEY_CTX_new_id(static_cast<int>(type), nullptr);
    if (objects.keyCtx == nullptr)
        return NoKeyContext;
    if (EVP_PKEY_keygen_init(objects.keyCtx) <= 0)
        return KeygenInitFailed;
    // CMAC needs its cipher before the key, because setting the key already runs the cipher's key
    // setup.
    if (type == MacType::Cmac &&
        EVP_PKEY_CTX_ctrl(objects.keyCtx, -1, EVP_PKEY_OP_KEYGEN, EVP_PKEY_CTRL_CIPHER, 0,
                          const_cast<EVP_CIPHER*>(cipher)) <= 0)
        return CipherRefused;

    if (keyLength < 0 || (key == nullptr && keyLength > 0) || !KeyLengthFits(type, cipher, keyLength))
        return KeyRefused;
    // OpenSSL 3 refuses an empty HMAC key. HMAC pads a short key with zero bytes to the digest's
    // block (RFC 2104), so a single zero byte is the same key.
    static const uint8_t kZeroKey[1] = {0};
    if (type == MacType::Hmac && keyLength == 0) {
        key = kZeroKey;
        keyLength = 1;
    }
    if (EVP_PKEY_CTX_ctrl(objects.keyCtx, -1, EVP_PKEY_OP_KEYGEN, EVP_PKEY_CTRL_SET_MAC_KEY, keyLength,
                          const_cast<uint8_t*>(key)) <= 0)
        return KeyRefused;
    if (EVP_PKEY_keygen(objects.keyCtx, &objects.macKey) <= 0)
        return KeygenFailed;

    objects.mdCtx = EVP_MD_CTX_new();
    if (objects.mdCtx == nullptr)
        return NoDigestContext;
    // Owned by mdCtx and freed with it, which is why MacObjects does not hold it.
    EVP_PKEY_CTX* signCtx = nullptr;
    if (EVP_DigestSignInit(objects.mdCtx, &signCtx, digest, nullptr, objects.macKey) == 0)
        return SignInitFailed;
    // Checked before the cast below, which would turn a negative length into a huge one.
    if (dataLength < 0 || (data == nullptr && dataLength > 0))
        return SignUpdateFailed;
    if (EVP_DigestSignUpdate(objects.mdCtx, data, static_cast<size_t>(dataLength)) == 0)
        return SignUpdateFailed;

    // With a null output the first call only reports the length, 32 for HMAC with SHA-256; the
    // second call writes the MAC.
    size_t macLength = 0;
    if (EVP_DigestSignFinal(objects.mdCtx, nullptr, &macLength) == 0)
        return LengthFailed;
    if (macLength >= static_cast<size_t>(AutoBuff::kMaxSize) ||
        !out.Reserve(static_cast<int32_t>(macLength) + 1, true))
        return NoRoom;
    if (EVP_DigestSignFinal(objects.mdCtx, out.Data(), &macLength) == 0)
        return SignFailed;
    out.SetLength(static_cast<int32_t>(macLength));
    out.Terminate();
    ConvertForm(out, form);
    return out.IsEmpty() ? FormFailed : Ok;
}

// Passes no cipher, so CMAC ends in MissingAlgorithm here; a CMAC has to be computed through
// ComputeMac itself.
MacResult MacBuffer(AutoBuff& out, const AutoBuff& data, const AutoBuff& key, MacType type,
                    const EVP_MD* digest, TextForm form)
{
    return ComputeMac(out, type, digest, nullptr, key.Data(), key.Length(), data.Data(), data.Length(), form);
}

// A failed computation and a wrong MAC both give false. CMAC therefore never verifies here, as no
// cipher is passed.
bool VerifyMacBuffer(const AutoBuff& expected, const AutoBuff& data, const AutoBuff& key, MacType type,
                     const EVP_MD* digest)
{
    AutoBuff computed;
    if (ComputeMac(computed, type, digest, nullptr, key.Data(), key.Length(), data.Data(), data.Length(),
                   TextForm::Raw) != MacResult::Ok)
        return false;
    return SameBytes(computed, expected);
}

} // namespace Veltra
