/*
 * Turns a key derivation request into one run of bytes and back, and carries it out on a cipher
 * context of its own. Writer and Reader go through the same fields in the same order and widths,
 * so a change to EncodeRequest needs its match in DecodeRequest. Both remember the first failure,
 * which lets the callers list the fields unchecked and ask once at the end.
 */
#include "crypto/kdf/DerivationRequest.h"

#include <algorithm>
#include <cstring>

#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/ciphers/SymCryptoCtx.h"

namespace Veltra {
namespace {

constexpr uint8_t kMagic[4] = {'V', 'K', 'D', '1'};

// AutoBuff's Append takes at least one byte.
bool AppendAny(AutoBuff& bytes, const uint8_t* data, size_t size)
{
    return size == 0 || bytes.Append(data, static_cast<int32_t>(size));
}

// Little-endian fields, one after the other.
class Writer
{
public:
    explicit Writer(AutoBuff& bytes) : bytes_(bytes) {}

    // Writes the low sizeof(T) bytes, lowest first: an int32_t of 1000 (0x3E8) goes out as E8 03
    // 00 00.
    template <typename T> void Number(T value)
    {
        uint8_t little[sizeof(T)];
        auto bits = static_cast<uint64_t>(value);
        for (uint8_t& byte : little) {
            byte = static_cast<uint8_t>(bits & 0xFF);
            bits >>= 8;
        }
        ok_ = ok_ && AppendAny(bytes_, little, sizeof(T));
    }
    void Secret(const AutoBuff& secret)
    {
        Number(static_cast<uint32_t>(secret.Bytes().size()));
        ok_ = ok_ && AppendAny(bytes_, secret.Data(), secret.Bytes().size());
    }
    void Raw(const uint8_t* data, size_t size) { ok_ = ok_ && AppendAny(bytes_, data, size); }
    bool Ok() const { return ok_; }

private:
    AutoBuff& bytes_;
    bool ok_ = true;
};

class Reader
{
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    template <typename T> T Number()
    {
        uint64_t bits = 0;
        if (!Take(sizeof(T)))
            return T{};
        // Take has already moved at_ past the field, so the loop works back from its last, highest
        // byte: E8 03 00 00 gives 0x3E8.
        for (size_t i = sizeof(T); i > 0; --i)
            bits = (bits << 8) | bytes_[at_ - sizeof(T) + i - 1];
        return static_cast<T>(bits);
    }
    void Secret(AutoBuff& secret)
    {
        const auto size = Number<uint32_t>();
        secret.Clear();
        // A failed length read gives 0, and a length beyond the bytes left fails in Take, so
        // Assign sees only bytes that are there.
        if (size > 0 && Take(size))
            ok_ = secret.Assign(bytes_.data() + at_ - size, static_cast<int32_t>(size));
    }
    // Must be the first read, as the compare looks at the start of the bytes and not at at_.
    bool Magic() { return Take(sizeof(kMagic)) && std::memcmp(bytes_.data(), kMagic, sizeof(kMagic)) == 0; }
    // Every byte read, none over.
    bool Whole() const { return ok_ && at_ == bytes_.size(); }

private:
    bool Take(size_t size)
    {
        ok_ = ok_ && size <= bytes_.size() - at_;
        if (ok_)
            at_ += size;
        return ok_;
    }

    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

} // namespace

bool EncodeRequest(const DerivationRequest& request, const AutoBuff& pass, const AutoBuff& salt,
                   AutoBuff& bytes)
{
    bytes.Clear();
    Writer out(bytes);
    out.Raw(kMagic, sizeof(kMagic));
    out.Number(static_cast<uint8_t>(request.cell.cipher));
    out.Number(static_cast<uint8_t>(request.cell.mode));
    out.Number(static_cast<uint8_t>(request.params.method));
    out.Number(static_cast<uint8_t>(request.params.digest));
    // These take the width of their declared types, so retyping a member changes the format.
    out.Number(request.params.iterations);
    out.Number(request.params.pkcs12Id);
    out.Number(request.params.scryptExponent);
    out.Number(request.params.scryptR);
    out.Number(request.params.scryptP);
    out.Number(request.params.scryptMemoryLimit);
    out.Number(static_cast<uint8_t>(request.ivWanted ? 1 : 0));
    out.Number(request.requester);
    out.Secret(pass);
    out.Secret(salt);
    return out.Ok();
}

bool DecodeRequest(std::span<const uint8_t> bytes, DerivationRequest& request, AutoBuff& pass, AutoBuff& salt)
{
    Reader in(bytes);
    if (!in.Magic())
        return false;
    const auto cipher = in.Number<uint8_t>();
    const auto mode = in.Number<uint8_t>();
    const auto method = in.Number<uint8_t>();
    // The digest's index is GenerateKey's to judge, as for the window's own list.
    request.params.digest = static_cast<DigestId>(in.Number<uint8_t>());
    request.params.iterations = in.Number<int32_t>();
    request.params.pkcs12Id = in.Number<int32_t>();
    request.params.scryptExponent = in.Number<uint32_t>();
    request.params.scryptR = in.Number<int32_t>();
    request.params.scryptP = in.Number<int32_t>();
    request.params.scryptMemoryLimit = in.Number<uint64_t>();
    const auto ivWanted = in.Number<uint8_t>();
    request.requester = in.Number<int32_t>();
    in.Secret(pass);
    in.Secret(salt);
    // Leftover bytes fail just as short input does. The method must lie in the window's list of
    // six, so 6 (Hkdf) is refused and cannot index past AllKeyMethods. By now the outputs may be
    // partly filled, so a caller must not use them after false.
    if (!in.Whole() || cipher >= CipherCount || mode >= ModeCount || method >= KeyMethodCount || ivWanted > 1)
        return false;
    request.cell = {static_cast<CipherId>(cipher), static_cast<ModeId>(mode)};
    request.params.method = AllKeyMethods[method];
    request.ivWanted = ivWanted == 1;
    return IsOffered(request.cell);
}

bool RunRequest(const DerivationRequest& request, const AutoBuff& pass, const AutoBuff& salt,
                AutoBuff& result)
{
    SymCryptoCtx ctx;
    if (!ctx.SelectCipher(request.cell))
        return false;
    // A refused derivation is still an answer: the key bytes follow the status at full length, so
    // the status must be read first.
    const auto status = GenerateKey(ctx, request.params, pass, salt, request.ivWanted);
    const auto keyLength = static_cast<size_t>(std::max(ctx.KeyLength(), 0));
    const auto ivLength = static_cast<size_t>(request.ivWanted ? std::max(ctx.IvLength(), 0) : 0);
    const auto statusByte = static_cast<uint8_t>(status);
    const bool written = result.Assign(&statusByte, 1) && AppendAny(result, ctx.KeyBytes(), keyLength) &&
                         AppendAny(result, ctx.IvBytes(), ivLength);
    // Only after the appends, which read the key and IV straight from the context.
    ctx.WipeSecrets();
    return written;
}

} // namespace Veltra
