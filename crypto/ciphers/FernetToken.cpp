/*
 * Builds and opens Fernet tokens and converts them to and from URL-safe Base64. Sealing encrypts
 * first, lays out version, time, IV and ciphertext, and appends an HMAC over all of these. Opening
 * goes the other way: it checks the shape, then the HMAC, then the age, and decrypts last. Both
 * directions share RunCbc and Mac, which each take the whole 32-byte key and pick their own half.
 */
#include "crypto/ciphers/FernetToken.h"

#include <openssl/rand.h>

#include "crypto/mac/Authentication.h"
#include "crypto/ciphers/SymCryptoCtx.h"
#include "buffer/AutoBuff.h"
#include "buffer/Base64Codec.h"
#include "buffer/WipeBytes.h"

namespace Veltra {

namespace {

constexpr uint8_t kVersion = 0x80;
constexpr size_t kHalfKey = 16;
constexpr size_t kMacLength = 32;
constexpr size_t kBlock = 16;
constexpr Cell kAes128Cbc{CipherId::Aes128, ModeId::Cbc};

void Wipe(std::vector<uint8_t>& bytes)
{
    // Zeroed before clear(), which only sets the size to 0 and would leave the bytes in the
    // vector's storage.
    if (!bytes.empty())
        WipeBytes(bytes.data(), bytes.size());
    bytes.clear();
}

// HMAC-SHA-256 under the key's first half.
bool Mac(std::span<const uint8_t> key, std::span<const uint8_t> signedPart, AutoBuff& mac)
{
    AuthStream stream;
    return stream.Start(DigestId::Sha256, key.first(kHalfKey)).Ok() && stream.Update(signedPart).Ok() &&
           stream.Finish(mac).Ok() && static_cast<size_t>(mac.Length()) == kMacLength;
}

// AES-128-CBC with PKCS#7 padding under the key's second half, the whole text in one update.
StreamResult RunCbc(bool encrypt, std::span<const uint8_t> key, std::span<const uint8_t> iv,
                    std::span<const uint8_t> in, std::vector<uint8_t>& out)
{
    SymCryptoCtx ctx;
    if (!ctx.SelectCipher(kAes128Cbc) || !ctx.SetKey(key.subspan(kHalfKey)) || !ctx.SetIv(iv))
        return StreamResult::NoCipher;
    StreamSettings settings;
    settings.knownLength = in.size();
    // Room for the update's output and for what the finish adds; the zero fill beyond the real
    // length is cut off below.
    out.assign(ctx.StreamRoom(in.size()) + ctx.StreamRoom(0), 0);
    size_t updated = 0;
    size_t finished = 0;
    StreamResult result = encrypt ? ctx.StartEncryptStream(settings) : ctx.StartDecryptStream(settings);
    if (result == StreamResult::Ok)
        result = ctx.StreamUpdate(in, out, updated);
    // The finish writes directly after the update's bytes, so the two counts add up to the
    // result's length.
    if (result == StreamResult::Ok)
        result = ctx.FinishStream(std::span(out).subspan(updated), finished, {});
    // A decryption that fails at its end may already have written cleartext, so the buffer is
    // wiped and not just emptied.
    if (result != StreamResult::Ok) {
        Wipe(out);
        return result;
    }
    out.resize(updated + finished);
    return result;
}

// Fills from the last byte back, lowest byte first: 258 (0x0102) puts 2 in at[7], 1 in at[6] and
// zeros before them.
void PutTime(uint64_t created, uint8_t* at)
{
    for (int i = 7; i >= 0; --i, created >>= 8)
        at[i] = static_cast<uint8_t>(created & 0xff);
}

uint64_t GetTime(const uint8_t* at)
{
    uint64_t created = 0;
    for (int i = 0; i < 8; ++i)
        created = (created << 8) | at[i];
    return created;
}

} // namespace

std::string FernetText(std::span<const uint8_t> bytes)
{
    std::string text(static_cast<size_t>(Base64EncodedSize(static_cast<int32_t>(bytes.size()))) + 1, '\0');
    const int32_t length =
        Base64Encode(reinterpret_cast<uint8_t*>(text.data()), static_cast<int32_t>(text.size()), bytes.data(),
                     static_cast<int32_t>(bytes.size()));
    // A negative length from the encoder gives an empty string.
    text.resize(length < 0 ? 0 : static_cast<size_t>(length));
    for (char& c : text)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    return text;
}

bool FernetBytes(std::string_view text, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    std::string standard(text);
    for (char& c : standard) {
        // The standard alphabet's two characters are not the URL-safe form's.
        if (c == '+' || c == '/')
            return false;
        c = c == '-' ? '+' : c == '_' ? '/' : c;
    }
    // The size limit keeps the casts to int32_t below in range.
    if (standard.empty() || standard.size() > INT32_MAX / 2)
        return false;
    bytes.assign(static_cast<size_t>(Base64DecodedSize(static_cast<int32_t>(standard.size()))) + 3, 0);
    const int32_t length = Base64Decode(bytes.data(), static_cast<int32_t>(bytes.size()),
                                        reinterpret_cast<const uint8_t*>(standard.data()),
                                        static_cast<int32_t>(standard.size()));
    if (length <= 0) {
        Wipe(bytes);
        return false;
    }
    bytes.resize(static_cast<size_t>(length));
    return true;
}

bool RandomFernetIv(std::span<uint8_t> iv)
{
    return iv.size() <= INT32_MAX && RAND_bytes(iv.data(), static_cast<int>(iv.size())) == 1;
}

FernetResult SealFernet(std::span<const uint8_t> key, std::span<const uint8_t> iv, uint64_t created,
                        std::span<const uint8_t> message, std::vector<uint8_t>& token)
{
    token.clear();
    if (key.size() != kFernetKeyLength)
        return FernetResult::BadKey;
    if (iv.size() != kFernetIvLength)
        return FernetResult::Malformed;
    std::vector<uint8_t> cipher;
    if (RunCbc(true, key, iv, message, cipher) != StreamResult::Ok)
        return FernetResult::CipherFailed;
    token.assign(1 + 8, 0);
    token[0] = kVersion;
    PutTime(created, token.data() + 1);
    // The order matters: the HMAC covers everything in token so far, so the IV and ciphertext must
    // be in before Mac runs. A 5-byte message pads to 16, giving 9 + 16 + 16 + 32 = 73 bytes.
    token.insert(token.end(), iv.begin(), iv.end());
    token.insert(token.end(), cipher.begin(), cipher.end());
    AutoBuff mac;
    if (!Mac(key, token, mac)) {
        token.clear();
        return FernetResult::CipherFailed;
    }
    token.insert(token.end(), mac.Data(), mac.Data() + mac.Length());
    return FernetResult::Ok;
}

FernetResult OpenFernet(std::span<const uint8_t> key, std::span<const uint8_t> token,
                        const std::optional<FernetAgeLimit>& limit, uint64_t& created,
                        std::vector<uint8_t>& message)
{
    Wipe(message);
    created = 0;
    if (key.size() != kFernetKeyLength)
        return FernetResult::BadKey;
    // The length test comes first, so that the subtraction cannot wrap and token[0] exists. The
    // shortest token is 57 + 16 = 73 bytes; one of 80 leaves 23, not a whole number of blocks.
    if (token.size() < kFernetOverhead + kBlock || (token.size() - kFernetOverhead) % kBlock != 0 ||
        token[0] != kVersion)
        return FernetResult::Malformed;
    const std::span<const uint8_t> signedPart = token.first(token.size() - kMacLength);
    AutoBuff mac;
    if (!Mac(key, signedPart, mac))
        return FernetResult::CipherFailed;
    if (!SameBytes(mac.Bytes(), token.last(kMacLength)))
        return FernetResult::BadMac;
    // Read only now, since before the HMAC matched the time could be anyone's. It stays set when
    // the age check below refuses the token.
    created = GetTime(token.data() + 1);
    if (limit) {
        const auto now = static_cast<uint64_t>(limit->now < 0 ? 0 : limit->now);
        // Comparing first keeps the unsigned difference from wrapping. With maxAge 60 and created
        // 100, the token still opens at 160 and is expired at 161.
        if (created < now && now - created > limit->maxAge)
            return FernetResult::Expired;
        // With now at 1000, a time of 1060 passes and 1061 is refused.
        if (created > now && created - now > static_cast<uint64_t>(kFernetClockSkew))
            return FernetResult::FromFuture;
    }
    const std::span<const uint8_t> iv = token.subspan(1 + 8, kFernetIvLength);
    // Taken from signedPart, which already ends before the HMAC: a 73-byte token has 41 signed
    // bytes, and 16 remain after the first 25.
    const std::span<const uint8_t> cipher = signedPart.subspan(1 + 8 + kFernetIvLength);
    const StreamResult result = RunCbc(false, key, iv, cipher, message);
    if (result == StreamResult::Ok)
        return FernetResult::Ok;
    return result == StreamResult::CipherFailed ? FernetResult::BadPadding : FernetResult::CipherFailed;
}

} // namespace Veltra
