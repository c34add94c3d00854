#include "crypto/ciphers/SymCryptoCtx.h"

#include <cstring>

#include "crypto/catalogue/CommandLineCiphers.h"
#include "buffer/AutoBuff.h"
#include "buffer/HexCodec.h"
#include "buffer/WipeBytes.h"

namespace Veltra {

namespace {

// Wipes the array, then copies as many of the bytes as fit.
bool Store(uint8_t* target, size_t capacity, std::span<const uint8_t> bytes)
{
    WipeBytes(target, capacity);
    if (bytes.empty())
        return false;
    std::memcpy(target, bytes.data(), bytes.size() < capacity ? bytes.size() : capacity);
    return true;
}

} // namespace

SymCryptoCtx::~SymCryptoCtx()
{
    WipeBytes(iv, sizeof iv);
    WipeBytes(key, sizeof key);
}

int SymCryptoCtx::IvLength() const
{
    if (cipher == nullptr)
        return 0;
    switch (subkey) {
    case Subkey::XChaCha:
        return kXChaChaNonceLength;
    case Subkey::XAes:
        return kXAesNonceLength;
    case Subkey::None:
        break;
    }
    return EVP_CIPHER_get_iv_length(cipher);
}

int SymCryptoCtx::BlockSize() const
{
    return cipher == nullptr ? 0 : EVP_CIPHER_get_block_size(cipher);
}

int SymCryptoCtx::ModeValue() const
{
    return cipher == nullptr ? 0 : static_cast<int>(EVP_CIPHER_get_flags(cipher) & EVP_CIPH_MODE);
}

int SymCryptoCtx::Overhead() const
{
    // RFC 3217 adds an IV and a check value (16 bytes); RFC 5649 pads to 8 and adds 8: both
    // can exceed one block.
    return ModeValue() == EVP_CIPH_WRAP_MODE ? 16 : BlockSize();
}

int SymCryptoCtx::OutputBound(int n) const
{
    return n + Overhead();
}

size_t SymCryptoCtx::StreamRoom(size_t inLength) const
{
    return inLength + static_cast<size_t>(Overhead());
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
        subkey = Subkey::None;
        return false;
    }
    const bool selected = SelectCipher(cellCipher);
    if (selected && cell == kXChaCha20Poly1305)
        subkey = Subkey::XChaCha;
    else if (selected && cell == kXAes256Gcm)
        subkey = Subkey::XAes;
    return selected;
}

bool SymCryptoCtx::SelectCipher(const EVP_CIPHER* newCipher)
{
    ResetContext();
    cipher = newCipher;
    subkey = Subkey::None;
    chosenKeyLength = 0;
    // The arrays hold the catalogue's longest key and IV; a cipher that would read beyond them is
    // none of its.
    if (cipher != nullptr &&
        (EVP_CIPHER_get_key_length(cipher) > kKeySize || EVP_CIPHER_get_iv_length(cipher) > kIvSize)) {
        cipher = nullptr;
        return false;
    }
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
    return EVP_CipherInit_ex(ctx, cipher, engine, nullptr, nullptr, -1) == 1 &&
           (chosenKeyLength == 0 || EVP_CIPHER_CTX_set_key_length(ctx, chosenKeyLength) == 1);
}

bool SymCryptoCtx::SetKeyLength(int length)
{
    if (cipher == nullptr || (length != 0 && !KeyLengths(cipher).Holds(length)))
        return false;
    chosenKeyLength = length == EVP_CIPHER_get_key_length(cipher) ? 0 : length;
    ResetContext();
    return BindCipher(nullptr);
}

int SymCryptoCtx::KeyLength() const
{
    return chosenKeyLength != 0 ? chosenKeyLength : BaseCryptoCtx::KeyLength();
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
    return HexEncode(out, key, length);
}

int SymCryptoCtx::IvToHex(AutoBuff& out) const
{
    out.Clear();
    const int length = IvLength();
    if (length < 1)
        return 0;
    return HexEncode(out, iv, length);
}

const uint8_t* SymCryptoCtx::StartIv() const
{
    // Key wrap uses the default IVs of RFC 3394, RFC 5649 and RFC 3217.
    return ModeValue() == EVP_CIPH_WRAP_MODE ? nullptr : iv;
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

int SymCryptoCtx::RunWhole(bool encrypt, StreamSettings settings, uint8_t* out, int outCap,
                           std::span<const uint8_t> in, std::span<uint8_t> tag)
{
    settings.messageLength = in.size();
    const auto whole = std::span<uint8_t>(out, static_cast<size_t>(outCap));
    size_t updated = 0;
    size_t finished = 0;
    // The finish may write more than the update left room for (a wrap writes all in its update, but
    // the finish asks for room all the same), so it writes beside the output first.
    uint8_t last[32] = {};
    StreamResult result = encrypt ? StartEncryptStream(settings) : StartDecryptStream(settings);
    if (result == StreamResult::Ok)
        result = StreamUpdate(in, whole, updated);
    if (result == StreamResult::Ok && StreamRoom(0) <= sizeof last)
        result = FinishStream(last, finished, tag);
    else if (result == StreamResult::Ok)
        result = EndStream(StreamResult::Misuse);
    if (result == StreamResult::Ok && finished <= whole.size() - updated)
        std::memcpy(out + updated, last, finished);
    else if (result == StreamResult::Ok)
        result = StreamResult::Misuse;
    WipeBytes(last, sizeof last);
    if (result != StreamResult::Ok)
        return -1;
    return static_cast<int>(updated + finished);
}

int SymCryptoCtx::Encrypt(uint8_t* out, int outCap, const uint8_t* in, int inLen)
{
    if (out == nullptr || in == nullptr || inLen < 1 || outCap < OutputBound(inLen))
        return 0;
    // An AEAD cipher run here gives its ciphertext alone; its tag is dropped.
    uint8_t tag[kAeadTagLength] = {};
    const int n = RunWhole(true, StreamSettings{}, out, outCap, {in, static_cast<size_t>(inLen)}, tag);
    WipeBytes(tag, sizeof tag);
    return n < 0 ? 0 : n;
}

int SymCryptoCtx::Decrypt(uint8_t* out, int outCap, const uint8_t* in, int inLen)
{
    if (out == nullptr || in == nullptr || inLen < 1 || outCap < OutputBound(inLen))
        return kFailed;
    const int n = RunWhole(false, StreamSettings{}, out, outCap, {in, static_cast<size_t>(inLen)}, {});
    return n < 0 ? Refuse(out, outCap) : n;
}

int SymCryptoCtx::AeadEncrypt(uint8_t* out, int outCap, const uint8_t* in, int inLen, uint8_t* tag,
                              int tagLen, const uint8_t* aad, int aadLen)
{
    // A plain cipher would take the AAD as data and write it to a null output.
    if (out == nullptr || in == nullptr || tag == nullptr || aad == nullptr || inLen < 1 || tagLen < 1 ||
        aadLen < 0 || outCap < OutputBound(inLen) || !IsAead())
        return 0;
    StreamSettings settings;
    settings.tagLength = tagLen;
    settings.tagPrefix = true;
    settings.aad = {{aad, static_cast<size_t>(aadLen)}};
    const int n = RunWhole(true, settings, out, outCap, {in, static_cast<size_t>(inLen)},
                           {tag, static_cast<size_t>(tagLen)});
    return n < 0 ? 0 : n;
}

int SymCryptoCtx::AeadDecrypt(uint8_t* out, int outCap, const uint8_t* in, int inLen, const uint8_t* tag,
                              int tagLen, const uint8_t* aad, int aadLen)
{
    // A null AAD would mean something else to OpenSSL; an empty one is the empty text.
    if (out == nullptr || in == nullptr || tag == nullptr || aad == nullptr || inLen < 1 || tagLen < 1 ||
        aadLen < 0 || outCap < OutputBound(inLen))
        return kFailed;
    StreamSettings settings;
    settings.tagLength = tagLen;
    settings.tagPrefix = true;
    settings.expectedTag = {tag, static_cast<size_t>(tagLen)};
    settings.aad = {{aad, static_cast<size_t>(aadLen)}};
    const int n = RunWhole(false, settings, out, outCap, {in, static_cast<size_t>(inLen)}, {});
    // The bytes of a forged message must not outlive the failed check.
    return n < 0 ? Refuse(out, outCap) : n;
}

int SymCryptoCtx::Refuse(uint8_t* out, int outCap)
{
    WipeBytes(out, static_cast<size_t>(outCap));
    return kFailed;
}

void SymCryptoCtx::WipeSecrets()
{
    WipeBytes(iv, sizeof iv);
    WipeBytes(key, sizeof key);
    // Resetting clears the key schedule the OpenSSL context holds; the cipher is bound again.
    if (ctx != nullptr && cipher != nullptr) {
        EVP_CIPHER_CTX_reset(ctx);
        BindCipher(nullptr);
    }
}

} // namespace Veltra
