/*
 * Holds the state common to the AEAD ciphers and decides which calls are allowed when; derived
 * classes do the cryptography in Start, AddAad, Process and Finish. Init stores the key and nonce
 * and starts the cipher once both are there, Update passes on data, and Final closes the run. The
 * started, finished and failed flags gate these steps, and only Init resets them.
 */
#include "crypto/providers/AeadCipherCtx.h"

#include <cstring>

#include "buffer/WipeBytes.h"

namespace Veltra {

AeadCipherCtx::AeadCipherCtx(size_t keyLength_, size_t ivLength_)
    : keyLength(keyLength_), ivLength(ivLength_), ivSet(ivLength_ == 0)
{
}

AeadCipherCtx::~AeadCipherCtx()
{
    WipeBytes(key, sizeof key);
    WipeBytes(iv, sizeof iv);
    WipeBytes(tag, sizeof tag);
    WipeBytes(expectedTag, sizeof expectedTag);
}

bool AeadCipherCtx::Init(bool encrypt, const uint8_t* newKey, size_t newKeyLength, const uint8_t* newIv,
                         size_t newIvLength)
{
    encrypting = encrypt;
    if (newKey != nullptr) {
        if (newKeyLength != keyLength || newKeyLength > sizeof key)
            return false;
        std::memcpy(key, newKey, keyLength);
        keySet = true;
    }
    if (newIv != nullptr) {
        if (newIvLength != ivLength || newIvLength > sizeof iv)
            return false;
        std::memcpy(iv, newIv, ivLength);
        ivSet = true;
    }
    started = false;
    finished = false;
    failed = false;
    WipeBytes(tag, sizeof tag);
    // Having just one of the two is no error: true means accepted, while Update and Final keep
    // failing until a later Init supplies the other.
    if (!keySet || !ivSet)
        return true;
    started = Start();
    return started;
}

bool AeadCipherCtx::Update(uint8_t* out, size_t* outLength, size_t outSize, const uint8_t* in,
                           size_t inLength)
{
    *outLength = 0;
    if (!started || finished || failed)
        return false;
    // Output is as long as input, so 16 bytes into room for 15 fail, and that failure blocks the
    // run until the next Init.
    const bool done =
        out == nullptr ? AddAad(in, inLength) : outSize >= inLength && Process(out, in, inLength);
    failed = !done;
    if (done && out != nullptr)
        *outLength = inLength;
    return done;
}

bool AeadCipherCtx::Final()
{
    if (!started || finished || failed || (!encrypting && !expectedTagSet))
        return false;
    finished = Finish();
    failed = !finished;
    return finished;
}

bool AeadCipherCtx::SetExpectedTag(const uint8_t* bytes, size_t length)
{
    // Only the length may be set without the bytes, and it is fixed.
    if (length != kTagLength)
        return false;
    if (bytes == nullptr)
        return true;
    // A new object counts as encrypting, so Init for decryption has to come before the tag bytes.
    if (encrypting)
        return false;
    std::memcpy(expectedTag, bytes, kTagLength);
    expectedTagSet = true;
    return true;
}

bool AeadCipherCtx::GetTag(uint8_t* out, size_t length) const
{
    if (!encrypting || !finished || length != kTagLength)
        return false;
    std::memcpy(out, tag, kTagLength);
    return true;
}

} // namespace Veltra
