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
#include "crypto/ciphers/BufferCipher.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/catalogue/CipherTable.h"

namespace {

using Veltra::CipherResult;
using Veltra::ModeId;
using Veltra::TextForm;

struct Cell {
    Veltra::Cell cell;
    bool aead;
    // The RFC 3217 wrap draws a fresh IV for every wrap, so its output cannot be compared.
    bool deterministic;
};

std::vector<Cell> g_cells;

bool IsAeadMode(ModeId mode)
{
    return mode == ModeId::Poly1305 || mode == ModeId::Ocb || mode == ModeId::Gcm || mode == ModeId::Ccm;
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

// Key or IV bytes: none, short of the array, or longer than it, as the window may hand them over.
std::vector<uint8_t> KeyBytes(FuzzedDataProvider& input, int arrayBytes)
{
    const std::string bytes = input.ConsumeRandomLengthString(static_cast<size_t>(2 * arrayBytes));
    return {bytes.begin(), bytes.end()};
}

// Output storage of zeros, which a decryption reuses: any byte it decrypted and did not wipe
// afterwards shows.
void PrepareOutput(AutoBuff& out)
{
    Require(out.Reserve(AutoBuff::kMaxSize, false));
    std::memset(out.Data(), 0, static_cast<size_t>(out.Capacity()));
}

// The checks every decryption result must pass.
void CheckResult(CipherResult result, const AutoBuff& out)
{
    Require(result == CipherResult::Ok || result == CipherResult::NothingToDo ||
            result == CipherResult::NoRoom || result == CipherResult::FormFailed ||
            result == CipherResult::CipherFailed);
    if (result == CipherResult::Ok)
        return;
    Require(out.Length() == 0);
    if (result == CipherResult::CipherFailed)
        for (int32_t i = 0; i < out.Capacity(); ++i)
            Require(out.Data()[i] == 0);
}

// The bytes a ciphertext in the given text form stands for; false when it stands for none.
bool Decode(const AutoBuff& text, TextForm form, AutoBuff& bytes)
{
    if (form == TextForm::Hex)
        return HexDecode(bytes, text) > 0;
    if (form == TextForm::Base64)
        return Base64Decode(bytes, text) > 0;
    Fill(bytes, std::string(text.Text(), static_cast<size_t>(text.Length())));
    return true;
}

// A decryption of made-up input that succeeds must be undone by encrypting its output, and on an
// AEAD cell needs a tag short enough to be guessed.
void DecryptMadeUp(Veltra::SymCryptoCtx& ctx, const Cell& cell, TextForm form, const AutoBuff& tag,
                   const AutoBuff& aad, const AutoBuff& in)
{
    AutoBuff out;
    PrepareOutput(out);
    const CipherResult result = cell.aead ? Veltra::AeadDecryptBuffer(ctx, in, out, tag, aad)
                                          : Veltra::DecryptBuffer(ctx, in, out, form);
    CheckResult(result, out);
    if (result != CipherResult::Ok)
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
        Veltra::EncryptBuffer(ctx, out, again, TextForm::Raw) != CipherResult::Ok)
        return;
    AutoBuff bytes;
    Require(Decode(in, form, bytes));
    Require(SameBytes(again, bytes));
}

// An encrypted cleartext decrypts to itself; with one byte changed, an AEAD cell refuses it.
void DecryptGenuine(Veltra::SymCryptoCtx& ctx, const Cell& cell, TextForm form, AutoBuff& aad,
                    const AutoBuff& clear, int change, size_t at, uint8_t flip)
{
    AutoBuff sealed, tag, out;
    if (cell.aead) {
        if (Veltra::AeadEncryptBuffer(ctx, clear, sealed, tag, aad, Veltra::kAeadTagLength) !=
            CipherResult::Ok)
            return;
    } else if (Veltra::EncryptBuffer(ctx, clear, sealed, form) != CipherResult::Ok) {
        return; // lengths the cell does not take (XTS under one block, wrap of a partial block)
    }
    PrepareOutput(out);
    AutoBuff* const changed[] = {nullptr, &sealed, &tag, &aad};
    AutoBuff* target = changed[change];
    if (target != nullptr && target->Length() > 0)
        target->Data()[at % static_cast<size_t>(target->Length())] ^= flip;
    else
        target = nullptr;

    const CipherResult result = cell.aead ? Veltra::AeadDecryptBuffer(ctx, sealed, out, tag, aad)
                                          : Veltra::DecryptBuffer(ctx, sealed, out, form);
    CheckResult(result, out);
    if (target == nullptr) {
        Require(result == CipherResult::Ok && SameBytes(out, clear));
    } else if (cell.aead) {
        Require(result == CipherResult::CipherFailed);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Require(Veltra::BuildCipherTable());
    const Veltra::Cell randomisedWrap{Veltra::CipherId::TripleDes3Keys, ModeId::Wrap};
    for (const Veltra::CipherId c : Veltra::AllCiphers)
        for (const ModeId m : Veltra::AllModes)
            if (Veltra::IsOffered({c, m}))
                g_cells.push_back({{c, m}, IsAeadMode(m), Veltra::Cell{c, m} != randomisedWrap});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const Cell& cell = g_cells[input.ConsumeIntegralInRange<size_t>(0, g_cells.size() - 1)];
    const auto form = static_cast<TextForm>(input.ConsumeIntegralInRange(0, 2));
    const bool genuine = input.ConsumeBool();
    const int change = input.ConsumeIntegralInRange(0, 3);
    const auto at = input.ConsumeIntegral<uint16_t>();
    const auto flip = static_cast<uint8_t>(input.ConsumeIntegralInRange(1, 255));
    const std::vector<uint8_t> key = KeyBytes(input, Veltra::SymCryptoCtx::kKeySize);
    const std::vector<uint8_t> iv = KeyBytes(input, Veltra::SymCryptoCtx::kIvSize);
    AutoBuff tag, aad, rest;
    Fill(tag, input.ConsumeRandomLengthString(32));
    Fill(aad, input.ConsumeRandomLengthString(64));
    Fill(rest, input.ConsumeRemainingBytesAsString());

    Veltra::SymCryptoCtx ctx;
    Require(ctx.SelectCipher(cell.cell));
    // No key bytes leave the key zeroed, which the decryptions must take like any other.
    ctx.SetKey(key);
    ctx.SetIv(iv);
    if (genuine)
        DecryptGenuine(ctx, cell, form, aad, rest, change, at, flip);
    else
        DecryptMadeUp(ctx, cell, form, tag, aad, rest);
    return 0;
}
