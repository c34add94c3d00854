/*
 * Runs one engine operation per call and returns its result as an Outcome. The calls that take a
 * cipher cell create a fresh context, so no key or IV carries over between vectors. Prepare sets
 * up the cell, key and IV; after it the buffered calls move bytes in and out of AutoBuffs with
 * Fill and Content, while the streamed ones feed Streamed piece by piece. The derivations select
 * only the cipher, since the key is their output. A failed setup returns the default Outcome, with
 * ok false and code -1.
 */
#include "CatalogueEngine.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "buffer/AutoBuff.h"
#include "crypto/mac/Authentication.h"
#include "crypto/ciphers/BufferCipher.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/kdf/KeyGeneration.h"
#include "crypto/ciphers/SymCryptoCtx.h"

namespace vectors::engine {

namespace {

// Empty input leaves the buffer as it was created. The size is not checked here; WindowHolds tells
// beforehand whether it fits.
void Fill(AutoBuff& buffer, const Bytes& bytes)
{
    if (!bytes.empty())
        buffer.Assign(bytes.data(), static_cast<int32_t>(bytes.size()));
}

Bytes Content(const AutoBuff& buffer)
{
    return buffer.IsEmpty() ? Bytes() : Bytes(buffer.Data(), buffer.Data() + buffer.Length());
}

void Record(Outcome& outcome, Veltra::CipherResult result, const AutoBuff& output)
{
    // The output is kept even when the operation failed, unlike in Streamed, so callers must look
    // at ok before using the bytes.
    outcome.ok = result == Veltra::CipherResult::Ok;
    outcome.code = static_cast<int>(result);
    outcome.bytes = Content(output);
}

// The window selects the cell, then loads the key and IV decoded from their hex boxes; a key of
// another length its cipher allows is set as the command line sets it.
bool Prepare(Veltra::SymCryptoCtx& ctx, Veltra::Cell cell, const Bytes& key, const Bytes& iv)
{
    // The order matters: the cipher must be selected before its key length can be asked, and the
    // length changed before the key of that length is set.
    if (!ctx.SelectCipher(cell))
        return false;
    // If the cell's own length is 16 and the key has 5 bytes, the length is changed to 5 only when
    // the cell allows it. Otherwise it stays 16 and SetKey is left to judge the key.
    if (key.size() != static_cast<size_t>(ctx.KeyLength()) && TakesKeyLength(cell, key.size()) &&
        !ctx.SetKeyLength(static_cast<int>(key.size())))
        return false;
    if (!ctx.SetKey(key))
        return false;
    // An empty iv counts as success without calling SetIv, so the context keeps what selecting the
    // cell gave it.
    return iv.empty() || ctx.SetIv(iv);
}

// The pieces a streamed message goes in: a few bytes, so that pieces end inside blocks and across
// them.
constexpr size_t kPiece = 7;

// Starts the stream, feeds the input and finishes, stopping at the first result that is not Ok.
// With pieces of 7, an input of 20 bytes goes in as 7, 7 and 6; for 16-byte blocks the last piece
// starts inside the first block and ends inside the second.
Outcome Streamed(Veltra::SymCryptoCtx& ctx, bool encrypt, const Veltra::StreamSettings& settings,
                 const Bytes& in, Bytes* tag)
{
    Outcome outcome;
    Veltra::StreamResult result =
        encrypt ? ctx.StartEncryptStream(settings) : ctx.StartDecryptStream(settings);
    const bool whole = Veltra::TakesWholeMessage(ctx.BoundCipher());
    // At least 1, so that an empty message still asks for room for a real piece and the loop's
    // step is never zero.
    const size_t piece = whole ? std::max<size_t>(in.size(), 1) : kPiece;
    // Sized once for the largest piece and used again for each update and for the finish; written
    // tells how much of it counts.
    Bytes out(ctx.StreamRoom(piece));
    size_t written = 0;
    for (size_t at = 0; result == Veltra::StreamResult::Ok && at < in.size(); at += piece) {
        const size_t n = std::min(piece, in.size() - at);
        result = ctx.StreamUpdate({in.data() + at, n}, out, written);
        outcome.bytes.insert(outcome.bytes.end(), out.begin(),
                             out.begin() + static_cast<std::ptrdiff_t>(written));
    }
    // An empty message skips the loop and comes straight here, so it is still finished and can
    // yield a tag.
    if (result == Veltra::StreamResult::Ok) {
        // The size of the tag vector is the room offered for the tag, so the caller must size it
        // beforehand. Decryption passes none, as its expected tag is already in the settings.
        result =
            ctx.FinishStream(out, written, tag == nullptr ? std::span<uint8_t>() : std::span<uint8_t>(*tag));
        outcome.bytes.insert(outcome.bytes.end(), out.begin(),
                             out.begin() + static_cast<std::ptrdiff_t>(written));
    }
    outcome.ok = result == Veltra::StreamResult::Ok;
    outcome.code = static_cast<int>(result);
    // What a refused stream gave before its refusal is dropped, as the command line drops it.
    if (!outcome.ok)
        outcome.bytes.clear();
    return outcome;
}

Outcome StreamPlain(bool encrypt, Veltra::Cell cell, const Bytes& key, const Bytes& iv, const Bytes& in,
                    uint64_t drop = 0)
{
    Veltra::SymCryptoCtx ctx;
    if (!Prepare(ctx, cell, key, iv))
        return Outcome{};
    Veltra::StreamSettings settings;
    // Without padding, a mode that works on whole blocks needs input of whole blocks, and the
    // output has no extra block that a vector would not list.
    settings.padding = false;
    settings.keystreamDrop = drop;
    return Streamed(ctx, encrypt, settings, in, nullptr);
}

// Reads the key out of the context, where the derivation left it. The code stays -1 even on
// success, so only ok tells how it ended.
Outcome Derived(bool ok, const Veltra::SymCryptoCtx& ctx)
{
    Outcome outcome;
    outcome.ok = ok;
    if (ok)
        outcome.bytes.assign(ctx.KeyBytes(), ctx.KeyBytes() + ctx.KeyLength());
    return outcome;
}

} // namespace

bool WindowHolds(size_t bytes)
{
    // Strictly below the limit: 65534 bytes fit, 65535 do not.
    return bytes < static_cast<size_t>(AutoBuff::kMaxSize);
}

int KeyLength(Veltra::Cell cell)
{
    return Veltra::CellKeyLength(cell);
}

bool TakesKeyLength(Veltra::Cell cell, size_t length)
{
    // The bound is tested before the cast, because a size such as 2^32 + 16 would otherwise turn
    // into 16 and look allowed.
    return length <= INT32_MAX && Veltra::KeyLengths(cell).Holds(static_cast<int>(length));
}

int IvLength(Veltra::Cell cell)
{
    return Veltra::CellIvLength(cell);
}

int BlockSize(Veltra::Cell cell)
{
    return Veltra::CellBlockSize(cell);
}

std::optional<Veltra::DigestId> DigestByLibraryName(const char* libraryName)
{
    // The names are compared exactly, including case. AllDigests is searched before MoreDigests,
    // so a name in both gives the entry from the first.
    for (const Veltra::DigestId d : Veltra::AllDigests)
        if (std::strcmp(Veltra::LibraryName(d), libraryName) == 0)
            return d;
    for (const Veltra::DigestId d : Veltra::MoreDigests)
        if (std::strcmp(Veltra::LibraryName(d), libraryName) == 0)
            return d;
    return std::nullopt;
}

Outcome Encrypt(Veltra::Cell cell, const Bytes& key, const Bytes& iv, const Bytes& in)
{
    Veltra::SymCryptoCtx ctx;
    Outcome outcome;
    if (!Prepare(ctx, cell, key, iv))
        return outcome;
    AutoBuff input;
    AutoBuff output;
    Fill(input, in);
    // The raw text form keeps the output as bytes, which is what the vectors are compared with.
    Record(outcome, Veltra::EncryptBuffer(ctx, input, output, Veltra::TextForm::Raw), output);
    return outcome;
}

Outcome Decrypt(Veltra::Cell cell, const Bytes& key, const Bytes& iv, const Bytes& in)
{
    Veltra::SymCryptoCtx ctx;
    Outcome outcome;
    if (!Prepare(ctx, cell, key, iv))
        return outcome;
    AutoBuff input;
    AutoBuff output;
    Fill(input, in);
    Record(outcome, Veltra::DecryptBuffer(ctx, input, output, Veltra::TextForm::Raw), output);
    return outcome;
}

Outcome AeadEncrypt(Veltra::Cell cell, const Bytes& key, const Bytes& iv, const Bytes& aad, const Bytes& in,
                    Bytes& tag)
{
    Veltra::SymCryptoCtx ctx;
    Outcome outcome;
    // Cleared first, so that a failed setup does not leave the tag of an earlier call in the
    // caller's variable.
    tag.clear();
    if (!Prepare(ctx, cell, key, iv))
        return outcome;
    AutoBuff input;
    AutoBuff output;
    AutoBuff tagBuff;
    AutoBuff aadBuff;
    Fill(input, in);
    Fill(aadBuff, aad);
    Record(outcome, Veltra::AeadEncryptBuffer(ctx, input, output, tagBuff, aadBuff, Veltra::kAeadTagLength),
           output);
    tag = Content(tagBuff);
    return outcome;
}

Outcome AeadDecrypt(Veltra::Cell cell, const Bytes& key, const Bytes& iv, const Bytes& aad, const Bytes& in,
                    const Bytes& tag)
{
    Veltra::SymCryptoCtx ctx;
    Outcome outcome;
    if (!Prepare(ctx, cell, key, iv))
        return outcome;
    AutoBuff input;
    AutoBuff output;
    AutoBuff tagBuff;
    AutoBuff aadBuff;
    Fill(input, in);
    // Here the tag is input: it must be in its buffer before the call, which checks it and reports
    // the outcome through the result.
    Fill(tagBuff, tag);
    Fill(aadBuff, aad);
    Record(outcome, Veltra::AeadDecryptBuffer(ctx, input, output, tagBuff, aadBuff), output);
    return outcome;
}

Outcome StreamEncrypt(Veltra::Cell cell, const Bytes& key, const Bytes& iv, const Bytes& in)
{
    return StreamPlain(true, cell, key, iv, in);
}

Outcome StreamDecrypt(Veltra::Cell cell, const Bytes& key, const Bytes& iv, const Bytes& in)
{
    return StreamPlain(false, cell, key, iv, in);
}

Outcome StreamEncryptDropping(Veltra::Cell cell, const Bytes& key, uint64_t drop, const Bytes& in)
{
    // No IV is given, so this suits ciphers that need none; drop counts bytes of keystream, not of
    // the message.
    return StreamPlain(true, cell, key, Bytes(), in, drop);
}

Outcome StreamDecryptDropping(Veltra::Cell cell, const Bytes& key, uint64_t drop, const Bytes& in)
{
    return StreamPlain(false, cell, key, Bytes(), in, drop);
}

Outcome StreamAeadEncrypt(Veltra::Cell cell, const Bytes& key, const Bytes& nonce,
                          const std::vector<Bytes>& aad, const Bytes& in, size_t tagLength, Bytes& tag)
{
    Veltra::SymCryptoCtx ctx;
    // Streamed offers the engine exactly this vector as room for the tag, so it needs its full
    // length before the stream runs.
    tag.assign(tagLength, 0);
    // The nonce is not passed as an IV here but through the settings, where its length may differ
    // from the cell's usual one.
    if (!Prepare(ctx, cell, key, Bytes()))
        return Outcome{};
    Veltra::StreamSettings settings;
    settings.nonce = nonce;
    settings.aad.assign(aad.begin(), aad.end());
    settings.tagLength = static_cast<int>(tagLength);
    // The total is announced before the first piece, since a mode such as CCM works the message
    // length into its first block.
    settings.messageLength = in.size();
    const Outcome outcome = Streamed(ctx, true, settings, in, &tag);
    if (!outcome.ok)
        tag.clear();
    return outcome;
}

// The expected tag and its length go into the settings before the stream starts. If the stream
// ends in a refusal, Streamed clears the plaintext gathered so far, so unverified bytes do not
// reach the caller.
Outcome StreamAeadDecrypt(Veltra::Cell cell, const Bytes& key, const Bytes& nonce,
                          const std::vector<Bytes>& aad, const Bytes& in, const Bytes& tag)
{
    Veltra::SymCryptoCtx ctx;
    if (!Prepare(ctx, cell, key, Bytes()))
        return Outcome{};
    Veltra::StreamSettings settings;
    settings.nonce = nonce;
    settings.aad.assign(aad.begin(), aad.end());
    settings.tagLength = static_cast<int>(tag.size());
    settings.expectedTag = tag;
    settings.messageLength = in.size();
    return Streamed(ctx, false, settings, in, nullptr);
}

bool TakesNonceLength(Veltra::Cell cell, size_t length)
{
    return length <= INT32_MAX && Veltra::NonceLengths(cell).Holds(static_cast<int>(length));
}

bool TakesTagLength(Veltra::Cell cell, size_t length)
{
    const std::vector<int> allowed = Veltra::TagLengths(cell);
    return std::find(allowed.begin(), allowed.end(), static_cast<int>(length)) != allowed.end();
}

Outcome StreamAuthenticate(Veltra::DigestId d, const Bytes& key, const Bytes& data)
{
    Veltra::AuthStream stream;
    AutoBuff output;
    Veltra::AuthResult result = stream.Start(d, key);
    // Each step runs only while the result is still Ok, so the code reported is that of the first
    // failure. Empty data skips the loop and goes from Start to Finish, which gives the digest or
    // MAC of an empty message.
    for (size_t at = 0; result.Ok() && at < data.size(); at += kPiece)
        result = stream.Update(std::span(data).subspan(at, std::min(kPiece, data.size() - at)));
    if (result.Ok())
        result = stream.Finish(output);
    Outcome outcome;
    outcome.ok = result.Ok();
    outcome.code = result.Code();
    outcome.bytes = Content(output);
    return outcome;
}

Outcome Authenticate(Veltra::DigestId d, const Bytes& key, const Bytes& data)
{
    AutoBuff keyBuff;
    AutoBuff dataBuff;
    AutoBuff output;
    Fill(keyBuff, key);
    Fill(dataBuff, data);
    const Veltra::AuthResult result =
        Veltra::AuthenticateBuffer(output, dataBuff, keyBuff, d, Veltra::TextForm::Raw);
    Outcome outcome;
    outcome.ok = result.Ok();
    outcome.code = result.Code();
    outcome.bytes = Content(output);
    return outcome;
}

Outcome Pbkdf2(Veltra::Cell cell, const Bytes& pass, const Bytes& salt, Veltra::DigestId digest,
               int32_t iterations)
{
    Veltra::SymCryptoCtx ctx;
    // The cell matters even though nothing is encrypted: its key length decides how many bytes
    // Derived returns.
    if (!ctx.SelectCipher(cell))
        return Outcome{};
    AutoBuff passBuff;
    AutoBuff saltBuff;
    Fill(passBuff, pass);
    Fill(saltBuff, salt);
    return Derived(ctx.DerivePbkdf2(passBuff, saltBuff, Veltra::FindDigest(digest), iterations), ctx);
}

Outcome Scrypt(Veltra::Cell cell, const Bytes& pass, const Bytes& salt, int32_t n, int32_t r, int32_t p)
{
    Veltra::SymCryptoCtx ctx;
    if (!ctx.SelectCipher(cell))
        return Outcome{};
    AutoBuff passBuff;
    AutoBuff saltBuff;
    Fill(passBuff, pass);
    Fill(saltBuff, salt);
    // The same memory limit is tested by ScryptFitsWindowLimit, so a caller can sort out
    // parameters that are too large before running the derivation.
    return Derived(ctx.DeriveScrypt(passBuff, saltBuff, n, r, p, Veltra::kScryptMemoryLimit), ctx);
}

bool ScryptFitsWindowLimit(int32_t n, int32_t r, int32_t p)
{
    uint32_t exponent = 0;
    // Finds the smallest exponent whose power of two reaches n: 16384 gives 14, 1000 gives 10, and
    // 1 or less gives 0. The bound of 31 is tested first, so the shift never goes past 2^30, the
    // largest power an int32_t holds.
    while (exponent < 31 && (int32_t{1} << exponent) < n)
        ++exponent;
    return Veltra::ScryptMemoryNeed(exponent, r, p) <= static_cast<uint64_t>(Veltra::kScryptMemoryLimit);
}

} // namespace vectors::engine
