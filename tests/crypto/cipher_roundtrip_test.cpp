// Every filled catalogue cell through the buffer-level operations: round trips in each text form
// at lengths around block boundaries and at the largest size the buffers hold, lengths a mode
// refuses, and tampering with the authenticated modes.
#include <gtest/gtest.h>

#include "tests/support/CryptoTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

#include "buffer/AutoBuff.h"
#include "crypto/ciphers/BufferCipher.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/ciphers/SymCryptoCtx.h"

using namespace Veltra;

namespace {

using enum CipherResult;

std::string Hex(int bytes, int seed)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < bytes; ++i) {
        const int byte = (i * 37 + seed * 11 + 1) & 0xFF;
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

void Fill(AutoBuff& buffer, int length, int seed)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 31 + seed);
    ASSERT_TRUE(buffer.Assign(bytes.data(), length));
}

// Whether the whole storage of a buffer, not only its content, holds zeros.
bool StorageWiped(const AutoBuff& buffer)
{
    for (int i = 0; i < buffer.Capacity(); ++i)
        if (buffer.Data()[i] != 0)
            return false;
    return true;
}

bool Same(const AutoBuff& a, const AutoBuff& b)
{
    return a.Length() == b.Length() && std::memcmp(a.Data(), b.Data(), static_cast<size_t>(a.Length())) == 0;
}

// The ciphertext length a mode gives for n bytes of cleartext.
int CipherLength(const SymCryptoCtx& ctx, int n)
{
    if (ctx.ModeValue() == EVP_CIPH_WRAP_MODE) {
        if (ctx.IvLength() == 0)
            return n + 16; // RFC 3217
        if (ctx.IvLength() == 4)
            return (n + 7) / 8 * 8 + 8; // RFC 5649
        return n + 8;                   // RFC 3394
    }
    const int mode = ctx.ModeValue();
    if (mode == EVP_CIPH_ECB_MODE || mode == EVP_CIPH_CBC_MODE)
        return (n / ctx.BlockSize() + 1) * ctx.BlockSize();
    return n;
}

bool Accepts(const SymCryptoCtx& ctx, int n)
{
    if (ctx.ModeValue() == EVP_CIPH_XTS_MODE)
        return n >= 16;
    // RFC 3394 wraps two blocks or more, RFC 3217 one or more; RFC 5649 pads any length.
    if (ctx.ModeValue() == EVP_CIPH_WRAP_MODE && ctx.IvLength() == 8)
        return n % 8 == 0 && n >= 16;
    if (ctx.ModeValue() == EVP_CIPH_WRAP_MODE && ctx.IvLength() == 0)
        return n % 8 == 0;
    return true;
}

// Largest cleartext whose whole round trip fits the buffer cap: the output reservations of both
// directions and, for the text forms, the encoded ciphertext.
int LargestLength(const SymCryptoCtx& ctx, TextForm form)
{
    for (int n = AutoBuff::kMaxSize; n > 0; --n) {
        const int c = CipherLength(ctx, n);
        const bool encodedFits = form == TextForm::Raw || (form == TextForm::Hex ? c <= 32767 : c <= 49148);
        if (Accepts(ctx, n) && ctx.OutputBound(n) + 1 <= AutoBuff::kMaxSize &&
            ctx.OutputBound(c) + 1 <= AutoBuff::kMaxSize && encodedFits)
            return n;
    }
    return 0;
}

class CellTest : public testing::TestWithParam<Cell>
{
protected:
    void SetUp() override
    {
        cell = CellCipher(GetParam());
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(ctx.SelectCipher(GetParam()));
        // XTS refuses equal key halves, so the key is never a repeated pattern.
        ASSERT_TRUE(ctx.SetKey(FromHex(Hex(SymCryptoCtx::kKeySize, 1))));
        ASSERT_TRUE(ctx.SetIv(FromHex(Hex(SymCryptoCtx::kIvSize, 2))));
        aead = (EVP_CIPHER_get_flags(cell) & EVP_CIPH_FLAG_AEAD_CIPHER) != 0;
    }

    void RoundTrip(int length, TextForm form)
    {
        SCOPED_TRACE("length " + std::to_string(length) + " form " + std::to_string(static_cast<int>(form)));
        AutoBuff clear, cipherText, back;
        Fill(clear, length, length);
        ASSERT_EQ(EncryptBuffer(ctx, clear, cipherText, form), Ok);
        ASSERT_FALSE(cipherText.IsEmpty());
        ASSERT_EQ(DecryptBuffer(ctx, cipherText, back, form), Ok);
        EXPECT_TRUE(Same(clear, back));
    }

    // XTS below one block, RFC 3394 and RFC 3217 wraps of partial blocks.
    void ExpectRefused(int length, TextForm form)
    {
        SCOPED_TRACE("refused length " + std::to_string(length) + " form " +
                     std::to_string(static_cast<int>(form)));
        AutoBuff clear, cipherText;
        Fill(clear, length, 0);
        EXPECT_EQ(EncryptBuffer(ctx, clear, cipherText, form), CipherFailed);
        EXPECT_TRUE(cipherText.IsEmpty());
        EXPECT_EQ(DecryptBuffer(ctx, clear, cipherText, TextForm::Raw), CipherFailed);
        EXPECT_TRUE(cipherText.IsEmpty());
    }

    void AeadRoundTrip(int length)
    {
        SCOPED_TRACE("length " + std::to_string(length));
        AutoBuff clear, cipherText, tag, aad, back;
        Fill(clear, length, length);
        Fill(aad, 20, 3);
        ASSERT_EQ(AeadEncryptBuffer(ctx, clear, cipherText, tag, aad, 0), Ok);
        ASSERT_EQ(tag.Length(), 16);
        ASSERT_EQ(AeadDecryptBuffer(ctx, cipherText, back, tag, aad), Ok);
        EXPECT_TRUE(Same(clear, back));

        tag.Data()[0] ^= 1;
        EXPECT_EQ(AeadDecryptBuffer(ctx, cipherText, back, tag, aad), CipherFailed);
        EXPECT_TRUE(back.IsEmpty());
        // The cleartext of a forged message does not stay behind in the storage either.
        EXPECT_TRUE(StorageWiped(back));
        tag.Data()[0] ^= 1;
        aad.Data()[19] ^= 0x80;
        EXPECT_EQ(AeadDecryptBuffer(ctx, cipherText, back, tag, aad), CipherFailed);
        aad.Data()[19] ^= 0x80;
        cipherText.Data()[length - 1] ^= 4;
        EXPECT_EQ(AeadDecryptBuffer(ctx, cipherText, back, tag, aad), CipherFailed);
        EXPECT_TRUE(back.IsEmpty());
    }

    SymCryptoCtx ctx;
    const EVP_CIPHER* cell = nullptr;
    bool aead = false;
};

TEST_P(CellTest, RoundTripsEveryLengthItAccepts)
{
    const int lengths[] = {1, 15, 16, 17, 24, 4096};
    if (aead) {
        for (int length : lengths)
            AeadRoundTrip(length);
        AeadRoundTrip(AutoBuff::kMaxSize - 1 - ctx.OutputBound(0));
        return;
    }
    for (const TextForm form : {TextForm::Raw, TextForm::Hex, TextForm::Base64}) {
        for (int length : lengths) {
            if (Accepts(ctx, length))
                RoundTrip(length, form);
            else
                ExpectRefused(length, form);
        }
        RoundTrip(LargestLength(ctx, form), form);
    }
}

// PKCS#7 pads a whole block when the cleartext fills its blocks, so the one-block ciphertext of the
// padding alone is what an empty cleartext encrypts to. It is made here by OpenSSL directly, padding
// switched off, from the definition: one block of bytes equal to the block size.
class PaddedCellTest : public CellTest
{
};

TEST_P(PaddedCellTest, PaddingBlockAloneDecryptsToTheEmptyCleartext)
{
    const int block = ctx.BlockSize();
    std::vector<uint8_t> padding(static_cast<size_t>(block), static_cast<uint8_t>(block));
    std::vector<uint8_t> sealed(static_cast<size_t>(2 * block));
    EVP_CIPHER_CTX* raw = EVP_CIPHER_CTX_new();
    int n = 0;
    ASSERT_EQ(EVP_EncryptInit_ex(raw, cell, nullptr, ctx.KeyBytes(), ctx.IvBytes()), 1);
    EVP_CIPHER_CTX_set_padding(raw, 0);
    ASSERT_EQ(EVP_EncryptUpdate(raw, sealed.data(), &n, padding.data(), block), 1);
    EVP_CIPHER_CTX_free(raw);
    ASSERT_EQ(n, block);

    AutoBuff cipherText, back;
    ASSERT_TRUE(cipherText.Assign(sealed.data(), block));
    ASSERT_TRUE(back.AssignText("stale"));
    EXPECT_EQ(DecryptBuffer(ctx, cipherText, back, TextForm::Raw), Ok);
    EXPECT_TRUE(back.IsEmpty());

    // A block whose padding is wrong is still refused, and what it decrypted to is wiped.
    cipherText.Data()[block - 1] ^= 0x5A;
    EXPECT_EQ(DecryptBuffer(ctx, cipherText, back, TextForm::Raw), CipherFailed);
    EXPECT_TRUE(StorageWiped(back));
}

std::vector<Cell> PaddedCells()
{
    std::vector<Cell> cells;
    for (const Cell& cell : OfferedCells())
        if (cell.mode == ModeId::Ecb || cell.mode == ModeId::Cbc)
            cells.push_back(cell);
    return cells;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CellTest, testing::ValuesIn(OfferedCells()), CellRowName);
INSTANTIATE_TEST_SUITE_P(Catalogue, PaddedCellTest, testing::ValuesIn(PaddedCells()), CellRowName);

} // namespace
