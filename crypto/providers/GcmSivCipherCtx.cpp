#include "crypto/providers/GcmSivCipherCtx.h"

#include "crypto/libraries/GcryptLibrary.h"

namespace Veltra {

namespace {

constexpr size_t kNonceLength = 12;

} // namespace

GcmSivCipherCtx::GcmSivCipherCtx(size_t aesKeyLength) : GcryptAeadCtx(aesKeyLength, kNonceLength) {}

bool GcmSivCipherCtx::Start()
{
    const int algorithm = KeyLength() == 16 ? GCRY_CIPHER_AES128 : GCRY_CIPHER_AES256;
    return Open(algorithm, GCRY_CIPHER_MODE_GCM_SIV) && gcrypt->cipherSetIv(handle, iv, IvLength()) == 0;
}

bool GcmSivCipherCtx::AddAad(const uint8_t* in, size_t inLength)
{
    // GCM-SIV's AAD is one string, the empty one being none.
    return inLength == 0 || gcrypt->cipherAuthenticate(handle, in, inLength) == 0;
}

bool GcmSivCipherCtx::Process(uint8_t* out, const uint8_t* in, size_t inLength)
{
    // The empty message has nothing to process: the tag step seals it.
    return inLength == 0 || ProcessOnce(out, in, inLength);
}

bool GcmSivCipherCtx::Finish()
{
    if (Encrypting())
        return gcrypt->cipherGetTag(handle, tag, kTagLength) == 0;
    // A message that was processed had its tag checked then (a failed check fails every later
    // step); the empty one is checked here.
    return processed || gcrypt->cipherCheckTag(handle, expectedTag, kTagLength) == 0;
}

} // namespace Veltra
