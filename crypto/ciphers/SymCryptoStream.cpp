#include "crypto/ciphers/SymCryptoCtx.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "crypto/catalogue/CommandLineCiphers.h"
#include "crypto/ciphers/GcmNonce.h"
#include "crypto/libraries/SodiumLibrary.h"
#include "crypto/kdf/XAesKey.h"
#include "buffer/WipeBytes.h"

namespace Veltra {

namespace {

using enum StreamResult;

// The library takes lengths as int; longer inputs go in pieces of this size.
constexpr size_t kPiece = size_t{1} << 30;
// ChaCha20-Poly1305's nonce: four zero bytes and the last 8 of XChaCha20-Poly1305's.
constexpr size_t kChaChaNonceLength = 12;

// The key and nonce the library starts from, wiped when they go: the context's own, or
// XChaCha20-Poly1305's subkey and ChaCha20-Poly1305 nonce, or a long GCM nonce's 16-byte stand-in.
struct StartMaterial {
    const uint8_t* key = nullptr;
    std::span<const uint8_t> nonce;
    uint8_t subkey[kLongestKey] = {};
    uint8_t shortNonce[kGcmBlock] = {};

    StartMaterial() = default;
    StartMaterial(const StartMaterial&) = delete;
    StartMaterial& operator=(const StartMaterial&) = delete;
    ~StartMaterial()
    {
        WipeBytes(subkey, sizeof subkey);
        WipeBytes(shortNonce, sizeof shortNonce);
    }
};

using Subkey = SymCryptoCtx::Subkey;

bool Prepare(const EVP_CIPHER* cipher, const uint8_t* key, Subkey subkey, std::span<const uint8_t> nonce,
             StartMaterial& start)
{
    start.key = key;
    start.nonce = nonce;
    if (subkey == Subkey::XAes) {
        if (!DeriveXAesKey(key, nonce.data(), start.subkey))
            return false;
        start.key = start.subkey;
        start.nonce = nonce.subspan(kXAesDerivationNonceLength);
    } else if (subkey == Subkey::XChaCha) {
        // draft-irtf-cfrg-xchacha §2.3: HChaCha20 of the key and the nonce's first 16 bytes.
        const SodiumLibrary* sodium = Sodium();
        if (sodium == nullptr || sodium->hchacha20(start.subkey, nonce.data(), key, nullptr) != 0)
            return false;
        std::memcpy(start.shortNonce + 4, nonce.data() + kHChaChaNonceLength,
                    kXChaChaNonceLength - kHChaChaNonceLength);
        start.key = start.subkey;
        start.nonce = {start.shortNonce, kChaChaNonceLength};
    } else if (EVP_CIPHER_get_mode(cipher) == EVP_CIPH_GCM_MODE && nonce.size() > kLibraryLongestGcmNonce) {
        if (!ShortGcmNonce(cipher, key, nonce, start.shortNonce))
            return false;
        start.nonce = start.shortNonce;
    }
    return true;
}

} // namespace

StreamResult SymCryptoCtx::StartEncryptStream(const StreamSettings& settings)
{
    return StartStream(true, settings);
}

StreamResult SymCryptoCtx::StartDecryptStream(const StreamSettings& settings)
{
    return StartStream(false, settings);
}

LengthRange SymCryptoCtx::AllowedNonces() const
{
    if (subkey != Subkey::None)
        return {IvLength(), IvLength()};
    return NonceLengths(cipher);
}

StreamResult SymCryptoCtx::SetAeadLengths(bool encrypt, const StreamSettings& settings,
                                          size_t innerNonceLength)
{
    const int tagLength = settings.tagLength;
    const bool allowed = settings.tagPrefix       ? tagLength >= 1 && tagLength <= kAeadTagLength
                         : subkey == Subkey::XAes ? tagLength == kAeadTagLength
                                                  : TagLengthAllowed(cipher, tagLength);
    if (!allowed)
        return BadTagLength;
    if (!encrypt && settings.expectedTag.size() != static_cast<size_t>(tagLength))
        return BadTagLength;

    const int mode = ModeValue();
    const int nonceLength = static_cast<int>(innerNonceLength);
    // CCM's own default nonce is 7 bytes, not the cipher's IV length, so it is always set.
    if ((mode == EVP_CIPH_CCM_MODE || nonceLength != EVP_CIPHER_get_iv_length(cipher)) &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_IVLEN, nonceLength, nullptr) != 1)
        return BadNonceLength;
    if (mode == EVP_CIPH_CCM_MODE && settings.messageLength > MessageLimit(cipher, nonceLength))
        return TooLong;
    // CCM and OCB compute with the tag length from the start; OCB takes the expected tag only
    // once its length is set.
    if ((mode == EVP_CIPH_CCM_MODE || (mode == EVP_CIPH_OCB_MODE && !settings.tagPrefix)) &&
        !SetTag(nullptr, tagLength))
        return BadTagLength;
    if (!encrypt && !SetTag(settings.expectedTag.data(), tagLength))
        return BadTagLength;
    return Ok;
}

StreamResult SymCryptoCtx::AddAad(const StreamSettings& settings)
{
    // S2V takes an empty string as one of its list; to the others an empty AAD is none.
    const bool strings = ModeValue() == EVP_CIPH_SIV_MODE;
    static const uint8_t kNothing = 0;
    for (const std::span<const uint8_t> part : settings.aad) {
        if (part.empty() && !strings)
            continue;
        int outl = 0;
        if (EVP_CipherUpdate(ctx, nullptr, &outl, part.empty() ? &kNothing : part.data(),
                             static_cast<int>(part.size())) != 1)
            return CipherFailed;
    }
    return Ok;
}

StreamResult SymCryptoCtx::StartStream(bool encrypt, const StreamSettings& settings)
{
    stream = Stream{};
    if (ctx == nullptr || cipher == nullptr)
        return NoCipher;
    const bool aead = IsAead();
    if (!aead && (!settings.nonce.empty() || !settings.aad.empty() || !settings.expectedTag.empty()))
        return NotAead;
    const int mode = ModeValue();
    if (settings.aad.size() > (mode == EVP_CIPH_SIV_MODE ? size_t{kMostSivAadStrings} : size_t{1}))
        return mode == EVP_CIPH_SIV_MODE ? TooLong : Misuse;
    for (const std::span<const uint8_t> part : settings.aad)
        if (part.size() > INT_MAX)
            return TooLong;
    if (mode == EVP_CIPH_CCM_MODE && settings.messageLength > static_cast<uint64_t>(kWholeMessageLimit))
        return TooLong;
    // An AEAD nonce: the one given, or the IV set.
    const std::span<const uint8_t> nonce = !aead                    ? std::span<const uint8_t>()
                                           : settings.nonce.empty() ? std::span<const uint8_t>(iv, IvLength())
                                                                    : settings.nonce;
    if (aead && (nonce.size() > INT_MAX || !AllowedNonces().Holds(static_cast<int>(nonce.size()))))
        return BadNonceLength;

    stream.active = true;
    stream.encrypting = encrypt;
    stream.padding = settings.padding;
    stream.tagLength = aead ? settings.tagLength : 0;
    stream.messageLength = settings.messageLength;
    stream.limit = MessageLimit(cipher, static_cast<int>(nonce.size()));
    if (settings.knownLength && *settings.knownLength > stream.limit)
        return EndStream(TooLong);
    if (settings.knownLength && !WholeBlocks(*settings.knownLength))
        return EndStream(NotWholeBlocks);

    ResetContext();
    if (!BindCipher(nullptr) ||
        EVP_CipherInit_ex(ctx, nullptr, nullptr, nullptr, nullptr, encrypt ? 1 : 0) != 1)
        return EndStream(NoCipher);
    StartMaterial start;
    if (!Prepare(cipher, key, subkey, nonce, start))
        return EndStream(NoCipher);
    if (aead) {
        const StreamResult lengths = SetAeadLengths(encrypt, settings, start.nonce.size());
        if (lengths != Ok)
            return EndStream(lengths);
    }
    const uint8_t* startIv = aead ? start.nonce.data() : StartIv();
    // The cipher is bound, so a refusal here is of the key itself (XTS with equal halves).
    if (EVP_CipherInit_ex(ctx, nullptr, nullptr, start.key, startIv, encrypt ? 1 : 0) != 1)
        return EndStream(CipherFailed);
    if ((mode == EVP_CIPH_ECB_MODE || mode == EVP_CIPH_CBC_MODE) &&
        EVP_CIPHER_CTX_set_padding(ctx, settings.padding ? 1 : 0) != 1)
        return EndStream(NoCipher);

    int outl = 0;
    // CCM must know the message length before it takes any AAD.
    if (mode == EVP_CIPH_CCM_MODE &&
        EVP_CipherUpdate(ctx, nullptr, &outl, nullptr, static_cast<int>(settings.messageLength)) != 1)
        return EndStream(TooLong);
    const StreamResult aad = AddAad(settings);
    if (aad != Ok)
        return EndStream(aad);
    const StreamResult dropped = DropKeystream(settings.keystreamDrop);
    return dropped == Ok ? Ok : EndStream(dropped);
}

StreamResult SymCryptoCtx::DropKeystream(uint64_t count)
{
    if (count == 0)
        return Ok;
    if (IsAead() || ModeValue() != EVP_CIPH_STREAM_CIPHER)
        return Misuse;
    // The keystream is the encryption of zero bytes, whichever way the stream runs.
    uint8_t scratch[256] = {};
    bool done = true;
    while (done && count > 0) {
        const int piece = static_cast<int>(std::min<uint64_t>(count, sizeof scratch));
        int outl = 0;
        std::memset(scratch, 0, sizeof scratch);
        done = EVP_CipherUpdate(ctx, scratch, &outl, scratch, piece) == 1 && outl == piece;
        count -= static_cast<uint64_t>(piece);
    }
    WipeBytes(scratch, sizeof scratch);
    return done ? Ok : CipherFailed;
}

StreamResult SymCryptoCtx::StreamUpdate(std::span<const uint8_t> in, std::span<uint8_t> out, size_t& written)
{
    written = 0;
    if (!stream.active)
        return Misuse;
    if (out.size() < StreamRoom(in.size()))
        return EndStream(Misuse);
    if (stream.length > stream.limit || in.size() > stream.limit - stream.length)
        return EndStream(TooLong);
    const bool whole = TakesWholeMessage(cipher);
    if (whole) {
        if (stream.updates > 0 || (ModeValue() == EVP_CIPH_CCM_MODE && in.size() != stream.messageLength))
            return EndStream(Misuse);
        if (in.size() > static_cast<size_t>(kWholeMessageLimit))
            return EndStream(TooLong);
        // The library wraps nothing into nothing, and would so unwrap nothing without a check.
        if (in.empty() && !TakesEmptyMessage(cipher))
            return EndStream(CipherFailed);
    }
    ++stream.updates;
    if (in.empty() && !whole)
        return Ok;

    // A null input means something else to CCM, so an empty message gets an address too.
    static const uint8_t kNothing = 0;
    size_t done = 0;
    do {
        const size_t piece = std::min(in.size() - done, kPiece);
        int outl = 0;
        const uint8_t* from = in.empty() ? &kNothing : in.data() + done;
        if (EVP_CipherUpdate(ctx, out.data() + written, &outl, from, static_cast<int>(piece)) != 1) {
            WipeBytes(out.data(), out.size());
            written = 0;
            // CCM checks its tag in this one update.
            return EndStream(!stream.encrypting && IsAead() ? TagMismatch : CipherFailed);
        }
        written += static_cast<size_t>(outl);
        done += piece;
    } while (done < in.size());
    stream.length += in.size();
    return Ok;
}

bool SymCryptoCtx::ChecksWholeBlocks() const
{
    const int mode = ModeValue();
    return (mode == EVP_CIPH_ECB_MODE || mode == EVP_CIPH_CBC_MODE) &&
           (!stream.padding || !stream.encrypting);
}

bool SymCryptoCtx::WholeBlocks(uint64_t length) const
{
    if (!ChecksWholeBlocks())
        return true;
    // A padded ciphertext holds one block at least.
    return length % static_cast<uint64_t>(BlockSize()) == 0 &&
           (stream.encrypting || !stream.padding || length > 0);
}

StreamResult SymCryptoCtx::SetTagBeforeFinish(std::span<const uint8_t> tag)
{
    if (!stream.active || stream.encrypting || !IsAead() || TakesWholeMessage(cipher))
        return Misuse;
    if (tag.size() != static_cast<size_t>(stream.tagLength))
        return BadTagLength;
    return SetTag(tag.data(), stream.tagLength) ? Ok : EndStream(BadTagLength);
}

StreamResult SymCryptoCtx::FinishStream(std::span<uint8_t> out, size_t& written, std::span<uint8_t> tag)
{
    written = 0;
    if (!stream.active)
        return Misuse;
    const bool aead = IsAead();
    if (out.size() < StreamRoom(0) ||
        (stream.encrypting && tag.size() < static_cast<size_t>(stream.tagLength)))
        return EndStream(Misuse);
    // An empty message still goes through the one update: CCM and GCM-SIV seal it, the others
    // refuse it.
    if (TakesWholeMessage(cipher) && stream.updates == 0) {
        const StreamResult empty = StreamUpdate({}, out, written);
        if (empty != Ok)
            return empty;
    }
    if (!WholeBlocks(stream.length))
        return EndStream(NotWholeBlocks);
    const int mode = ModeValue();
    // A wrap is complete after its update, and CCM decryption checked its tag there.
    if (mode == EVP_CIPH_WRAP_MODE || (mode == EVP_CIPH_CCM_MODE && !stream.encrypting))
        return EndStream(Ok);

    int outl = 0;
    if (EVP_CipherFinal_ex(ctx, out.data() + written, &outl) != 1) {
        WipeBytes(out.data(), out.size());
        written = 0;
        return EndStream(aead && !stream.encrypting ? TagMismatch : CipherFailed);
    }
    written += static_cast<size_t>(outl);
    if (aead && stream.encrypting && !GetTag(tag.data(), stream.tagLength)) {
        WipeBytes(out.data(), out.size());
        written = 0;
        return EndStream(CipherFailed);
    }
    return EndStream(Ok);
}

StreamResult SymCryptoCtx::EndStream(StreamResult result)
{
    stream.active = false;
    // Resetting drops the key schedule the library holds; the cipher is bound again.
    ResetContext();
    BindCipher(nullptr);
    return result;
}

} // namespace Veltra
