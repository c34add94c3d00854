// The catalogue's shape, the cipher context's key and IV handling and one-shot rules, and the
// buffer operations' result codes.
#include <gtest/gtest.h>

#include "CryptoTestSupport.h"

#include <cstring>
#include <string>

#include <openssl/evp.h>

#include "buffer/AutoBuff.h"
#include "crypto/BufferCipher.h"
#include "crypto/CipherTable.h"
#include "crypto/SymCryptoCtx.h"

using namespace Veltra;

namespace {

const EVP_CIPHER* Cell(int row, int column)
{
    return CipherTable[row][column];
}

unsigned long Flags(const EVP_CIPHER* cipher)
{
    return EVP_CIPHER_get_flags(cipher);
}

TEST(CipherTableTest, HasTheOfferedCellsAndTheirKinds)
{
    const char* const rows[CipherCount] = {
        "xx",           "..xxxxxxxxxxxxx", "..xxxxxxxxxxxx.", "..xxxxxxxxxxxxx",
        "...xxxxxxxxx", "...xxxxxxxxx",    "...xxxxxxxxx",    ".....xx...xx",
        ".....xx...xx", ".....xxxxxxx",    ".....xxxxxxx",    ".....xxxxxxx",
        ".....xx..xxx", ".....xx...xx",    ".....xx...xx",    ".....xxxx.xxx",
        ".....xx...xx", "..........x",     ".....xxxx.xx",
    };
    int filled = 0, aead = 0, ccm = 0, wrap = 0;
    for (int c = 0; c < CipherCount; ++c) {
        for (int m = 0; m < ModeCount; ++m) {
            const bool offered = m < static_cast<int>(std::strlen(rows[c])) && rows[c][m] == 'x';
            const EVP_CIPHER* cell = Cell(c, m);
            EXPECT_EQ(cell != nullptr, offered) << CipherDisplayNames[c] << " " << ModeDisplayNames[m];
            if (cell == nullptr)
                continue;
            ++filled;
            aead += (Flags(cell) & EVP_CIPH_FLAG_AEAD_CIPHER) != 0;
            ccm += (Flags(cell) & EVP_CIPH_MODE) == EVP_CIPH_CCM_MODE;
            wrap += (Flags(cell) & EVP_CIPH_MODE) == EVP_CIPH_WRAP_MODE;
        }
    }
    EXPECT_EQ(filled, 127);
    EXPECT_EQ(aead, 16);
    EXPECT_EQ(ccm, 6);
    EXPECT_EQ(wrap, 7);
    EXPECT_EQ(EVP_CIPHER_get_iv_length(Cell(15, 12)), 0);
    EXPECT_EQ(EVP_CIPHER_get_key_length(Cell(3, 14)), 64);
    EXPECT_STREQ(ProviderError(), "");
}

TEST(CipherTableTest, DigestNamesFindDigestsExceptTheTwoMacs)
{
    EXPECT_EQ(EVP_get_digestbyname(DigestNames[0]), nullptr);
    EXPECT_EQ(EVP_get_digestbyname(DigestNames[1]), nullptr);
    for (int d = 2; d < DigestCount; ++d)
        EXPECT_NE(EVP_get_digestbyname(DigestNames[d]), nullptr) << DigestDisplayNames[d];
}

std::string KeyHex(const SymCryptoCtx& ctx)
{
    AutoBuff out;
    ctx.KeyToHex(out);
    return out.Text();
}

std::string IvHex(const SymCryptoCtx& ctx)
{
    AutoBuff out;
    ctx.IvToHex(out);
    return out.Text();
}

TEST(SymCryptoCtxTest, IvTextRules)
{
    SymCryptoCtx ctx;
    ASSERT_TRUE(ctx.SelectCipher(Cell(1, 10)));
    const uint8_t zero[16] = {};
    EXPECT_TRUE(ctx.SetIv(nullptr));
    EXPECT_EQ(std::memcmp(ctx.IvBytes(), zero, 16), 0);
    ASSERT_TRUE(ctx.SetIv("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"));
    EXPECT_FALSE(ctx.SetIv(""));
    EXPECT_EQ(std::memcmp(ctx.IvBytes(), zero, 16), 0);
    EXPECT_FALSE(ctx.SetIv("0123456789ABCDEF0123456789ABCDE"));
    EXPECT_EQ(std::memcmp(ctx.IvBytes(), zero, 16), 0);
    EXPECT_TRUE(ctx.SetIv("0123456789abcdef0123456789ABCDEF5"));
    EXPECT_EQ(IvHex(ctx), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_FALSE(ctx.SetIv("0102zz"));
    EXPECT_EQ(IvHex(ctx), "01020000000000000000000000000000");
}

TEST(SymCryptoCtxTest, KeyTextRulesAndLengthsFollowTheCipher)
{
    SymCryptoCtx ctx;
    AutoBuff out;
    EXPECT_EQ(ctx.KeyToHex(out), 0);
    ASSERT_TRUE(ctx.SelectCipher(Cell(1, 10)));
    ASSERT_TRUE(ctx.SetKey("ABCD", nullptr));
    EXPECT_EQ(KeyHex(ctx), "ABCD" + std::string(28, '0'));
    ASSERT_TRUE(ctx.SelectCipher(Cell(3, 10)));
    EXPECT_EQ(KeyHex(ctx), "ABCD" + std::string(60, '0'));

    ASSERT_TRUE(ctx.SetKey((std::string(128, 'A') + "BB").c_str(), "0F"));
    ASSERT_TRUE(ctx.SelectCipher(Cell(3, 14)));
    EXPECT_EQ(KeyHex(ctx), std::string(128, 'A'));
    EXPECT_EQ(IvHex(ctx), "0F" + std::string(30, '0'));
    EXPECT_FALSE(ctx.SetKey("", nullptr));
    EXPECT_EQ(KeyHex(ctx), std::string(128, '0'));

    ASSERT_TRUE(ctx.SelectCipher(Cell(1, 3)));
    EXPECT_EQ(IvHex(ctx).size(), 24u);
    for (const EVP_CIPHER* noIv : {Cell(1, 11), Cell(15, 12)}) {
        ASSERT_TRUE(ctx.SelectCipher(noIv));
        EXPECT_EQ(ctx.IvToHex(out), 0);
        EXPECT_TRUE(out.IsEmpty());
    }
}

TEST(SymCryptoCtxTest, ReleasedContextCannotSelect)
{
    SymCryptoCtx ctx;
    ctx.ReleaseContext();
    EXPECT_FALSE(ctx.SelectCipher(Cell(1, 10)));
    EXPECT_FALSE(ctx.SelectCipher(nullptr));
}

AutoBuff& Text(AutoBuff& buffer, const char* text)
{
    EXPECT_TRUE(buffer.AssignText(text));
    return buffer;
}

TEST(SymCryptoCtxTest, WrapIgnoresTheIvAndGrowsAsTheRfcsSay)
{
    SymCryptoCtx ctx;
    AutoBuff clear, first, second, back;
    Text(clear, "0123456789abcdefFEDCBA98");
    ASSERT_TRUE(ctx.SelectCipher(Cell(1, 12)));
    ASSERT_TRUE(ctx.SetKey("000102030405060708090A0B0C0D0E0F", "00"));
    ASSERT_EQ(EncryptBuffer(ctx, clear, first, kFormHex), 0);
    ASSERT_TRUE(ctx.SetIv("FFEEDDCCBBAA99887766554433221100"));
    ASSERT_EQ(EncryptBuffer(ctx, clear, second, kFormHex), 0);
    EXPECT_STREQ(first.Text(), second.Text());

    ASSERT_TRUE(ctx.SelectCipher(Cell(15, 12)));
    ASSERT_EQ(EncryptBuffer(ctx, clear, first, kFormRaw), 0);
    EXPECT_EQ(first.Length(), 40);
    ASSERT_EQ(DecryptBuffer(ctx, first, back, kFormRaw), 0);
    EXPECT_STREQ(back.Text(), clear.Text());

    ASSERT_TRUE(ctx.SelectCipher(Cell(2, 13)));
    ASSERT_EQ(EncryptBuffer(ctx, Text(clear, "abcde"), first, kFormRaw), 0);
    EXPECT_EQ(first.Length(), 16);
}

class AeadTagTest : public testing::Test
{
protected:
    int Seal(int row, int column, int tagLen)
    {
        EXPECT_TRUE(ctx.SelectCipher(Cell(row, column)));
        EXPECT_TRUE(ctx.SetKey("000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F", "0A"));
        return AeadEncryptBuffer(ctx, Text(clear, "attack at dawn"), sealed, tag, aad, tagLen);
    }

    SymCryptoCtx ctx;
    AutoBuff clear, sealed, tag, aad, back;
};

TEST_F(AeadTagTest, TagLengthsPerMode)
{
    ASSERT_EQ(Seal(1, 3, 0), 0);
    EXPECT_EQ(tag.Length(), 16);
    AutoBuff full;
    ASSERT_TRUE(full.Assign(tag.Data(), 16));
    // GCM hands out any leading part of its tag; OCB only the whole 16 bytes.
    ASSERT_EQ(Seal(1, 3, 5), 0);
    EXPECT_EQ(0, std::memcmp(tag.Data(), full.Data(), 5));
    EXPECT_EQ(AeadDecryptBuffer(ctx, sealed, back, tag, aad), 0);
    EXPECT_EQ(Seal(1, 2, 12), 12);
    EXPECT_TRUE(sealed.IsEmpty());
    EXPECT_TRUE(tag.IsEmpty());
    ASSERT_EQ(Seal(1, 4, 8), 0);
    EXPECT_EQ(AeadDecryptBuffer(ctx, sealed, back, tag, aad), 0);
}

TEST_F(AeadTagTest, EmptyOrForeignTagsFail)
{
    ASSERT_EQ(Seal(0, 0, 0), 0);
    AutoBuff none;
    EXPECT_EQ(AeadDecryptBuffer(ctx, sealed, back, none, aad), 12);
    // A cipher without a tag refuses the tag step, whatever the cipher would do with the data.
    ASSERT_TRUE(ctx.SelectCipher(Cell(1, 10)));
    EXPECT_EQ(AeadDecryptBuffer(ctx, sealed, back, tag, aad), 12);
    EXPECT_TRUE(back.IsEmpty());
}

TEST(BufferCipherTest, ResultCodes)
{
    SymCryptoCtx ctx;
    AutoBuff empty, clear, out, tag, aad;
    ASSERT_TRUE(ctx.SelectCipher(Cell(1, 10)));
    ASSERT_TRUE(ctx.SetKey("00112233445566778899AABBCCDDEEFF", "00"));
    EXPECT_EQ(EncryptBuffer(ctx, empty, out, kFormHex), 1);
    EXPECT_EQ(DecryptBuffer(ctx, empty, out, kFormHex), 1);
    EXPECT_EQ(AeadEncryptBuffer(ctx, empty, out, tag, aad, 0), 1);
    EXPECT_EQ(AeadDecryptBuffer(ctx, empty, out, tag, aad), 1);

    Text(clear, "x");
    EXPECT_EQ(AeadEncryptBuffer(ctx, clear, out, tag, aad, 0), 1);
    ASSERT_EQ(EncryptBuffer(ctx, clear, out, kFormHex), 0);
    EXPECT_EQ(out.Length(), 32);
    ASSERT_EQ(EncryptBuffer(ctx, clear, out, kFormBase64), 0);
    EXPECT_EQ(out.Length(), 24);
    EXPECT_EQ(DecryptBuffer(ctx, Text(clear, "ABC"), out, kFormHex), 11);
    EXPECT_TRUE(out.IsEmpty());

    // The cap: a cleartext whose padded ciphertext does not fit, and one whose hex text does not.
    ASSERT_TRUE(clear.Reallocate(AutoBuff::kMaxSize, false));
    ASSERT_TRUE(clear.FillAt('a', 65520, 0));
    EXPECT_EQ(EncryptBuffer(ctx, clear, out, kFormRaw), 3);
    EXPECT_TRUE(out.IsEmpty());
    ASSERT_TRUE(clear.SetLength(40000));
    EXPECT_EQ(EncryptBuffer(ctx, clear, out, kFormHex), 11);
    EXPECT_EQ(out.Length(), 0);

    ASSERT_TRUE(ctx.SelectCipher(Cell(1, 3)));
    EXPECT_EQ(EncryptBuffer(ctx, Text(clear, "x"), out, kFormHex), 12);

    // XTS refuses equal key halves when encrypting, the all-zero key included.
    ASSERT_TRUE(ctx.SelectCipher(Cell(1, 14)));
    ASSERT_TRUE(ctx.SetKey(std::string(64, '0').c_str(), nullptr));
    EXPECT_EQ(EncryptBuffer(ctx, Text(clear, "0123456789abcdef"), out, kFormRaw), 12);
    EXPECT_TRUE(out.IsEmpty());
}

} // namespace
