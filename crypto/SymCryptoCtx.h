#pragma once

#include <cstdint>

#include "BaseCryptoCtx.h"

class AutoBuff;

namespace Veltra {

// The cipher context with its key and IV: selection, key and IV as hex text, the one-shot
// operations (SymCryptoCtx.cpp) and the key derivations (KeyDerivation.cpp).
class SymCryptoCtx : public BaseCryptoCtx
{
public:
    static constexpr int kIvSize = 16;
    static constexpr int kKeySize = 64;
    static constexpr int kWrapMode = 0x10002;
    static constexpr int kCcmMode = 7;
    // What the decryptions return when they fail; 0 is the length of an empty cleartext.
    static constexpr int kFailed = -1;

    SymCryptoCtx() = default;
    ~SymCryptoCtx() override;

    int IvLength() const;
    int BlockSize() const;
    int ModeValue() const;
    int OutputBound(int n) const;

    bool SelectCipher(const EVP_CIPHER* newCipher);
    void ReleaseContext();

    bool SetIv(const char* hexText);
    bool SetKey(const char* keyHex, const char* ivHex);
    int KeyToHex(AutoBuff& out) const;
    int IvToHex(AutoBuff& out) const;

    // The encryptions return the output length, 0 on failure. The decryptions return the
    // cleartext length or kFailed; a failure after the cipher ran wipes out[0, outCap), so nothing
    // decrypted outlives it.
    int Encrypt(uint8_t* out, int outCap, const uint8_t* in, int inLen);
    int Decrypt(uint8_t* out, int outCap, const uint8_t* in, int inLen);
    int AeadEncrypt(uint8_t* out, int outCap, const uint8_t* in, int inLen, uint8_t* tag, int tagLen,
                    const uint8_t* aad, int aadLen);
    int AeadDecrypt(uint8_t* out, int outCap, const uint8_t* in, int inLen, const uint8_t* tag,
                    int tagLen, const uint8_t* aad, int aadLen);

    bool DeriveScrypt(const AutoBuff& pass, const AutoBuff& salt, int32_t n, int32_t r, int32_t p,
                      int32_t maxMemory);
    bool DerivePbkdf2(const AutoBuff& pass, const AutoBuff& salt, const EVP_MD* digest,
                      int32_t iterations);
    bool DerivePkcs12(const AutoBuff& pass, const AutoBuff& salt, const EVP_MD* digest,
                      int32_t iterations, int32_t id);
    // The salt's first 8 bytes count; a shorter salt is padded with zero bytes and an empty or
    // null one means no salt.
    bool DeriveBytesToKey(const AutoBuff& pass, const EVP_MD* digest, const uint8_t* salt,
                          int32_t saltLength, int32_t count);
    bool GenerateRandom(bool withIv);
    bool GenerateRandomIv();
    // Folds the pass phrase and then the salt, every byte of both, into the key.
    bool DeriveSimple(const AutoBuff& pass, const AutoBuff& salt);

    // Zeroes the key and IV and the key schedule held by the OpenSSL context; the cipher stays
    // selected.
    void WipeSecrets();

    // Read-only views for tests and the command line; the arrays stay owned here.
    const uint8_t* KeyBytes() const { return key; }
    const uint8_t* IvBytes() const { return iv; }
    const EVP_CIPHER* Cipher() const { return cipher; }
    // The cipher the OpenSSL context is bound to (null when none is).
    const EVP_CIPHER* BoundCipher() const;

private:
    void ResetContext();
    bool BindCipher(ENGINE* engine);
    bool BindAead(int encrypt);
    static int Refuse(uint8_t* out, int outCap);
    bool StartEncrypt();
    bool StartDecrypt();
    int UpdateEncrypt(uint8_t* out, const uint8_t* in, int inLen);
    int UpdateDecrypt(uint8_t* out, const uint8_t* in, int inLen);
    int FinishEncrypt(uint8_t* out);
    int FinishDecrypt(uint8_t* out);
    bool AddAadEncrypt(const uint8_t* aad, int aadLen, int totalLen);
    bool AddAadDecrypt(const uint8_t* aad, int aadLen, int totalLen);
    bool GetTag(uint8_t* buf, int len);
    bool SetTag(const uint8_t* buf, int len);
    const uint8_t* StartIv() const;
    bool IsAead() const;

    uint8_t iv[kIvSize] = {};
    uint8_t key[kKeySize] = {};
};

} // namespace Veltra
