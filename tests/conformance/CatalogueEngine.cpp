/*
 * Adapts byte vectors to the engine's buffer-level calls and copies the results back. Each cipher
 * operation and derivation builds its own context, so nothing carries over from one vector to the
 * next. The cipher operations go through Prepare, which must succeed before the buffers are
 * filled; when it fails they return the default Outcome, with code -1 and no bytes.
 */
#include "CatalogueEngine.h"

#include <cstring>
#include <string>

#include "buffer/AutoBuff.h"
#include "crypto/Authentication.h"
#include "crypto/BufferCipher.h"
#include "crypto/CatalogueInfo.h"
#include "crypto/CryptoLibrary.h"
#include "crypto/KeyGeneration.h"
#include "crypto/SymCryptoCtx.h"

namespace engine {

namespace {

// Writes two upper-case digits per byte, high half first, so 0x3C becomes "3C".
std::string ToHex(const Bytes& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Empty input leaves the buffer as constructed. The size is narrowed to int32_t, so it has to fit.
void Fill(AutoBuff& buffer, const Bytes& bytes)
{
    if (!bytes.empty())
        buffer.Assign(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// Copies the bytes out, since the buffers are locals of the calling operation and end with it.
Bytes Content(const AutoBuff& buffer)
{
    return buffer.IsEmpty() ? Bytes() : Bytes(buffer.Data(), buffer.Data() + buffer.Length());
}

// The window selects the cell, then loads the key and IV from their hex boxes.
bool Prepare(Veltra::SymCryptoCtx& ctx, const EVP_CIPHER* cell, const Bytes& key, const Bytes& iv)
{
    if (!ctx.SelectCipher(cell))
        return false;
    const std::string keyHex = ToHex(key);
    const std::string ivHex = ToHex(iv);
    // An empty IV is passed as a null pointer, not as empty text, which leaves the cell's default
    // IV in place.
    return ctx.SetKey(keyHex.c_str(), iv.empty() ? nullptr : ivHex.c_str());
}

// Takes ctx by reference and reads the key only in its body. The derivation is an argument of the
// same call, so it has finished by then, whichever argument is evaluated first. Code 1 marks a
// failed derivation, as against -1 when the cell could not be selected.
Outcome Derived(bool ok, const Veltra::SymCryptoCtx& ctx)
{
    Outcome outcome;
    outcome.code = ok ? 0 : 1;
    if (ok)
        outcome.bytes.assign(ctx.KeyBytes(), ctx.KeyBytes() + ctx.KeyLength());
    return outcome;
}

} // namespace

// Needs an exact match. The -1 for an unknown name can go straight into Cell, which answers it
// with a null pointer.
int CipherRow(const std::string& displayName)
{
    for (int row = 0; row < Veltra::CipherCount; ++row)
        if (displayName == Veltra::CipherDisplayNames[row])
            return row;
    return -1;
}

const EVP_CIPHER* Cell(int row, int mode)
{
    if (row < 0 || row >= Veltra::CipherCount || mode < 0 || mode >= Veltra::ModeCount)
        return nullptr;
    return Veltra::CipherTable[row][mode];
}

int KeyLength(const EVP_CIPHER* cell)
{
    return Veltra::CellKeyLength(cell);
}

int IvLength(const EVP_CIPHER* cell)
{
    return Veltra::CellIvLength(cell);
}

int BlockSize(const EVP_CIPHER* cell)
{
    return Veltra::CellBlockSize(cell);
}

// The comparison is case-sensitive, and -1 means that no entry matched.
int DigestIndex(const char* libraryName)
{
    for (int d = 0; d < Veltra::DigestCount; ++d)
        if (std::strcmp(Veltra::DigestNames[d], libraryName) == 0)
            return d;
    return -1;
}

Outcome Encrypt(const EVP_CIPHER* cell, const Bytes& key, const Bytes& iv, const Bytes& in)
{
    Veltra::SymCryptoCtx ctx;
    Outcome outcome;
    if (!Prepare(ctx, cell, key, iv))
        return outcome;
    AutoBuff input;
    AutoBuff output;
    Fill(input, in);
    outcome.code = Veltra::EncryptBuffer(ctx, input, output, Veltra::kFormRaw);
    outcome.bytes = Content(output);
    return outcome;
}

Outcome Decrypt(const EVP_CIPHER* cell, const Bytes& key, const Bytes& iv, const Bytes& in)
{
    Veltra::SymCryptoCtx ctx;
    Outcome outcome;
    if (!Prepare(ctx, cell, key, iv))
        return outcome;
    AutoBuff input;
    AutoBuff output;
    Fill(input, in);
    outcome.code = Veltra::DecryptBuffer(ctx, input, output, Veltra::kFormRaw);
    outcome.bytes = Content(output);
    return outcome;
}

Outcome AeadEncrypt(const EVP_CIPHER* cell, const Bytes& key, const Bytes& iv, const Bytes& aad,
                    const Bytes& in, Bytes& tag)
{
    Veltra::SymCryptoCtx ctx;
    Outcome outcome;
    // Cleared before anything can fail, so that a caller reusing the variable never sees the tag
    // of an earlier record.
    tag.clear();
    if (!Prepare(ctx, cell, key, iv))
        return outcome;
    AutoBuff input;
    AutoBuff output;
    AutoBuff tagBuff;
    AutoBuff aadBuff;
    Fill(input, in);
    Fill(aadBuff, aad);
    outcome.code = Veltra::AeadEncryptBuffer(ctx, input, output, tagBuff, aadBuff, Veltra::kAeadTagLength);
    outcome.bytes = Content(output);
    tag = Content(tagBuff);
    return outcome;
}

Outcome AeadDecrypt(const EVP_CIPHER* cell, const Bytes& key, const Bytes& iv, const Bytes& aad,
                    const Bytes& in, const Bytes& tag)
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
    // Here the tag is an input, to be filled before the call; in AeadEncrypt the same buffer
    // receives it.
    Fill(tagBuff, tag);
    Fill(aadBuff, aad);
    outcome.code = Veltra::AeadDecryptBuffer(ctx, input, output, tagBuff, aadBuff);
    outcome.bytes = Content(output);
    return outcome;
}

// Needs no cipher context: the digest index selects the algorithm, and an empty key leaves keyBuff
// empty, which asks for the bare digest.
Outcome Authenticate(int d, const Bytes& key, const Bytes& data)
{
    AutoBuff keyBuff;
    AutoBuff dataBuff;
    AutoBuff output;
    Fill(keyBuff, key);
    Fill(dataBuff, data);
    Outcome outcome;
    outcome.code = Veltra::AuthenticateBuffer(output, dataBuff, keyBuff, d, Veltra::kFormRaw);
    outcome.bytes = Content(output);
    return outcome;
}

Outcome Pbkdf2(const EVP_CIPHER* cell, const Bytes& pass, const Bytes& salt, int digestIndex,
               int32_t iterations)
{
    Veltra::SymCryptoCtx ctx;
    // The cell is selected without a key because the derivation supplies it; the selection settles
    // how many bytes are derived.
    if (!ctx.SelectCipher(cell))
        return Outcome{};
    AutoBuff passBuff;
    AutoBuff saltBuff;
    Fill(passBuff, pass);
    Fill(saltBuff, salt);
    return Derived(ctx.DerivePbkdf2(passBuff, saltBuff, Veltra::FindDigest(digestIndex), iterations), ctx);
}

Outcome Scrypt(const EVP_CIPHER* cell, const Bytes& pass, const Bytes& salt, int32_t n, int32_t r, int32_t p)
{
    Veltra::SymCryptoCtx ctx;
    if (!ctx.SelectCipher(cell))
        return Outcome{};
    AutoBuff passBuff;
    AutoBuff saltBuff;
    Fill(passBuff, pass);
    Fill(saltBuff, salt);
    // The memory limit passed here is the one ScryptFitsWindowLimit compares with, so the two have
    // to stay the same.
    return Derived(ctx.DeriveScrypt(passBuff, saltBuff, n, r, p, Veltra::kScryptMemoryLimit), ctx);
}

bool ScryptFitsWindowLimit(int32_t n, int32_t r, int32_t p)
{
    uint32_t exponent = 0;
    // Finds the smallest exponent whose power of two reaches n: 16384 gives 14, and 1000 gives 10,
    // rounded up to 1024. Stopping at 31 keeps the shift within int32_t, as the largest one
    // evaluated is 1 << 30.
    while (exponent < 31 && (int32_t{1} << exponent) < n)
        ++exponent;
    return Veltra::ScryptMemoryNeed(exponent, r, p) <= static_cast<uint64_t>(Veltra::kScryptMemoryLimit);
}

} // namespace engine
