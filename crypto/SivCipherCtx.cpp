#include "SivCipherCtx.h"

#include "GcryptLibrary.h"

namespace Veltra {

namespace {

// libgcrypt takes an address for an empty string too.
const uint8_t kNothing = 0;

const uint8_t* Bytes(const uint8_t* in)
{
    return in != nullptr ? in : &kNothing;
}

} // namespace

SivCipherCtx::SivCipherCtx(size_t sivKeyLength) : AeadCipherCtx(sivKeyLength, 0), gcrypt(Gcrypt()) {}

SivCipherCtx::~SivCipherCtx()
{
    Close();
}

void SivCipherCtx::Close()
{
    // Closing wipes the key schedule libgcrypt holds.
    if (handle != nullptr)
        gcrypt->cipherClose(handle);
    handle = nullptr;
}

bool SivCipherCtx::Start()
{
    Close();
    processed = false;
    if (gcrypt == nullptr)
        return false;
    // The key is two AES keys of the same length.
    const size_t aesKey = KeyLength() / 2;
    const int algorithm = aesKey == 16   ? GCRY_CIPHER_AES128
                          : aesKey == 24 ? GCRY_CIPHER_AES192
                                         : GCRY_CIPHER_AES256;
    if (gcrypt->cipherOpen(&handle, algorithm, GCRY_CIPHER_MODE_SIV, 0) != 0) {
        handle = nullptr;
        return false;
    }
    return gcrypt->cipherSetKey(handle, key, KeyLength()) == 0;
}

bool SivCipherCtx::AddAad(const uint8_t* in, size_t inLength)
{
    // libgcrypt counts the strings and refuses the 127th.
    return !processed && gcrypt->cipherAuthenticate(handle, Bytes(in), inLength) == 0;
}

bool SivCipherCtx::Process(uint8_t* out, const uint8_t* in, size_t inLength)
{
    if (processed)
        return false;
    if (Encrypting())
        processed = gcrypt->cipherEncrypt(handle, out, inLength, Bytes(in), inLength) == 0;
    else
        // libgcrypt checks the tag here and wipes what it decrypted when it does not match.
        processed = expectedTagSet &&
                    gcrypt->cipherCtl(handle, GCRYCTL_SET_DECRYPTION_TAG, expectedTag, kTagLength) == 0 &&
                    gcrypt->cipherDecrypt(handle, out, inLength, Bytes(in), inLength) == 0;
    return processed;
}

bool SivCipherCtx::Finish()
{
    // The message is S2V's last string even when empty, so an empty one is processed here.
    uint8_t none[1];
    if (!processed && !Process(none, nullptr, 0))
        return false;
    // Decryption checked the tag as it processed the message.
    return !Encrypting() || gcrypt->cipherGetTag(handle, tag, kTagLength) == 0;
}

} // namespace Veltra
