#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/catalogue/CatalogueInfo.h"

namespace Veltra {

// One encryption or decryption of an AEAD cipher of our AEAD provider, as OpenSSL's own AEAD
// ciphers run one: the key and nonce (given together or apart; a cipher without a nonce starts on
// its key), the expected tag set before or after them, the AAD as updates without output, the
// message as updates, the final step, and the 16-byte tag after it. It keeps the library's
// contract: once a step has failed, every later one fails too, the final step included, so a
// forged tag fails at the update or at the final step, never at neither. The key, nonce and tags
// are wiped when the context goes.
class AeadCipherCtx
{
public:
    static constexpr size_t kTagLength = 16;
    // The catalogue's longest: AES-256-SIV's 64-byte key. The provider's ciphers are checked
    // against them where they are listed (AeadProvider.cpp).
    static constexpr size_t kMostKey = kLongestKey;
    static constexpr size_t kMostIv = kLongestIv;

    AeadCipherCtx(size_t keyLength, size_t ivLength);
    virtual ~AeadCipherCtx();

    AeadCipherCtx(const AeadCipherCtx&) = delete;
    AeadCipherCtx& operator=(const AeadCipherCtx&) = delete;

    size_t KeyLength() const { return keyLength; }
    size_t IvLength() const { return ivLength; }
    bool Encrypting() const { return encrypting; }

    // A null key or IV keeps the one set before; the cipher starts once it has both.
    bool Init(bool encrypt, const uint8_t* newKey, size_t newKeyLength, const uint8_t* newIv,
              size_t newIvLength);
    // A null out takes in as AAD, one associated-data string per call.
    bool Update(uint8_t* out, size_t* outLength, size_t outSize, const uint8_t* in, size_t inLength);
    // Encryption makes the tag; decryption checks the expected one, when the cipher did not yet.
    bool Final();
    bool SetExpectedTag(const uint8_t* bytes, size_t length);
    // The tag, once encryption has finished.
    bool GetTag(uint8_t* out, size_t length) const;

protected:
    // Starts the cipher with key and iv, both set.
    virtual bool Start() = 0;
    // One associated-data string; it may be empty.
    virtual bool AddAad(const uint8_t* in, size_t inLength) = 0;
    virtual bool Process(uint8_t* out, const uint8_t* in, size_t inLength) = 0;
    // Encryption writes the tag into tag; decryption checks expectedTag.
    virtual bool Finish() = 0;

    bool encrypting = true;
    uint8_t key[kMostKey] = {};
    uint8_t iv[kMostIv] = {};
    uint8_t tag[kTagLength] = {};
    uint8_t expectedTag[kTagLength] = {};
    bool expectedTagSet = false;

private:
    size_t keyLength;
    size_t ivLength;
    bool keySet = false;
    bool ivSet = false;
    bool started = false;
    bool finished = false;
    bool failed = false;
};

} // namespace Veltra
