/*
 * Runs whole-buffer encryptions and decryptions on a context whose cipher, key and IV the caller
 * has already set. Each function clears its output, turns away empty input, reserves the context's
 * output bound plus a NUL, runs the cipher and then sets the length. The plain pair also converts
 * the text form, after encrypting and before decrypting, while the AEAD pair carries a raw tag in
 * its own buffer.
 */
#include "crypto/ciphers/BufferCipher.h"

#include "crypto/catalogue/CatalogueInfo.h"
#include "buffer/AutoBuff.h"
#include "buffer/Base64Codec.h"
#include "buffer/HexCodec.h"

namespace Veltra {

namespace {

using enum CipherResult;

// With no cipher bound this is false, so EncryptBuffer goes on to the context's own call while
// AeadEncryptBuffer returns NothingToDo.
bool BoundIsAead(const SymCryptoCtx& ctx)
{
    const EVP_CIPHER* bound = ctx.BoundCipher();
    return bound != nullptr && (EVP_CIPHER_get_flags(bound) & EVP_CIPH_FLAG_AEAD_CIPHER) != 0;
}

const uint8_t* Bytes(const AutoBuff& buffer)
{
    return reinterpret_cast<const uint8_t*>(buffer.Text());
}

// Room for the result and the NUL after it; the bound is checked in 64 bits so that a
// near-limit input cannot overflow.
bool ReserveOutput(AutoBuff& out, int bound)
{
    const int64_t size = static_cast<int64_t>(bound) + 1;
    return size <= AutoBuff::kMaxSize && out.Reserve(static_cast<int32_t>(size), false);
}

// The NUL goes into the extra byte that ReserveOutput asked for, so n may be as large as the
// bound.
void Finish(AutoBuff& out, int n)
{
    out.SetLength(n);
    out.Terminate();
}

} // namespace

CipherResult EncryptBuffer(SymCryptoCtx& ctx, const AutoBuff& in, AutoBuff& out, TextForm form)
{
    out.Clear();
    const int inLen = in.Length();
    if (inLen < 1)
        return NothingToDo;
    // An AEAD cipher makes a tag, which this function has no parameter to return.
    if (BoundIsAead(ctx))
        return CipherFailed;
    if (!ReserveOutput(out, ctx.OutputBound(inLen)))
        return NoRoom;
    const int n = ctx.Encrypt(out.Data(), out.Capacity(), Bytes(in), inLen);
    Finish(out, n);
    if (n < 1)
        return CipherFailed;
    if (form == TextForm::Hex)
        return HexEncode(out) < 1 ? FormFailed : Ok;
    if (form == TextForm::Base64)
        return Base64Encode(out) < 1 ? FormFailed : Ok;
    return Ok;
}

CipherResult DecryptBuffer(SymCryptoCtx& ctx, const AutoBuff& in, AutoBuff& out, TextForm form)
{
    out.Clear();
    if (in.Length() < 1)
        return NothingToDo;
    AutoBuff decoded;
    if (form == TextForm::Hex && HexDecode(decoded, in) < 1)
        return FormFailed;
    if (form == TextForm::Base64 && Base64Decode(decoded, in) < 1)
        return FormFailed;
    // Raw input is read in place; decoded stays empty then. The bound below follows the decoded
    // size: 32 hex digits need room for 16 bytes.
    const AutoBuff& source = form == TextForm::Raw ? in : decoded;
    const int sourceLen = source.Length();
    if (!ReserveOutput(out, ctx.OutputBound(sourceLen)))
        return NoRoom;
    const int n = ctx.Decrypt(out.Data(), out.Capacity(), Bytes(source), sourceLen);
    // A padding block alone decrypts to nothing: an empty cleartext, not a failure.
    if (n == SymCryptoCtx::kFailed)
        return CipherFailed;
    Finish(out, n);
    return Ok;
}

CipherResult AeadEncryptBuffer(SymCryptoCtx& ctx, const AutoBuff& in, AutoBuff& out, AutoBuff& tag,
                               const AutoBuff& aad, int tagLen)
{
    out.Clear();
    tag.Clear();
    const int inLen = in.Length();
    if (inLen < 1 || !BoundIsAead(ctx))
        return NothingToDo;
    if (!ReserveOutput(out, ctx.OutputBound(inLen)))
        return NoRoom;
    const int t = tagLen == 0 ? kAeadTagLength : tagLen;
    // A 16-byte tag reserves 17 bytes, as Finish terminates the tag too.
    if (!ReserveOutput(tag, t))
        return NoRoom;
    const int n = ctx.AeadEncrypt(out.Data(), out.Capacity(), Bytes(in), inLen, tag.Data(), t, Bytes(aad),
                                  aad.Length());
    Finish(out, n);
    if (n < 1)
        return CipherFailed;
    // The tag gets its length only once the cipher has succeeded, so a failed run leaves it
    // cleared.
    Finish(tag, t);
    return Ok;
}

CipherResult AeadDecryptBuffer(SymCryptoCtx& ctx, const AutoBuff& in, AutoBuff& out, const AutoBuff& tag,
                               const AutoBuff& aad)
{
    out.Clear();
    const int inLen = in.Length();
    if (inLen < 1)
        return NothingToDo;
    if (!ReserveOutput(out, ctx.OutputBound(inLen)))
        return NoRoom;
    // The expected tag goes as its storage: an empty tag must fail, not become "".
    const int n = ctx.AeadDecrypt(out.Data(), out.Capacity(), Bytes(in), inLen, tag.Data(), tag.Length(),
                                  Bytes(aad), aad.Length());
    if (n == SymCryptoCtx::kFailed)
        return CipherFailed;
    Finish(out, n);
    return Ok;
}

} // namespace Veltra
