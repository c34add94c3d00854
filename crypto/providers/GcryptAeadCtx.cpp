/*
 * Runs one message at a time through a libgcrypt cipher handle. Open must come first: it drops the
 * last handle and sets the key. ProcessOnce then succeeds at most once, its processed flag telling
 * later steps that the message went through.
 */
#include "crypto/providers/GcryptAeadCtx.h"

#include "crypto/libraries/GcryptLibrary.h"

namespace Veltra {

namespace {

// libgcrypt takes an address for an empty message too.
const uint8_t kNothing = 0;

} // namespace

GcryptAeadCtx::GcryptAeadCtx(size_t keyLength_, size_t ivLength_)
    : AeadCipherCtx(keyLength_, ivLength_), gcrypt(Gcrypt())
{
}

GcryptAeadCtx::~GcryptAeadCtx()
{
    Close();
}

void GcryptAeadCtx::Close()
{
    if (handle != nullptr)
        gcrypt->cipherClose(handle);
    handle = nullptr;
}

bool GcryptAeadCtx::Open(int algorithm, int mode)
{
    Close();
    processed = false;
    if (gcrypt == nullptr)
        return false;
    if (gcrypt->cipherOpen(&handle, algorithm, mode, 0) != 0) {
        handle = nullptr;
        return false;
    }
    return gcrypt->cipherSetKey(handle, key, KeyLength()) == 0;
}

bool GcryptAeadCtx::ProcessOnce(uint8_t* out, const uint8_t* in, size_t inLength)
{
    if (processed)
        return false;
    const uint8_t* from = in != nullptr ? in : &kNothing;
    // Decryption hands libgcrypt the expected tag first, because these modes need it before the
    // ciphertext; without one it fails before writing to out.
    if (Encrypting())
        processed = gcrypt->cipherEncrypt(handle, out, inLength, from, inLength) == 0;
    else
        processed = expectedTagSet &&
                    gcrypt->cipherCtl(handle, GCRYCTL_SET_DECRYPTION_TAG, expectedTag, kTagLength) == 0 &&
                    gcrypt->cipherDecrypt(handle, out, inLength, from, inLength) == 0;
    return processed;
}

} // namespace Veltra
