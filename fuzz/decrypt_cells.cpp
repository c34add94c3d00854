// Decrypts on every cell of the catalogue with the key, IV, tag, AAD, text form and ciphertext the
// input makes up. Whatever comes in, a decryption answers with one of its result codes, leaves no
// output when it fails and wipes the storage a refused message was decrypted into. A success on
// made-up input must be genuine: encrypting its output gives the input back, and an AEAD tag was
// short enough to guess. Half of the inputs first encrypt a cleartext and decrypt that, sometimes
// with one byte of the ciphertext, tag or AAD changed: the untouched message must come back, and a
// changed AEAD message must be refused.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "buffer/AutoBuff.h"
#include "buffer/Base64Codec.h"
#include "buffer/HexCodec.h"
#include "crypto/BufferCipher.h"
#include "crypto/CatalogueInfo.h"
#include "crypto/CipherTable.h"

namespace {

constexpr int kOk = 0;
constexpr int kCipherFailed = 12;

struct Cell {
    const EVP_CIPHER* cipher;
    bool aead;
    // The RFC 3217 wrap draws a fresh IV for every wrap, so its output cannot be compared.
    bool deterministic;
};

std::vector<Cell> g_cells;
Veltra::SymCryptoCtx g_ctx;

bool IsAeadMode(int mode)
{
    return mode == Veltra::kPoly1305 || mode == Veltra::kOcb || mode == Veltra::kGcm || mode == Veltra::kCcm;
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

bool SameBytes(const AutoBuff& a, const AutoBuff& b)
{
    return a.Length() == b.Length() &&
           (a.Length() == 0 || std::memcmp(a.Data(), b.Data(), static_cast<size_t>(a.Length())) == 0);
}

void Fill(AutoBuff& buffer, const std::string& bytes)
{
    buffer.Clear();
    if (!bytes.empty())
        Require(buffer.Assign(bytes.data(), static_cast<int32_t>(bytes.size())));
}

// A key or IV as the window hands it over: hex of the bytes, or text that may not be hex at all.
std::string KeyText(FuzzedDataProvider& input, int maxBytes)
{
    if (input.ConsumeBool())
        return input.ConsumeRandomLengthString(static_cast<size_t>(4 * maxBytes));
    const std::string bytes = input.ConsumeRandomLengthString(static_cast<size_t>(maxBytes));
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

// Output storage of zeros, which a decryption reuses: any byte it decrypted and did not wipe
// afterwards shows.
void PrepareOutput(AutoBuff& out)
{
    Require(out.Reserve(AutoBuff::kMaxSize, false));
    std::memset(out.Data(), 0, static_cast<size_t>(out.Capacity()));
}

// The checks every decryption result must pass.
void CheckResult(int code, const AutoBuff& out)
{
    Require(code == 0 || code == 1 || code == 3 || code == 11 || code == kCipherFailed);
    if (code == kOk)
        return;
    Require(out.Length() == 0);
    if (code == kCipherFailed)
        for (int32_t i = 0; i < out.Capacity(); ++i)
            Require(out.Data()[i] == 0);
}

// The bytes a ciphertext in the given text form stands for; false when it stands for none.
bool Decode(const AutoBuff& text, int form, AutoBuff& bytes)
{
    if (form == Veltra::kFormHex)
        return HexDecode(bytes, text) > 0;
    if (form == Veltra::kFormBase64)
        return Base64Decode(bytes, text) > 0;
    Fill(bytes, std::string(text.Text(), static_cast<size_t>(text.Length())));
    return true;
}

// A decryption of made-up input that succeeds must be undone by encrypting its output, and on an
// AEAD cell needs a tag short enough to be guessed.
void DecryptMadeUp(const Cell& cell, int form, const AutoBuff& tag, const AutoBuff& aad, const AutoBuff& in)
{
    AutoBuff out;
    PrepareOutput(out);
    const int code = cell.aead ? Veltra::AeadDecryptBuffer(g_ctx, in, out, tag, aad)
                               : Veltra::DecryptBuffer(g_ctx, in, out, form);
    CheckResult(code, out);
    if (code != kOk)
        return;
    // A made-up tag passes only by chance: one in 256 for each byte short of the full 16, and
    // none worth counting with all 16.
    if (cell.aead) {
        Require(tag.Length() < Veltra::kAeadTagLength);
        return;
    }
    // XTS decrypts with equal key halves but refuses to encrypt with them.
    AutoBuff again;
    if (out.Length() < 1 || !cell.deterministic ||
        Veltra::EncryptBuffer(g_ctx, out, again, Veltra::kFormRaw) != kOk)
        return;
    AutoBuff bytes;
    Require(Decode(in, form, bytes));
    Require(SameBytes(again, bytes));
}

// An encrypted cleartext decrypts to itself; with one byte changed, an AEAD cell refuses it.
void DecryptGenuine(const Cell& cell, int form, AutoBuff& aad, const AutoBuff& clear, int change, size_t at,
                    uint8_t flip)
{
    AutoBuff sealed, tag, out;
    if (cell.aead) {
        if (Veltra::AeadEncryptBuffer(g_ctx, clear, sealed, tag, aad, Veltra::kAeadTagLength) != kOk)
            return;
    } else if (Veltra::EncryptBuffer(g_ctx, clear, sealed, form) != kOk) {
        return; // lengths the cell does not take (XTS under one block, wrap of a partial block)
    }
    PrepareOutput(out);
    AutoBuff* const changed[] = {nullptr, &sealed, &tag, &aad};
    AutoBuff* target = changed[change];
    if (target != nullptr && target->Length() > 0)
        target->Data()[at % static_cast<size_t>(target->Length())] ^= flip;
    else
        target = nullptr;

    const int code = cell.aead ? Veltra::AeadDecryptBuffer(g_ctx, sealed, out, tag, aad)
                               : Veltra::DecryptBuffer(g_ctx, sealed, out, form);
    CheckResult(code, out);
    if (target == nullptr) {
        Require(code == kOk && SameBytes(out, clear));
    } else if (cell.aead) {
        Require(code == kCipherFailed);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Require(Veltra::BuildCipherTable());
    for (int c = 0; c < Veltra::CipherCount; ++c)
        for (int m = 0; m < Veltra::ModeCount; ++m)
            if (const EVP_CIPHER* cipher = Veltra::CipherTable[c][m])
                g_cells.push_back({cipher, IsAeadMode(m), Veltra::CellLibraryName(cipher) != "des3-wrap"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const Cell& cell = g_cells[input.ConsumeIntegralInRange<size_t>(0, g_cells.size() - 1)];
    const int form = input.ConsumeIntegralInRange(Veltra::kFormRaw, Veltra::kFormBase64);
    const bool genuine = input.ConsumeBool();
    const int change = input.ConsumeIntegralInRange(0, 3);
    const auto at = input.ConsumeIntegral<uint16_t>();
    const auto flip = static_cast<uint8_t>(input.ConsumeIntegralInRange(1, 255));
    const std::string keyText = KeyText(input, Veltra::SymCryptoCtx::kKeySize);
    const std::string ivText = KeyText(input, Veltra::SymCryptoCtx::kIvSize);
    AutoBuff tag, aad, rest;
    Fill(tag, input.ConsumeRandomLengthString(32));
    Fill(aad, input.ConsumeRandomLengthString(64));
    Fill(rest, input.ConsumeRemainingBytesAsString());

    Require(g_ctx.SelectCipher(cell.cipher));
    // A key that is not hex leaves the key zeroed, which the decryptions must take like any other.
    (void)g_ctx.SetKey(keyText.c_str(), ivText.c_str());
    if (genuine)
        DecryptGenuine(cell, form, aad, rest, change, at, flip);
    else
        DecryptMadeUp(cell, form, tag, aad, rest);
    g_ctx.WipeSecrets();
    return 0;
}
