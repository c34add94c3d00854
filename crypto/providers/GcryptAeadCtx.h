#pragma once

#include "crypto/providers/AeadCipherCtx.h"

struct gcry_cipher_handle;

namespace Veltra {

struct GcryptLibrary;

// An AEAD cipher of our provider on one of libgcrypt's modes that read the message twice
// (GCM-SIV, SIV): a cipher handle opened for each operation, keyed, and closed, which wipes its key
// schedule, when the next one starts or the context goes. The message comes in one call.
class GcryptAeadCtx : public AeadCipherCtx
{
public:
    // False when libgcrypt could not be loaded.
    bool IsUsable() const { return gcrypt != nullptr; }

protected:
    GcryptAeadCtx(size_t keyLength_, size_t ivLength_);
    ~GcryptAeadCtx() override;

    // Closes the handle before, then opens one of the algorithm and mode and sets the key.
    bool Open(int algorithm, int mode);
    // The whole message, encrypted, or decrypted with the expected tag checked; libgcrypt wipes
    // what it decrypted when the tag does not match. False the second time.
    bool ProcessOnce(uint8_t* out, const uint8_t* in, size_t inLength);

    const GcryptLibrary* gcrypt;
    gcry_cipher_handle* handle = nullptr;
    bool processed = false;

private:
    void Close();
};

} // namespace Veltra
