/*
 * Runs a whole message through a SymCryptoCtx from one AutoBuff to another. Each function clears
 * its output, turns away empty input, reserves the room the context's bound asks for, lets the
 * context write straight into that storage and then sets the length. No cipher or key is set here,
 * so the context must be ready before the call. EncryptBuffer and DecryptBuffer also convert text
 * forms, after encrypting and before decrypting; the AEAD pair works on raw bytes.
 */
#include "BufferCipher.h"

#include "buffer/AutoBuff.h"
#include "buffer/Base64Codec.h"
#include "buffer/HexCodec.h"

namespace Veltra {

namespace {

constexpr int kOk = 0;
constexpr int kNothing = 1;
constexpr int kNoRoom = 3;
constexpr int kFormFailed = 11;
constexpr int kCipherFailed = 12;

// With no cipher bound the answer is false, so AeadEncryptBuffer then returns kNothing.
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

// The context writes into the storage without moving the buffer's length, so the length is set
// here; ReserveOutput's extra byte is the place for the NUL.
void Finish(AutoBuff& out, int n)
{
    out.SetLength(n);
    out.Terminate();
}

} // namespace

int EncryptBuffer(SymCryptoCtx& ctx, const AutoBuff& in, AutoBuff& out, int form)
{
    out.Clear();
    const int inLen = in.Length();
    if (inLen < 1)
        return kNothing;
    // An AEAD cipher makes a tag, and this function has no parameter to return one in.
    if (BoundIsAead(ctx))
        return kCipherFailed;
    if (!ReserveOutput(out, ctx.OutputBound(inLen)))
        return kNoRoom;
    const int n = ctx.Encrypt(out.Data(), out.Capacity(), Bytes(in), inLen);
    Finish(out, n);
    if (n < 1)
        return kCipherFailed;
    // The encoders work on out itself, so the room reserved above is for the raw ciphertext and
    // not for its text form.
    if (form == kFormHex)
        return HexEncode(out, true) < 1 ? kFormFailed : kOk;
    if (form == kFormBase64)
        return Base64Encode(out) < 1 ? kFormFailed : kOk;
    return kOk;
}

int DecryptBuffer(SymCryptoCtx& ctx, const AutoBuff& in, AutoBuff& out, int form)
{
    out.Clear();
    if (in.Length() < 1)
        return kNothing;
    AutoBuff decoded;
    if (form == kFormHex && HexDecode(decoded, in) < 1)
        return kFormFailed;
    if (form == kFormBase64 && Base64Decode(decoded, in) < 1)
        return kFormFailed;
    // Raw input is read where it lies, without a copy. The bound comes from the decoded length: 32
    // hex digits ask for the room of 16 bytes.
    const AutoBuff& source = form == kFormRaw ? in : decoded;
    const int sourceLen = source.Length();
    if (!ReserveOutput(out, ctx.OutputBound(sourceLen)))
        return kNoRoom;
    const int n = ctx.Decrypt(out.Data(), out.Capacity(), Bytes(source), sourceLen);
    // A padding block alone decrypts to nothing: an empty cleartext, not a failure.
    if (n == SymCryptoCtx::kFailed)
        return kCipherFailed;
    Finish(out, n);
    return kOk;
}

int AeadEncryptBuffer(SymCryptoCtx& ctx, const AutoBuff& in, AutoBuff& out, AutoBuff& tag,
                      const AutoBuff& aad, int tagLen)
{
    out.Clear();
    tag.Clear();
    const int inLen = in.Length();
    // kNothing stands for two cases here: empty input and a bound cipher that is not AEAD.
    if (inLen < 1 || !BoundIsAead(ctx))
        return kNothing;
    if (!ReserveOutput(out, ctx.OutputBound(inLen)))
        return kNoRoom;
    // A tagLen of 0 asks for 16 bytes, for which ReserveOutput makes room for 17; another length
    // goes to the context as given.
    const int t = tagLen == 0 ? 16 : tagLen;
    if (!ReserveOutput(tag, t))
        return kNoRoom;
    const int n = ctx.AeadEncrypt(out.Data(), out.Capacity(), Bytes(in), inLen, tag.Data(), t, Bytes(aad),
                                  aad.Length());
    Finish(out, n);
    if (n < 1)
        return kCipherFailed;
    // The tag gets its length only after the encryption succeeded, so a failure leaves it as Clear
    // left it.
    Finish(tag, t);
    return kOk;
}

int AeadDecryptBuffer(SymCryptoCtx& ctx, const AutoBuff& in, AutoBuff& out, const AutoBuff& tag,
                      const AutoBuff& aad)
{
    out.Clear();
    const int inLen = in.Length();
    if (inLen < 1)
        return kNothing;
    if (!ReserveOutput(out, ctx.OutputBound(inLen)))
        return kNoRoom;
    // The expected tag goes as its storage: an empty tag must fail, not become "".
    const int n = ctx.AeadDecrypt(out.Data(), out.Capacity(), Bytes(in), inLen, tag.Data(), tag.Length(),
                                  Bytes(aad), aad.Length());
    // Returning before Finish keeps whatever the context wrote to the storage from being given a
    // length as cleartext. A result of 0 is no failure and gives an empty out.
    if (n == SymCryptoCtx::kFailed)
        return kCipherFailed;
    Finish(out, n);
    return kOk;
}

} // namespace Veltra
