#pragma once

#include <openssl/evp.h>

#include "AeadCipherCtx.h"

namespace Veltra {

struct SodiumLibrary;

// XChaCha20-Poly1305 (draft-irtf-cfrg-xchacha §2.3): HChaCha20 of the key and the nonce's first 16
// bytes (libsodium's) gives a subkey, with which OpenSSL's ChaCha20-Poly1305 runs on the nonce's
// last 8 bytes after four zero bytes. Updates of any length, as ChaCha20-Poly1305 takes them.
class XChaCha20Poly1305Ctx : public AeadCipherCtx
{
public:
    XChaCha20Poly1305Ctx();
    ~XChaCha20Poly1305Ctx() override;

    // False when libsodium or OpenSSL's ChaCha20-Poly1305 could not be had.
    bool IsUsable() const { return sodium != nullptr && inner != nullptr && chacha != nullptr; }

private:
    bool Start() override;
    bool AddAad(const uint8_t* in, size_t inLength) override;
    bool Process(uint8_t* out, const uint8_t* in, size_t inLength) override;
    bool Finish() override;

    const SodiumLibrary* sodium;
    EVP_CIPHER* chacha;
    EVP_CIPHER_CTX* inner;
};

} // namespace Veltra
