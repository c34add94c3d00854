/*
 * Runs one IDEA encryption or decryption over a libgcrypt handle, with buffering, padding and
 * feedback kept here. Init sets direction, key and IV; Update may then run many times, and Final
 * ends the message. ECB and CBC go through Blocks, which needs whole blocks, so buffer holds what
 * Update cannot pass on yet. OFB and CFB go through Stream, where num is the position in iv. The
 * chaining value moves on in iv, while oiv keeps the IV as given.
 */
#include "crypto/providers/IdeaCipherCtx.h"

#include <cstring>
#include <new>

#include "crypto/libraries/GcryptLibrary.h"
#include "buffer/WipeBytes.h"

namespace Veltra {

IdeaCipherCtx::IdeaCipherCtx(IdeaMode cipherMode) : mode(cipherMode), gcrypt(Gcrypt())
{
    if (gcrypt == nullptr)
        return;
    // CBC runs in libgcrypt's own CBC mode so that whole runs of blocks cost one call; the other
    // modes need only the block function.
    const int gcryMode = mode == IdeaMode::Cbc ? GCRY_CIPHER_MODE_CBC : GCRY_CIPHER_MODE_ECB;
    gcry_cipher_hd_t opened = nullptr;
    if (gcrypt->cipherOpen(&opened, GCRY_CIPHER_IDEA, gcryMode, 0) == 0)
        handle = opened;
}

IdeaCipherCtx::~IdeaCipherCtx()
{
    if (handle != nullptr)
        gcrypt->cipherClose(handle);
    WipeBytes(key, sizeof key);
    WipeBytes(oiv, sizeof oiv);
    WipeBytes(iv, sizeof iv);
    WipeBytes(buffer, sizeof buffer);
}

// The copy gets a handle of its own: the key schedule is rebuilt from key, and for CBC the
// chaining value is loaded from iv, so the copy can go on in mid-message.
IdeaCipherCtx* IdeaCipherCtx::Duplicate() const
{
    auto* copy = new (std::nothrow) IdeaCipherCtx(mode);
    if (copy == nullptr)
        return nullptr;
    copy->encrypting = encrypting;
    copy->padding = padding;
    copy->keySet = keySet;
    copy->ivSet = ivSet;
    copy->num = num;
    copy->bufferLength = bufferLength;
    std::memcpy(copy->key, key, sizeof key);
    std::memcpy(copy->oiv, oiv, sizeof oiv);
    std::memcpy(copy->iv, iv, sizeof iv);
    std::memcpy(copy->buffer, buffer, sizeof buffer);
    if (!copy->IsOpen() || (keySet && !copy->LoadKey()) || !copy->LoadIv()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

bool IdeaCipherCtx::LoadKey()
{
    return gcrypt->cipherSetKey(handle, key, kKeyLength) == 0;
}

bool IdeaCipherCtx::LoadIv()
{
    // Only CBC keeps its chaining value inside libgcrypt; the other modes keep theirs here.
    return mode != IdeaMode::Cbc || gcrypt->cipherSetIv(handle, iv, kBlockSize) == 0;
}

bool IdeaCipherCtx::Init(bool encrypt, const uint8_t* newKey, size_t keyLength, const uint8_t* newIv,
                         size_t ivLength)
{
    if (!IsOpen())
        return false;
    // Buffered bytes and the feedback position of an earlier message are dropped here; the padding
    // setting stays.
    encrypting = encrypt;
    num = 0;
    bufferLength = 0;
    if (mode != IdeaMode::Ecb) {
        if (newIv != nullptr) {
            if (ivLength != kBlockSize)
                return false;
            std::memcpy(oiv, newIv, kBlockSize);
            ivSet = true;
        }
        if (ivSet)
            std::memcpy(iv, oiv, kBlockSize);
    }
    if (newKey != nullptr) {
        if (keyLength != kKeyLength)
            return false;
        std::memcpy(key, newKey, kKeyLength);
        // A refused key leaves keySet false, so Update, Final and Cipher fail until a good one is
        // set.
        keySet = LoadKey();
        if (!keySet)
            return false;
    }
    return LoadIv();
}

bool IdeaCipherCtx::SetNum(unsigned position)
{
    if (position >= kBlockSize)
        return false;
    num = position;
    return true;
}

bool IdeaCipherCtx::Blocks(uint8_t* out, const uint8_t* in, size_t length)
{
    if (length == 0)
        return true;
    if (mode == IdeaMode::Ecb) {
        if (encrypting)
            return gcrypt->cipherEncrypt(handle, out, length, in, length) == 0;
        return gcrypt->cipherDecrypt(handle, out, length, in, length) == 0;
    }
    // From here on the mode is CBC. The last ciphertext block is the next chaining value;
    // libgcrypt holds it too, but Duplicate and UpdatedIv take it from iv.
    if (encrypting) {
        if (gcrypt->cipherEncrypt(handle, out, length, in, length) != 0)
            return false;
        std::memcpy(iv, out + length - kBlockSize, kBlockSize);
        return true;
    }
    // The input may be the output (in-place decryption), so the next chaining value is saved first.
    uint8_t next[kBlockSize];
    std::memcpy(next, in + length - kBlockSize, kBlockSize);
    const bool done = gcrypt->cipherDecrypt(handle, out, length, in, length) == 0;
    if (done)
        std::memcpy(iv, next, kBlockSize);
    return done;
}

// With a null input libgcrypt encrypts the output buffer in place, so iv becomes the next feedback
// block. The handle is in ECB mode here, and OFB and CFB use the encryption in both directions.
bool IdeaCipherCtx::EncryptFeedback()
{
    return gcrypt->cipherEncrypt(handle, iv, kBlockSize, nullptr, 0) == 0;
}

// A new feedback block is made whenever num is 0: 10 bytes from position 0 encrypt iv before bytes
// 0 and 8 and leave num at 2, where the next call goes on.
bool IdeaCipherCtx::Stream(uint8_t* out, const uint8_t* in, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (num == 0 && !EncryptFeedback())
            return false;
        // Read before out is written, since CFB decryption still needs the ciphertext byte when in
        // and out are the same buffer.
        const uint8_t byte = in[i];
        if (mode == IdeaMode::Ofb) {
            out[i] = byte ^ iv[num];
        } else if (encrypting) {
            iv[num] ^= byte;
            out[i] = iv[num];
        } else {
            out[i] = byte ^ iv[num];
            iv[num] = byte;
        }
        num = (num + 1) % kBlockSize;
    }
    return true;
}

bool IdeaCipherCtx::Update(uint8_t* out, size_t* outLength, size_t outSize, const uint8_t* in,
                           size_t inLength)
{
    *outLength = 0;
    if (!keySet)
        return false;
    if (inLength == 0)
        return true;
    if (!IsBlockMode()) {
        if (outSize < inLength || !Stream(out, in, inLength))
            return false;
        *outLength = inLength;
        return true;
    }

    // Fill a partly filled block first; whole blocks of the input then go straight through.
    size_t direct = inLength & ~(kBlockSize - 1);
    // With 5 bytes buffered and 20 coming in, 3 fill the block, 17 remain and direct is 16. An
    // encryption then writes 24 bytes and buffers 1. The mask works because kBlockSize is a power
    // of two.
    if (bufferLength != 0) {
        const size_t taken = inLength < kBlockSize - bufferLength ? inLength : kBlockSize - bufferLength;
        std::memcpy(buffer + bufferLength, in, taken);
        bufferLength += taken;
        in += taken;
        inLength -= taken;
        direct = inLength & ~(kBlockSize - 1);
    }
    size_t written = 0;
    // A decryption that ends on a block boundary keeps its last block back: it may be the padded one.
    if (bufferLength == kBlockSize && (encrypting || inLength > 0 || !padding)) {
        if (outSize < kBlockSize || !Blocks(out, buffer, kBlockSize))
            return false;
        bufferLength = 0;
        written = kBlockSize;
    }
    // A padded decryption of 16 bytes in one call writes 8 and keeps 8 for Final.
    if (direct > 0 && !encrypting && padding && direct == inLength)
        direct -= kBlockSize;
    if (outSize < written + direct)
        return false;
    if (!Blocks(out + written, in, direct))
        return false;
    written += direct;
    in += direct;
    inLength -= direct;
    if (inLength > 0) {
        if (inLength > kBlockSize - bufferLength)
            return false;
        std::memcpy(buffer + bufferLength, in, inLength);
        bufferLength += inLength;
    }
    *outLength = written;
    return true;
}

bool IdeaCipherCtx::Final(uint8_t* out, size_t* outLength, size_t outSize)
{
    *outLength = 0;
    if (!keySet)
        return false;
    if (!IsBlockMode())
        return true;
    if (encrypting) {
        if (padding) {
            // PKCS#7: always at least one byte of padding, a whole block when the data ended on a boundary.
            const auto pad = static_cast<uint8_t>(kBlockSize - bufferLength);
            std::memset(buffer + bufferLength, pad, pad);
            bufferLength = kBlockSize;
        } else if (bufferLength == 0) {
            return true;
        } else if (bufferLength != kBlockSize) {
            return false;
        }
        if (outSize < kBlockSize || !Blocks(out, buffer, kBlockSize))
            return false;
        bufferLength = 0;
        *outLength = kBlockSize;
        return true;
    }
    // A full block is the one Update held back. An empty buffer is fine only without padding,
    // since padded ciphertext has at least one block; a partial block is an error.
    if (bufferLength != kBlockSize)
        return bufferLength == 0 && !padding;
    if (!Blocks(buffer, buffer, kBlockSize))
        return false;
    size_t length = kBlockSize;
    if (padding) {
        // The last byte gives the pad length, 1 to 8, and that many bytes must all hold it: a 3
        // leaves 5 bytes of data.
        const uint8_t pad = buffer[kBlockSize - 1];
        if (pad == 0 || pad > kBlockSize)
            return false;
        for (size_t i = kBlockSize - pad; i < kBlockSize; ++i)
            if (buffer[i] != pad)
                return false;
        length -= pad;
    }
    if (outSize < length)
        return false;
    std::memcpy(out, buffer, length);
    WipeBytes(buffer, sizeof buffer);
    bufferLength = 0;
    *outLength = length;
    return true;
}

// Moves the same iv and num on as Update does, but leaves buffer alone, so bytes waiting there are
// not part of the result.
bool IdeaCipherCtx::Cipher(uint8_t* out, size_t* outLength, size_t outSize, const uint8_t* in,
                           size_t inLength)
{
    *outLength = 0;
    if (!keySet || outSize < inLength)
        return false;
    if (IsBlockMode()) {
        if (inLength % kBlockSize != 0 || !Blocks(out, in, inLength))
            return false;
    } else if (!Stream(out, in, inLength)) {
        return false;
    }
    *outLength = inLength;
    return true;
}

} // namespace Veltra
