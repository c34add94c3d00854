/*
 * Derives a subkey from the key and the long nonce in Start, then runs the message through an
 * inner OpenSSL context keyed with it. IsUsable must hold before Start, which calls through sodium
 * directly. AAD goes in before the message, and Finish comes last to produce or check the tag.
 */
#include "XChaCha20Poly1305Ctx.h"

#include <climits>
#include <cstring>

#include <openssl/crypto.h>

#include "SodiumLibrary.h"

namespace Veltra {

namespace {

constexpr size_t kKeyLength = 32;
constexpr size_t kNonceLength = 24;
// HChaCha20 takes the nonce's first 16 bytes; ChaCha20-Poly1305 the rest after 4 zero bytes.
constexpr size_t kHChaChaInput = 16;
constexpr size_t kInnerNonce = 12;

} // namespace

XChaCha20Poly1305Ctx::XChaCha20Poly1305Ctx()
    : AeadCipherCtx(kKeyLength, kNonceLength), sodium(Sodium()),
      chacha(EVP_CIPHER_fetch(nullptr, "ChaCha20-Poly1305", "provider=default")), inner(EVP_CIPHER_CTX_new())
{
}

XChaCha20Poly1305Ctx::~XChaCha20Poly1305Ctx()
{
    // Freeing the context wipes the subkey's state it holds.
    EVP_CIPHER_CTX_free(inner);
    EVP_CIPHER_free(chacha);
}

bool XChaCha20Poly1305Ctx::Start()
{
    uint8_t subkey[kKeyLength];
    uint8_t nonce[kInnerNonce] = {};
    std::memcpy(nonce + 4, iv + kHChaChaInput, kNonceLength - kHChaChaInput);
    const bool ok = sodium->hchacha20(subkey, iv, key, nullptr) == 0 &&
                    EVP_CipherInit_ex(inner, chacha, nullptr, subkey, nonce, Encrypting() ? 1 : 0) == 1;
    // Wiped on failure too, which is why the result waits in ok.
    OPENSSL_cleanse(subkey, sizeof subkey);
    return ok;
}

bool XChaCha20Poly1305Ctx::AddAad(const uint8_t* in, size_t inLength)
{
    int outLength = 0;
    // OpenSSL takes the length as int, so a longer input is refused before the cast could change
    // it.
    return inLength <= INT_MAX &&
           EVP_CipherUpdate(inner, nullptr, &outLength, in, static_cast<int>(inLength)) == 1;
}

bool XChaCha20Poly1305Ctx::Process(uint8_t* out, const uint8_t* in, size_t inLength)
{
    int outLength = 0;
    // An empty piece succeeds without reaching OpenSSL, so its pointers may be null.
    if (inLength == 0)
        return true;
    return inLength <= INT_MAX &&
           EVP_CipherUpdate(inner, out, &outLength, in, static_cast<int>(inLength)) == 1 &&
           static_cast<size_t>(outLength) == inLength;
}

bool XChaCha20Poly1305Ctx::Finish()
{
    // A stream cipher's final step writes nothing; the room is only asked for.
    uint8_t none[1];
    int outLength = 0;
    // The final call compares this tag and fails on a mismatch; until then the bytes Process wrote
    // are unverified.
    if (!Encrypting() &&
        EVP_CIPHER_CTX_ctrl(inner, EVP_CTRL_AEAD_SET_TAG, static_cast<int>(kTagLength), expectedTag) != 1)
        return false;
    if (EVP_CipherFinal_ex(inner, none, &outLength) != 1)
        return false;
    return !Encrypting() ||
           EVP_CIPHER_CTX_ctrl(inner, EVP_CTRL_AEAD_GET_TAG, static_cast<int>(kTagLength), tag) == 1;
}

} // namespace Veltra
