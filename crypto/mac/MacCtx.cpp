#include "crypto/mac/MacCtx.h"

#include <openssl/crypto.h>

#include "buffer/AutoBuff.h"

namespace Veltra {

namespace {

constexpr int kSipHashKeyLength = 16;
constexpr int kPoly1305KeyLength = 32;

// OpenSSL 3 accepts a SipHash, Poly1305 or CMAC key of the wrong length when it is set and refuses it
// only at sign-init. The length is checked at the set-key step instead, so such a key is reported
// there, as the key types' own contracts say.
bool KeyLengthFits(MacType type, const EVP_CIPHER* cipher, size_t keyLength)
{
    switch (type) {
    case MacType::SipHash:
        return keyLength == kSipHashKeyLength;
    case MacType::Poly1305:
        return keyLength == kPoly1305KeyLength;
    case MacType::Cmac:
        return (EVP_CIPHER_get_flags(cipher) & EVP_CIPH_VARIABLE_LENGTH) != 0 ||
               keyLength == static_cast<size_t>(EVP_CIPHER_get_key_length(cipher));
    default:
        return true;
    }
}

} // namespace

MacCtx::~MacCtx()
{
    Free();
}

void MacCtx::Free()
{
    EVP_MD_CTX_free(mdCtx);
    EVP_PKEY_CTX_free(keyCtx);
    EVP_PKEY_free(macKey);
    mdCtx = nullptr;
    keyCtx = nullptr;
    macKey = nullptr;
}

MacResult MacCtx::Start(MacType type, const EVP_MD* digest, const EVP_CIPHER* cipher,
                        std::span<const uint8_t> key)
{
    using enum MacResult;
    Free();
    if (type == MacType::Hmac) {
        if (digest == nullptr)
            return MissingAlgorithm;
        if ((EVP_MD_get_flags(digest) & EVP_MD_FLAG_XOF) != 0)
            return XofDigest;
    }
    if (type == MacType::Cmac && cipher == nullptr)
        return MissingAlgorithm;

    keyCtx = EVP_PKEY_CTX_new_id(static_cast<int>(type), nullptr);
    if (keyCtx == nullptr)
        return NoKeyContext;
    if (EVP_PKEY_keygen_init(keyCtx) <= 0)
        return KeygenInitFailed;
    if (type == MacType::Cmac && EVP_PKEY_CTX_ctrl(keyCtx, -1, EVP_PKEY_OP_KEYGEN, EVP_PKEY_CTRL_CIPHER, 0,
                                                   const_cast<EVP_CIPHER*>(cipher)) <= 0)
        return CipherRefused;

    if (key.size() > INT32_MAX || !KeyLengthFits(type, cipher, key.size()))
        return KeyRefused;
    // OpenSSL 3 refuses an empty HMAC key. HMAC pads a short key with zero bytes to the digest's
    // block (RFC 2104), so a single zero byte is the same key.
    static const uint8_t kZeroKey[1] = {0};
    if (type == MacType::Hmac && key.empty())
        key = kZeroKey;
    if (EVP_PKEY_CTX_ctrl(keyCtx, -1, EVP_PKEY_OP_KEYGEN, EVP_PKEY_CTRL_SET_MAC_KEY,
                          static_cast<int>(key.size()), const_cast<uint8_t*>(key.data())) <= 0)
        return KeyRefused;
    if (EVP_PKEY_keygen(keyCtx, &macKey) <= 0)
        return KeygenFailed;

    mdCtx = EVP_MD_CTX_new();
    if (mdCtx == nullptr)
        return NoDigestContext;
    EVP_PKEY_CTX* signCtx = nullptr;
    if (EVP_DigestSignInit(mdCtx, &signCtx, digest, nullptr, macKey) == 0) {
        EVP_MD_CTX_free(mdCtx);
        mdCtx = nullptr;
        return SignInitFailed;
    }
    return Ok;
}

MacResult MacCtx::Update(std::span<const uint8_t> data)
{
    if (mdCtx == nullptr || (!data.empty() && EVP_DigestSignUpdate(mdCtx, data.data(), data.size()) == 0))
        return MacResult::SignUpdateFailed;
    return MacResult::Ok;
}

MacResult MacCtx::Finish(AutoBuff& out)
{
    using enum MacResult;
    out.Clear();
    size_t macLength = 0;
    if (mdCtx == nullptr || EVP_DigestSignFinal(mdCtx, nullptr, &macLength) == 0)
        return LengthFailed;
    if (macLength >= static_cast<size_t>(AutoBuff::kMaxSize) ||
        !out.Reserve(static_cast<int32_t>(macLength) + 1, true))
        return NoRoom;
    if (EVP_DigestSignFinal(mdCtx, out.Data(), &macLength) == 0)
        return SignFailed;
    out.SetLength(static_cast<int32_t>(macLength));
    out.Terminate();
    return Ok;
}

bool SameBytes(std::span<const uint8_t> a, std::span<const uint8_t> b)
{
    return a.size() == b.size() && (a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0);
}

} // namespace Veltra
