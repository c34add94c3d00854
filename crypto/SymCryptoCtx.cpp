#include "SymCryptoCtx.h"

#include <cstring>

#include <openssl/crypto.h>

#include "buffer/AutoBuff.h"
#include "buffer/HexCodec.h"

namespace Veltra {

namespace {

// Wipes the array, then copies as many of the bytes as fit.
bool Store(uint8_t* target, size_t capacity, std::span<const uint8_t> bytes)
{
    OPENSSL_cleanse(target, capacity);
    if (bytes.empty())
        return false;
    std::memcpy(target, bytes.data(), bytes.size() < capacity ? bytes.size() : capacity);
    return true;
}

} // namespace

SymCryptoCtx::~SymCryptoCtx()
{
    OPENSSL_cleanse(iv, sizeof iv);
    OPENSSL_cleanse(key, sizeof key);
}

int SymCryptoCtx::IvLength() const
{
    return cipher == nullptr ? 0 : EVP_CIPHER_get_iv_length(cipher);
}

int SymCryptoCtx::BlockSize() const
{
    return cipher == nullptr ? 0 : EVP_CIPHER_get_block_size(cipher);
}

int SymCryptoCtx::ModeValue() const
{
    return cipher == nullptr ? 0 : static_cast<int>(EVP_CIPHER_get_flags(cipher) & EVP_CIPH_MODE);
}

int SymCryptoCtx::OutputBound(int n) const
{
    // RFC 3217 adds an IV and a check value (16 bytes); RFC 5649 pads to 8 and adds 8: both
    // can exceed one block.
    if (ModeValue() == EVP_CIPH_WRAP_MODE)
        return n + 16;
    return n + BlockSize();
}

const EVP_CIPHER* SymCryptoCtx::BoundCipher() const
{
    return ctx == nullptr ? nullptr : EVP_CIPHER_CTX_get0_cipher(ctx);
}

bool SymCryptoCtx::SelectCipher(Cell cell)
{
    const EVP_CIPHER* cellCipher = CellCipher(cell);
    if (cellCipher != nullptr && !ReadyProvider(cell.cipher)) {
        ResetContext();
        cipher = nullptr;
        return false;
    }
    return SelectCipher(cellCipher);
}

bool SymCryptoCtx::SelectCipher(const EVP_CIPHER* newCipher)
{
    ResetContext();
    cipher = newCipher;
    return BindCipher(nullptr);
}

void SymCryptoCtx::ResetContext()
{
    if (ctx != nullptr)
        EVP_CIPHER_CTX_reset(ctx);
}

bool SymCryptoCtx::BindCipher(ENGINE* engine)
{
    if (ctx == nullptr || cipher == nullptr)
        return false;
    // OpenSSL refuses to initialise a wrap cipher on a context without this flag.
    if ((EVP_CIPHER_get_flags(cipher) & EVP_CIPH_MODE) == EVP_CIPH_WRAP_MODE)
        EVP_CIPHER_CTX_set_flags(ctx, EVP_CIPHER_CTX_FLAG_WRAP_ALLOW);
    return EVP_CipherInit_ex(ctx, cipher, engine, nullptr, nullptr, -1) == 1;
}

bool SymCryptoCtx::SetKey(std::span<const uint8_t> bytes)
{
    return Store(key, sizeof key, bytes);
}

bool SymCryptoCtx::SetIv(std::span<const uint8_t> bytes)
{
    return Store(iv, sizeof iv, bytes);
}

int SymCryptoCtx::KeyToHex(AutoBuff& out) const
{
    out.Clear();
    const int length = KeyLength();
    if (length < 1)
        return 0;
    return HexEncode(out, key, length, true);
}

int SymCryptoCtx::IvToHex(AutoBuff& out) const
{
    out.Clear();
    const int length = IvLength();
    if (length < 1)
        return 0;
    return HexEncode(out, iv, length, true);
}

const uint8_t* SymCryptoCtx::StartIv() const
{
    // Key wrap uses the default IVs of RFC 3394, RFC 5649 and RFC 3217.
    return ModeValue() == EVP_CIPH_WRAP_MODE ? nullptr : iv;
}

bool SymCryptoCtx::StartEncrypt()
{
    return EVP_EncryptInit_ex(ctx, nullptr, nullptr, key, StartIv()) == 1;
}

bool SymCryptoCtx::StartDecrypt()
{
    return EVP_DecryptInit_ex(ctx, nullptr, nullptr, key, StartIv()) == 1;
}

bool SymCryptoCtx::BindAead(int encrypt)
{
    if (EVP_CipherInit_ex(ctx, cipher, nullptr, nullptr, nullptr, encrypt) != 1)
        return false;
    // OpenSSL's CCM takes a 7-byte nonce unless told otherwise, and would silently ignore the
    // rest of the IV; the catalogue promises the cipher's whole IV length.
    return ModeValue() != EVP_CIPH_CCM_MODE ||
           EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_IVLEN, IvLength(), nullptr) == 1;
}

int SymCryptoCtx::UpdateEncrypt(uint8_t* out, const uint8_t* in, int inLen)
{
    int outl = 0;
    return EVP_EncryptUpdate(ctx, out, &outl, in, inLen) == 1 ? outl : -1;
}

int SymCryptoCtx::UpdateDecrypt(uint8_t* out, const uint8_t* in, int inLen)
{
    int outl = 0;
    return EVP_DecryptUpdate(ctx, out, &outl, in, inLen) == 1 ? outl : -1;
}

int SymCryptoCtx::FinishEncrypt(uint8_t* out)
{
    int outl = 0;
    return EVP_EncryptFinal_ex(ctx, out, &outl) == 1 ? outl : -1;
}

int SymCryptoCtx::FinishDecrypt(uint8_t* out)
{
    int outl = 0;
    return EVP_DecryptFinal_ex(ctx, out, &outl) == 1 ? outl : -1;
}

bool SymCryptoCtx::AddAadEncrypt(const uint8_t* aad, int aadLen, int totalLen)
{
    int outl = 0;
    // CCM must know the message length before it takes any AAD.
    if (ModeValue() == EVP_CIPH_CCM_MODE && aadLen > 0 && totalLen > 0 &&
        EVP_EncryptUpdate(ctx, nullptr, &outl, nullptr, totalLen) != 1)
        return false;
    return EVP_EncryptUpdate(ctx, nullptr, &outl, aad, aadLen) == 1;
}

bool SymCryptoCtx::AddAadDecrypt(const uint8_t* aad, int aadLen, int totalLen)
{
    int outl = 0;
    if (ModeValue() == EVP_CIPH_CCM_MODE && aadLen > 0 && totalLen > 0 &&
        EVP_DecryptUpdate(ctx, nullptr, &outl, nullptr, totalLen) != 1)
        return false;
    return EVP_DecryptUpdate(ctx, nullptr, &outl, aad, aadLen) == 1;
}

bool SymCryptoCtx::IsAead() const
{
    return cipher != nullptr && (EVP_CIPHER_get_flags(cipher) & EVP_CIPH_FLAG_AEAD_CIPHER) != 0;
}

bool SymCryptoCtx::GetTag(uint8_t* buf, int len)
{
    // OpenSSL 3's plain ciphers ignore a tag control instead of refusing it, so a cipher without
    // a tag is refused here.
    return IsAead() && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, len, buf) == 1;
}

bool SymCryptoCtx::SetTag(const uint8_t* buf, int len)
{
    // OpenSSL only reads the tag; the control's parameter is not const.
    return IsAead() && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_TAG, len, const_cast<uint8_t*>(buf)) == 1;
}

int SymCryptoCtx::Encrypt(uint8_t* out, int outCap, const uint8_t* in, int inLen)
{
    if (out == nullptr || in == nullptr || inLen < 1 || outCap < OutputBound(inLen))
        return 0;
    if (!StartEncrypt())
        return 0;
    const int n = UpdateEncrypt(out, in, inLen);
    if (n < 0)
        return 0;
    // A wrap is complete after its one update.
    if (ModeValue() == EVP_CIPH_WRAP_MODE)
        return n;
    const int f = FinishEncrypt(out + n);
    return f < 0 ? 0 : n + f;
}

int SymCryptoCtx::Decrypt(uint8_t* out, int outCap, const uint8_t* in, int inLen)
{
    if (out == nullptr || in == nullptr || inLen < 1 || outCap < OutputBound(inLen))
        return kFailed;
    if (!StartDecrypt())
        return kFailed;
    int n = UpdateDecrypt(out, in, inLen);
    // A wrap is complete after its one update.
    if (n >= 0 && ModeValue() != EVP_CIPH_WRAP_MODE) {
        const int f = FinishDecrypt(out + n);
        n = f < 0 ? -1 : n + f;
    }
    return n < 0 ? Refuse(out, outCap) : n;
}

int SymCryptoCtx::AeadEncrypt(uint8_t* out, int outCap, const uint8_t* in, int inLen, uint8_t* tag,
                              int tagLen, const uint8_t* aad, int aadLen)
{
    // A plain cipher would take the AAD as data and write it to a null output.
    if (out == nullptr || in == nullptr || tag == nullptr || aad == nullptr || inLen < 1 || tagLen < 1 ||
        outCap < OutputBound(inLen) || !IsAead())
        return 0;
    if (!BindAead(1))
        return 0;
    // CCM fixes its tag length before the key is set; the others keep 16.
    if (ModeValue() == EVP_CIPH_CCM_MODE && !SetTag(nullptr, tagLen))
        return 0;
    if (!StartEncrypt() || !AddAadEncrypt(aad, aadLen, inLen))
        return 0;
    const int n = UpdateEncrypt(out, in, inLen);
    if (n < 0)
        return 0;
    const int f = FinishEncrypt(out + n);
    if (f < 0 || !GetTag(tag, tagLen))
        return 0;
    return n + f;
}

int SymCryptoCtx::AeadDecrypt(uint8_t* out, int outCap, const uint8_t* in, int inLen, const uint8_t* tag,
                              int tagLen, const uint8_t* aad, int aadLen)
{
    // A null AAD would mean something else to OpenSSL; an empty one is the empty text.
    if (out == nullptr || in == nullptr || tag == nullptr || aad == nullptr || inLen < 1 || tagLen < 1 ||
        outCap < OutputBound(inLen))
        return kFailed;
    // Decryption mode must be set before OpenSSL accepts an expected tag.
    if (!BindAead(0) || !SetTag(tag, tagLen) || !StartDecrypt() || !AddAadDecrypt(aad, aadLen, inLen))
        return kFailed;
    // CCM checks the tag inside this single update and has no final step.
    int n = UpdateDecrypt(out, in, inLen);
    if (n >= 0 && ModeValue() != EVP_CIPH_CCM_MODE) {
        const int f = FinishDecrypt(out + n);
        n = f < 0 ? -1 : n + f;
    }
    // The bytes of a forged message must not outlive the failed check.
    return n < 0 ? Refuse(out, outCap) : n;
}

int SymCryptoCtx::Refuse(uint8_t* out, int outCap)
{
    OPENSSL_cleanse(out, static_cast<size_t>(outCap));
    return kFailed;
}

void SymCryptoCtx::WipeSecrets()
{
    OPENSSL_cleanse(iv, sizeof iv);
    OPENSSL_cleanse(key, sizeof key);
    // Resetting clears the key schedule the OpenSSL context holds; the cipher is bound again.
    if (ctx != nullptr && cipher != nullptr) {
        EVP_CIPHER_CTX_reset(ctx);
        BindCipher(nullptr);
    }
}

} // namespace Veltra
