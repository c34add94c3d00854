#include "SymCryptoCtx.h"

#include <algorithm>
#include <climits>

#include <openssl/crypto.h>

namespace Veltra {

namespace {

using enum StreamResult;

// The library takes lengths as int; longer inputs go in pieces of this size.
constexpr size_t kPiece = size_t{1} << 30;

// CCM's length field takes 15 - nonce length bytes (SP 800-38C §A.1).
bool FitsCcmLength(uint64_t length, int nonceLength)
{
    const int fieldBytes = 15 - nonceLength;
    return fieldBytes >= 8 || length < (uint64_t{1} << (8 * fieldBytes));
}

void Wipe(std::span<uint8_t> bytes)
{
    if (!bytes.empty())
        OPENSSL_cleanse(bytes.data(), bytes.size());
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

StreamResult SymCryptoCtx::SetAeadLengths(bool encrypt, const StreamSettings& settings)
{
    const int tagLength = settings.tagLength;
    const bool allowed = settings.tagPrefix ? tagLength >= 1 && tagLength <= kAeadTagLength
                                            : TagLengthAllowed(cipher, tagLength);
    if (!allowed)
        return BadTagLength;
    if (!encrypt && settings.expectedTag.size() != static_cast<size_t>(tagLength))
        return BadTagLength;
    const int nonceLength = settings.nonce.empty() ? IvLength() : static_cast<int>(settings.nonce.size());
    if (settings.nonce.size() > INT_MAX || !NonceLengths(cipher).Holds(nonceLength))
        return BadNonceLength;

    const int mode = ModeValue();
    // CCM's own default nonce is 7 bytes, not the cipher's IV length, so it is always set.
    if ((mode == EVP_CIPH_CCM_MODE || nonceLength != IvLength()) &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_IVLEN, nonceLength, nullptr) != 1)
        return BadNonceLength;
    if (mode == EVP_CIPH_CCM_MODE && !FitsCcmLength(settings.messageLength, nonceLength))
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

StreamResult SymCryptoCtx::StartStream(bool encrypt, const StreamSettings& settings)
{
    stream = Stream{};
    if (ctx == nullptr || cipher == nullptr)
        return NoCipher;
    const bool aead = IsAead();
    if (!aead && (!settings.nonce.empty() || !settings.aad.empty() || !settings.expectedTag.empty()))
        return NotAead;
    if (settings.aad.size() > INT_MAX)
        return TooLong;
    const int mode = ModeValue();
    if (mode == EVP_CIPH_CCM_MODE && settings.messageLength > static_cast<uint64_t>(kWholeMessageLimit))
        return TooLong;

    stream.active = true;
    stream.encrypting = encrypt;
    stream.padding = settings.padding;
    stream.tagLength = aead ? settings.tagLength : 0;
    stream.messageLength = settings.messageLength;

    ResetContext();
    if (!BindCipher(nullptr) ||
        EVP_CipherInit_ex(ctx, nullptr, nullptr, nullptr, nullptr, encrypt ? 1 : 0) != 1)
        return EndStream(NoCipher);
    if (aead) {
        const StreamResult lengths = SetAeadLengths(encrypt, settings);
        if (lengths != Ok)
            return EndStream(lengths);
    }
    const uint8_t* startIv = aead && !settings.nonce.empty() ? settings.nonce.data() : StartIv();
    // The cipher is bound, so a refusal here is of the key itself (XTS with equal halves).
    if (EVP_CipherInit_ex(ctx, nullptr, nullptr, key, startIv, encrypt ? 1 : 0) != 1)
        return EndStream(CipherFailed);
    if ((mode == EVP_CIPH_ECB_MODE || mode == EVP_CIPH_CBC_MODE) &&
        EVP_CIPHER_CTX_set_padding(ctx, settings.padding ? 1 : 0) != 1)
        return EndStream(NoCipher);

    int outl = 0;
    // CCM must know the message length before it takes any AAD.
    if (mode == EVP_CIPH_CCM_MODE &&
        EVP_CipherUpdate(ctx, nullptr, &outl, nullptr, static_cast<int>(settings.messageLength)) != 1)
        return EndStream(TooLong);
    if (!settings.aad.empty() && EVP_CipherUpdate(ctx, nullptr, &outl, settings.aad.data(),
                                                  static_cast<int>(settings.aad.size())) != 1)
        return EndStream(CipherFailed);
    return Ok;
}

StreamResult SymCryptoCtx::StreamUpdate(std::span<const uint8_t> in, std::span<uint8_t> out, size_t& written)
{
    written = 0;
    if (!stream.active)
        return Misuse;
    if (out.size() < StreamRoom(in.size()))
        return EndStream(Misuse);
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
            Wipe(out);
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
    if (ChecksWholeBlocks()) {
        const auto block = static_cast<uint64_t>(BlockSize());
        // A padded ciphertext holds one block at least.
        if (stream.length % block != 0 || (!stream.encrypting && stream.padding && stream.length == 0))
            return EndStream(NotWholeBlocks);
    }
    const int mode = ModeValue();
    // A wrap is complete after its update, and CCM decryption checked its tag there.
    if (mode == EVP_CIPH_WRAP_MODE || (mode == EVP_CIPH_CCM_MODE && !stream.encrypting))
        return EndStream(Ok);

    int outl = 0;
    if (EVP_CipherFinal_ex(ctx, out.data() + written, &outl) != 1) {
        Wipe(out);
        written = 0;
        return EndStream(aead && !stream.encrypting ? TagMismatch : CipherFailed);
    }
    written += static_cast<size_t>(outl);
    if (aead && stream.encrypting && !GetTag(tag.data(), stream.tagLength)) {
        Wipe(out);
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
