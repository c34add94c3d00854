#include "GcmSivCipherCtx.h"

#include "GcryptLibrary.h"

namespace Veltra {

namespace {

constexpr size_t kNonceLength = 12;

} // namespace

GcmSivCipherCtx::GcmSivCipherCtx(size_t aesKeyLength)
    : AeadCipherCtx(aesKeyLength, kNonceLength), gcrypt(Gcrypt())
{
}

GcmSivCipherCtx::~GcmSivCipherCtx()
{
    Close();
}

void GcmSivCipherCtx::Close()
{
    // Closing wipes the key schedule libgcrypt holds.
    if (handle != nullptr)
        gcrypt->cipherClose(handle);
    handle = nullptr;
}

bool GcmSivCipherCtx::Start()
{
    Close();
    processed = false;
    if (gcrypt == nullptr)
        return false;
    const int algorithm = KeyLength() == 16 ? GCRY_CIPHER_AES128 : GCRY_CIPHER_AES256;
    if (gcrypt->cipherOpen(&handle, algorithm, GCRY_CIPHER_MODE_GCM_SIV, 0) != 0) {
        handle = nullptr;
        return false;
    }
    return gcrypt->cipherSetKey(handle, key, KeyLength()) == 0 &&
           gcrypt->cipherSetIv(handle, iv, IvLength()) == 0;
}

bool GcmSivCipherCtx::AddAad(const uint8_t* in, size_t inLength)
{
    // GCM-SIV's AAD is one string, the empty one being none.
    return inLength == 0 || gcrypt->cipherAuthenticate(handle, in, inLength) == 0;
}

bool GcmSivCipherCtx::Process(uint8_t* out, const uint8_t* in, size_t inLength)
{
    // The empty message has nothing to process: the tag step seals it.
    if (inLength == 0)
        return true;
    if (processed)
        return false;
    if (Encrypting())
        processed = gcrypt->cipherEncrypt(handle, out, inLength, in, inLength) == 0;
    else
        // libgcrypt checks the tag here and wipes what it decrypted when it does not match.
        processed = expectedTagSet &&
                    gcrypt->cipherCtl(handle, GCRYCTL_SET_DECRYPTION_TAG, expectedTag, kTagLength) == 0 &&
                    gcrypt->cipherDecrypt(handle, out, inLength, in, inLength) == 0;
    return processed;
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
