#pragma once

#include "crypto/providers/GcryptAeadCtx.h"

namespace Veltra {

// AES-GCM-SIV (RFC 8452) on libgcrypt's GCM-SIV mode: a 16 or 32-byte key, a 12-byte nonce, the
// 16-byte tag. It reads the message twice, so the message comes in one update (or none, for an
// empty one).
class GcmSivCipherCtx : public GcryptAeadCtx
{
public:
    explicit GcmSivCipherCtx(size_t aesKeyLength);

private:
    bool Start() override;
    bool AddAad(const uint8_t* in, size_t inLength) override;
    bool Process(uint8_t* out, const uint8_t* in, size_t inLength) override;
    bool Finish() override;
};

} // namespace Veltra
