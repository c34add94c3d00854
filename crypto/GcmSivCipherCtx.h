#pragma once

#include "AeadCipherCtx.h"

struct gcry_cipher_handle;

namespace Veltra {

struct GcryptLibrary;

// AES-GCM-SIV (RFC 8452) on libgcrypt's GCM-SIV mode: a 16 or 32-byte key, a 12-byte nonce, the
// 16-byte tag. It reads the message twice, so the message comes in one update (or none, for an
// empty one).
class GcmSivCipherCtx : public AeadCipherCtx
{
public:
    explicit GcmSivCipherCtx(size_t aesKeyLength);
    ~GcmSivCipherCtx() override;

    // False when libgcrypt could not be loaded.
    bool IsUsable() const { return gcrypt != nullptr; }

private:
    bool Start() override;
    bool AddAad(const uint8_t* in, size_t inLength) override;
    bool Process(uint8_t* out, const uint8_t* in, size_t inLength) override;
    bool Finish() override;
    void Close();

    const GcryptLibrary* gcrypt;
    gcry_cipher_handle* handle = nullptr;
    bool processed = false;
};

} // namespace Veltra
