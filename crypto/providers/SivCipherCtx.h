#pragma once

#include "crypto/providers/GcryptAeadCtx.h"

namespace Veltra {

// AES-SIV (RFC 5297) on libgcrypt's SIV mode: a key of 32, 48 or 64 bytes (the S2V key, then the
// CTR key), no nonce, the 16-byte tag V. Each AAD update is one string of S2V's list, the empty
// one too (libgcrypt takes 126, kMostSivAadStrings); the message, which may be empty, is the last.
// It reads the message twice, so the message comes in one update (or none, for an empty one).
class SivCipherCtx : public GcryptAeadCtx
{
public:
    explicit SivCipherCtx(size_t sivKeyLength);

private:
    bool Start() override;
    bool AddAad(const uint8_t* in, size_t inLength) override;
    bool Process(uint8_t* out, const uint8_t* in, size_t inLength) override;
    bool Finish() override;
};

} // namespace Veltra
