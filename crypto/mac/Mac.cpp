/*
 * Computes digests and MACs of whole buffers and checks them against expected bytes. Each
 * computation clears the output, writes the raw value into it and then converts it in place to the
 * requested text form. Digests go through DigestCtx; MACs go through ComputeMac, which takes a
 * MacCtx from Start through Update to Finish. The verifying functions recompute in raw form and
 * compare, so a failure to compute counts as a mismatch.
 */
#include "crypto/mac/Mac.h"

#include "crypto/mac/DigestCtx.h"
#include "crypto/mac/MacCtx.h"
#include "buffer/AutoBuff.h"
#include "buffer/Base64Codec.h"
#include "buffer/HexCodec.h"

namespace Veltra {

namespace {

// Replaces the raw result by its text form; a failed conversion leaves the buffer empty, which the
// callers report.
void ConvertForm(AutoBuff& buffer, TextForm form)
{
    if (form == TextForm::Hex)
        HexEncode(buffer);
    else if (form == TextForm::Base64)
        Base64Encode(buffer);
}

bool SameBytes(const AutoBuff& computed, const AutoBuff& expected)
{
    // Qualified, because the bare name in here would find this wrapper, which hides the span
    // version that does the comparing.
    return Veltra::SameBytes(computed.Bytes(), expected.Bytes());
}

} // namespace

DigestResult DigestBuffer(AutoBuff& out, const AutoBuff& data, const EVP_MD* digest, TextForm form,
                          int32_t requested)
{
    out.Clear();
    if (digest == nullptr || data.Length() < 1)
        return DigestResult::NothingToDo;
    const int size = EVP_MD_get_size(digest);
    // Room for the larger of the two: with 20 requested from a 32-byte digest n is 32, because a
    // fixed-length digest writes its full size; with 100 requested n is 100, which an extendable
    // one fills.
    const int n = requested > size ? requested : size;
    if (n < 1)
        return DigestResult::NothingToDo;
    // The extra byte is for Terminate; ruling out kMaxSize first keeps n + 1 from overflowing.
    if (n >= AutoBuff::kMaxSize || !out.Reserve(n + 1, true))
        return DigestResult::NoRoom;

    DigestCtx digestCtx(digest);
    const int written = digestCtx.Compute(data.Data(), data.Length(), out.Data(), requested);
    if (written == 0)
        return DigestResult::DigestFailed;
    out.SetLength(written);
    out.Terminate();
    ConvertForm(out, form);
    return out.IsEmpty() ? DigestResult::NoRoom : DigestResult::Ok;
}

bool VerifyDigestBuffer(const AutoBuff& expected, const AutoBuff& data, const EVP_MD* digest,
                        int32_t requested)
{
    AutoBuff computed;
    if (DigestBuffer(computed, data, digest, TextForm::Raw, requested) != DigestResult::Ok)
        return false;
    return SameBytes(computed, expected);
}

MacResult ComputeMac(AutoBuff& out, MacType type, const EVP_MD* digest, const EVP_CIPHER* cipher,
                     const uint8_t* key, int keyLength, const uint8_t* data, int dataLength, TextForm form)
{
    out.Clear();
    // A negative length would become a huge size_t in the span below. A null key of length 0
    // passes as an empty key.
    if (keyLength < 0 || (key == nullptr && keyLength > 0))
        return MacResult::KeyRefused;
    MacCtx mac;
    MacResult result = mac.Start(type, digest, cipher, {key, static_cast<size_t>(keyLength)});
    if (result != MacResult::Ok)
        return result;
    // Checked only after Start, so a refused key or algorithm is reported ahead of bad data.
    if (dataLength < 0 || (data == nullptr && dataLength > 0))
        return MacResult::SignUpdateFailed;
    result = mac.Update({data, static_cast<size_t>(dataLength)});
    if (result == MacResult::Ok)
        result = mac.Finish(out);
    if (result != MacResult::Ok)
        return result;
    ConvertForm(out, form);
    return out.IsEmpty() ? MacResult::FormFailed : MacResult::Ok;
}

MacResult MacBuffer(AutoBuff& out, const AutoBuff& data, const AutoBuff& key, MacType type,
                    const EVP_MD* digest, TextForm form)
{
    return ComputeMac(out, type, digest, nullptr, key.Data(), key.Length(), data.Data(), data.Length(), form);
}

bool VerifyMacBuffer(const AutoBuff& expected, const AutoBuff& data, const AutoBuff& key, MacType type,
                     const EVP_MD* digest)
{
    AutoBuff computed;
    if (ComputeMac(computed, type, digest, nullptr, key.Data(), key.Length(), data.Data(), data.Length(),
                   TextForm::Raw) != MacResult::Ok)
        return false;
    return SameBytes(computed, expected);
}

} // namespace Veltra
