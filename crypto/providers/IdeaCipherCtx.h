#pragma once

#include <cstddef>
#include <cstdint>

struct gcry_cipher_handle;

namespace Veltra {

struct GcryptLibrary;

enum class IdeaMode { Ecb, Cbc, Ofb, Cfb };

// One IDEA encryption or decryption as OpenSSL's own IDEA ciphers run it: PKCS#7 padding and a
// held-back last block for ECB and CBC, 64-bit OFB and CFB with a byte position inside the
// feedback block, updates of any length. The block function is libgcrypt's.
class IdeaCipherCtx
{
public:
    static constexpr size_t kBlockSize = 8;
    static constexpr size_t kKeyLength = 16;

    explicit IdeaCipherCtx(IdeaMode cipherMode);
    ~IdeaCipherCtx();

    IdeaCipherCtx(const IdeaCipherCtx&) = delete;
    IdeaCipherCtx& operator=(const IdeaCipherCtx&) = delete;

    // False when libgcrypt could not be loaded or could not give us a cipher handle.
    bool IsOpen() const { return handle != nullptr; }
    // A copy in the same state, or null.
    IdeaCipherCtx* Duplicate() const;

    // A null key or IV keeps the one set before; a null IV restarts from the last IV given.
    bool Init(bool encrypt, const uint8_t* newKey, size_t keyLength, const uint8_t* newIv, size_t ivLength);
    bool Update(uint8_t* out, size_t* outLength, size_t outSize, const uint8_t* in, size_t inLength);
    bool Final(uint8_t* out, size_t* outLength, size_t outSize);
    // Bare transformation without buffering or padding (EVP_Cipher); ECB and CBC need whole blocks.
    bool Cipher(uint8_t* out, size_t* outLength, size_t outSize, const uint8_t* in, size_t inLength);

    IdeaMode Mode() const { return mode; }
    bool IsBlockMode() const { return mode == IdeaMode::Ecb || mode == IdeaMode::Cbc; }
    size_t IvLength() const { return mode == IdeaMode::Ecb ? 0 : kBlockSize; }
    size_t BlockSize() const { return IsBlockMode() ? kBlockSize : 1; }

    bool Padding() const { return padding; }
    void SetPadding(bool on) { padding = on; }
    unsigned Num() const { return num; }
    bool SetNum(unsigned position);
    const uint8_t* OriginalIv() const { return oiv; }
    const uint8_t* UpdatedIv() const { return iv; }

private:
    bool Blocks(uint8_t* out, const uint8_t* in, size_t length);
    bool Stream(uint8_t* out, const uint8_t* in, size_t length);
    bool EncryptFeedback();
    bool LoadKey();
    bool LoadIv();

    IdeaMode mode;
    const GcryptLibrary* gcrypt;
    gcry_cipher_handle* handle = nullptr;
    bool encrypting = true;
    bool padding = true;
    bool keySet = false;
    bool ivSet = false;
    unsigned num = 0;
    size_t bufferLength = 0;
    uint8_t key[kKeyLength] = {};
    uint8_t oiv[kBlockSize] = {};
    uint8_t iv[kBlockSize] = {};
    uint8_t buffer[kBlockSize] = {};
};

} // namespace Veltra
