#include "crypto/providers/SivCipherCtx.h"

#include "crypto/libraries/GcryptLibrary.h"

namespace Veltra {

namespace {

// libgcrypt takes an address for an empty string too.
const uint8_t kNothing = 0;

} // namespace

SivCipherCtx::SivCipherCtx(size_t sivKeyLength) : GcryptAeadCtx(sivKeyLength, 0) {}

bool SivCipherCtx::Start()
{
    // The key is two AES keys of the same length.
    const size_t aesKey = KeyLength() / 2;
    const int algorithm = aesKey == 16   ? GCRY_CIPHER_AES128
                          : aesKey == 24 ? GCRY_CIPHER_AES192
                                         : GCRY_CIPHER_AES256;
    return Open(algorithm, GCRY_CIPHER_MODE_SIV);
}

bool SivCipherCtx::AddAad(const uint8_t* in, size_t inLength)
{
    // libgcrypt counts the strings and refuses the 127th.
    return !processed && gcrypt->cipherAuthenticate(handle, in != nullptr ? in : &kNothing, inLength) == 0;
}

bool SivCipherCtx::Process(uint8_t* out, const uint8_t* in, size_t inLength)
{
    return ProcessOnce(out, in, inLength);
}

bool SivCipherCtx::Finish()
{
    // The message is S2V's last string even when empty, so an empty one is processed here.
    uint8_t none[1];
    if (!processed && !ProcessOnce(none, nullptr, 0))
        return false;
    // Decryption checked the tag as it processed the message.
    return !Encrypting() || gcrypt->cipherGetTag(handle, tag, kTagLength) == 0;
}

} // namespace Veltra
