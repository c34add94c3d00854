/*
 * Computes and checks a MAC or a plain digest, over a whole buffer or as a stream. A non-empty key
 * selects the MAC; the stream also counts the parameterised MACs as keyed, whatever the key. A
 * stream runs Start, then Update as often as needed, then Finish. The result is kept between the
 * calls, so once one fails, the later ones return that failure without touching the data.
 */
#include "crypto/mac/Authentication.h"

#include <algorithm>

#include "crypto/catalogue/CatalogueInfo.h"
#include "buffer/AutoBuff.h"

namespace Veltra {

namespace {

// Counted in hex digits, two to a byte: 16 bytes for SipHash, 32 for Poly1305.
constexpr int32_t kSipHashKeyDigits = 32;
constexpr int32_t kPoly1305KeyDigits = 64;

} // namespace

bool AuthNeedsKey(DigestId d)
{
    // Relies on the order of DigestId: every value below kFirstAuthDigest counts as keyed.
    return d < kFirstAuthDigest || UsesParamMac(d, {});
}

MacType AuthMacType(DigestId d)
{
    if (d == DigestId::SipHash)
        return MacType::SipHash;
    if (d == DigestId::Poly1305)
        return MacType::Poly1305;
    return MacType::Hmac;
}

int32_t AuthKeyDigits(DigestId d)
{
    if (d == DigestId::SipHash)
        return kSipHashKeyDigits;
    if (d == DigestId::Poly1305)
        return kPoly1305KeyDigits;
    // Zero means no fixed length, and NormaliseAuthKey then leaves the key alone.
    return 0;
}

// Fits a hex key to the fixed length: a SipHash key of 30 digits gets 2 zeros at its end, one of
// 40 is cut to 32. A key already of the right length gives false.
bool NormaliseAuthKey(AutoBuff& hexKey, DigestId d)
{
    const int32_t target = AuthKeyDigits(d);
    if (target == 0)
        return false;
    const int32_t length = hexKey.Length();
    if (length < target)
        return hexKey.FillAt('0', target - length, length);
    if (length > target) {
        hexKey.SetLength(target);
        hexKey.Terminate();
        return true;
    }
    return false;
}

AuthResult AuthenticateBuffer(AutoBuff& out, const AutoBuff& data, const AutoBuff& key, DigestId d,
                              TextForm form)
{
    const EVP_MD* digest = FindDigest(d);
    AuthResult result;
    // Tells the caller whether mac or digest holds the outcome.
    result.keyed = !key.IsEmpty();
    if (result.keyed)
        result.mac = MacBuffer(out, data, key, AuthMacType(d), digest, form);
    else
        result.digest = DigestBuffer(out, data, digest, form, 0);
    return result;
}

bool VerifyAuthentication(const AutoBuff& expected, const AutoBuff& data, const AutoBuff& key, DigestId d)
{
    const EVP_MD* digest = FindDigest(d);
    if (!key.IsEmpty())
        return VerifyMacBuffer(expected, data, key, AuthMacType(d), digest);
    // The same 0 as in AuthenticateBuffer, so both work with the same digest length.
    return VerifyDigestBuffer(expected, data, digest, 0);
}

AuthResult AuthStream::Start(DigestId d, std::span<const uint8_t> key, const MacParams& params)
{
    result = AuthResult{};
    result.keyed = !key.empty();
    // Drops the context of an earlier run, so the object can be started again.
    digest.reset();
    usesParamMac = UsesParamMac(d, params);
    if (usesParamMac) {
        // Set even for an empty key, so that the outcome is looked for in mac; paramMac.Start
        // judges the key itself.
        result.keyed = true;
        result.mac = paramMac.Start(d, params, key);
        return result;
    }
    const EVP_MD* md = FindDigest(d);
    const OutputLengths lengths = AuthOutputLengths(d);
    // Only SHAKE, of the digests here, takes an output length; HMAC gives its digest's.
    if (params.length != 0 && (result.keyed || !lengths.Holds(params.length))) {
        // Both outcomes are set, so the refusal shows whichever one is read.
        result.mac = MacResult::NoRoom;
        result.digest = DigestResult::NoRoom;
        return result;
    }
    // An asked length wins over the usual one; a 0 left here makes Finish take the digest's own
    // size.
    digestLength = result.keyed ? 0 : (params.length != 0 ? params.length : lengths.usual);
    if (result.keyed) {
        result.mac = mac.Start(AuthMacType(d), md, nullptr, key);
        return result;
    }
    if (md == nullptr) {
        result.digest = DigestResult::NothingToDo;
        return result;
    }
    digest.emplace(md);
    if (!digest->Init())
        result.digest = DigestResult::DigestFailed;
    return result;
}

AuthResult AuthStream::Update(std::span<const uint8_t> data)
{
    if (!result.Ok())
        return result;
    if (usesParamMac) {
        result.mac = paramMac.Update(data);
    } else if (result.keyed) {
        result.mac = mac.Update(data);
    } else {
        // DigestCtx takes int lengths.
        constexpr size_t kPiece = size_t{1} << 30;
        // 2.5 GiB goes in as 1 GiB, 1 GiB and 512 MiB; empty data skips the loop.
        for (size_t done = 0; done < data.size() && result.Ok(); done += kPiece) {
            const size_t piece = std::min(data.size() - done, kPiece);
            if (!digest || !digest->Update(data.data() + done, static_cast<int>(piece)))
                result.digest = DigestResult::DigestFailed;
        }
    }
    return result;
}

AuthResult AuthStream::Finish(AutoBuff& out)
{
    // Cleared before the check, so a failed stream leaves no earlier output behind.
    out.Clear();
    if (!result.Ok())
        return result;
    if (usesParamMac) {
        result.mac = paramMac.Finish(out);
        return result;
    }
    if (result.keyed) {
        result.mac = mac.Finish(out);
        return result;
    }
    // A successful Start sets the digest on this path, so an empty one means Start has not run.
    if (!digest) {
        result.digest = DigestResult::DigestFailed;
        return result;
    }
    // SHAKE gives the length asked for; the others their own.
    const int size = digestLength != 0 ? digestLength : digest->Size();
    // One byte more is reserved for the terminator: a 32-byte digest takes 33.
    if (size < 1 || size >= AutoBuff::kMaxSize || !out.Reserve(size + 1, true)) {
        result.digest = DigestResult::NoRoom;
        return result;
    }
    const int written = digest->Final(out.Data(), size);
    if (written < 1) {
        result.digest = DigestResult::DigestFailed;
        return result;
    }
    out.SetLength(written);
    out.Terminate();
    return result;
}

} // namespace Veltra
