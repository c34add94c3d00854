// The catalogue's shape, the cipher context's key and IV handling and one-shot rules, and the
// buffer operations' result codes.
#include <gtest/gtest.h>

#include "tests/support/CryptoTestSupport.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <openssl/evp.h>

#include "buffer/AutoBuff.h"
#include "crypto/ciphers/BufferCipher.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/ciphers/SymCryptoCtx.h"

using namespace Veltra;

namespace {

using enum CipherId;
using enum ModeId;
using enum CipherResult;

// OpenSSL packs a cipher's mode and its property bits into this one value, so callers mask out the
// part they need.
unsigned long Flags(const EVP_CIPHER* cipher)
{
    return EVP_CIPHER_get_flags(cipher);
}

TEST(CipherTableTest, HasTheOfferedCellsAndTheirKinds)
{
    // One string per cipher in CipherId order, one column per mode in ModeId order; x marks an
    // offered cell. A string may stop early: "xx" offers the first two modes and no other.
    const char* const rows[CipherCount] = {
        "xx",           "..xxxxxxxxxxxxx", "..xxxxxxxxxxxx.", "..xxxxxxxxxxxxx",
        "...xxxxxxxxx", "...xxxxxxxxx",    "...xxxxxxxxx",    ".....xx...xx",
        ".....xx...xx", ".....xxxxxxx",    ".....xxxxxxx",    ".....xxxxxxx",
        ".....xx..xxx", ".....xx...xx",    ".....xx...xx",    ".....xxxx.xxx",
        ".....xx...xx", "..........x",     ".....xxxx.xx",
    };
    int filled = 0, aead = 0, ccm = 0, wrap = 0;
    for (const CipherId c : AllCiphers) {
        const char* row = rows[Index(c)];
        for (const ModeId m : AllModes) {
            // The length test has to come first, since a column past the end of a short row must
            // count as not offered and not be read.
            const bool offered = Index(m) < static_cast<int>(std::strlen(row)) && row[Index(m)] == 'x';
            const EVP_CIPHER* cipher = CellCipher({c, m});
            EXPECT_EQ(cipher != nullptr, offered) << DisplayName(c) << " " << DisplayName(m);
            EXPECT_EQ(IsOffered({c, m}), offered);
            if (cipher == nullptr)
                continue;
            EXPECT_EQ(cipher, CipherTable[Index(c)][Index(m)]);
            ++filled;
            // AEAD is a single bit, but the mode is a number within the masked field, so the next
            // two lines compare the whole field and do not test a bit.
            aead += (Flags(cipher) & EVP_CIPH_FLAG_AEAD_CIPHER) != 0;
            ccm += (Flags(cipher) & EVP_CIPH_MODE) == EVP_CIPH_CCM_MODE;
            wrap += (Flags(cipher) & EVP_CIPH_MODE) == EVP_CIPH_WRAP_MODE;
        }
    }
    // The rows hold 127 marks. The totals below also pin what kind of cipher stands in the cells,
    // which the marks alone do not show.
    EXPECT_EQ(filled, 127);
    EXPECT_EQ(aead, 16);
    EXPECT_EQ(ccm, 6);
    EXPECT_EQ(wrap, 7);
    EXPECT_EQ(EVP_CIPHER_get_iv_length(CellCipher({TripleDes3Keys, Wrap})), 0);
    // XTS takes two keys of the cipher's size, here 2 * 32 bytes.
    EXPECT_EQ(EVP_CIPHER_get_key_length(CellCipher({Aes256, Xts})), 64);
    EXPECT_STREQ(ProviderError(), "");
}

TEST(CipherTableTest, DigestNamesFindDigestsExceptTheTwoMacs)
{
    // OpenSSL has these two as MACs, so a lookup among the digests finds nothing.
    EXPECT_EQ(EVP_get_digestbyname(LibraryName(DigestId::SipHash)), nullptr);
    EXPECT_EQ(EVP_get_digestbyname(LibraryName(DigestId::Poly1305)), nullptr);
    for (const DigestId d : AllDigests) {
        // This goes by enumerator order: whatever stands before Blake2s is passed over, and the
        // two MACs must stand there for the test to hold.
        if (d >= DigestId::Blake2s) {
            EXPECT_NE(EVP_get_digestbyname(LibraryName(d)), nullptr) << DisplayName(d);
        }
    }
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

TEST(SymCryptoCtxTest, IvBytesRules)
{
    SymCryptoCtx ctx;
    ASSERT_TRUE(ctx.SelectCipher({Aes128, Cbc}));
    const uint8_t zero[16] = {};
    // An empty IV returns false and still leaves zeros. On a new context that could be the initial
    // state, so the call is repeated below after an all-FF IV.
    EXPECT_FALSE(ctx.SetIv({}));
    EXPECT_EQ(std::memcmp(ctx.IvBytes(), zero, 16), 0);
    ASSERT_TRUE(ctx.SetIv(FromHex("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF")));
    EXPECT_FALSE(ctx.SetIv({}));
    EXPECT_EQ(std::memcmp(ctx.IvBytes(), zero, 16), 0);
    // 17 bytes for a 16-byte IV: the last one, 55, is cut off and the call still succeeds.
    EXPECT_TRUE(ctx.SetIv(FromHex("0123456789abcdef0123456789ABCDEF55")));
    EXPECT_EQ(IvHex(ctx), "0123456789ABCDEF0123456789ABCDEF");
    // A short IV is filled up with zeros; nothing of the longer one before it remains.
    EXPECT_TRUE(ctx.SetIv(FromHex("0102")));
    EXPECT_EQ(IvHex(ctx), "01020000000000000000000000000000");
}

TEST(SymCryptoCtxTest, KeyBytesRulesAndLengthsFollowTheCipher)
{
    SymCryptoCtx ctx;
    AutoBuff out;
    EXPECT_EQ(ctx.KeyToHex(out), 0);
    ASSERT_TRUE(ctx.SelectCipher({Aes128, Cbc}));
    // Two bytes for a 16-byte key give 4 digits and 28 zeros. Selecting AES-256 next keeps the key
    // and shows 32 bytes of it, 4 digits and 60 zeros.
    ASSERT_TRUE(ctx.SetKey(FromHex("ABCD")));
    EXPECT_EQ(KeyHex(ctx), "ABCD" + std::string(28, '0'));
    ASSERT_TRUE(ctx.SelectCipher({Aes256, Cbc}));
    EXPECT_EQ(KeyHex(ctx), "ABCD" + std::string(60, '0'));

    // 65 bytes while the cipher uses 32. XTS then shows 64 of them, so the context keeps more than
    // the current cipher needs; the 65th, BB, never appears.
    ASSERT_TRUE(ctx.SetKey(FromHex(std::string(128, 'A') + "BB")));
    ASSERT_TRUE(ctx.SetIv(FromHex("0F")));
    ASSERT_TRUE(ctx.SelectCipher({Aes256, Xts}));
    EXPECT_EQ(KeyHex(ctx), std::string(128, 'A'));
    EXPECT_EQ(IvHex(ctx), "0F" + std::string(30, '0'));
    EXPECT_FALSE(ctx.SetKey({}));
    EXPECT_EQ(KeyHex(ctx), std::string(128, '0'));

    ASSERT_TRUE(ctx.SelectCipher({Aes128, Gcm}));
    // 24 digits are the 12 bytes of GCM's default IV.
    EXPECT_EQ(IvHex(ctx).size(), 24u);
    for (const Cell noIv : {Cell{Aes128, Ecb}, Cell{TripleDes3Keys, Wrap}}) {
        ASSERT_TRUE(ctx.SelectCipher(noIv));
        EXPECT_EQ(ctx.IvToHex(out), 0);
        EXPECT_TRUE(out.IsEmpty());
    }
}

TEST(SymCryptoCtxTest, OnlyOfferedCellsAndCiphersCanBeSelected)
{
    SymCryptoCtx ctx;
    EXPECT_FALSE(ctx.SelectCipher({Aes192, Xts}));
    EXPECT_FALSE(ctx.SelectCipher({Aes128, Poly1305}));
    EXPECT_FALSE(ctx.SelectCipher(static_cast<const EVP_CIPHER*>(nullptr)));
}

// Returns the buffer so that a call can fill and pass it in one expression. A helper that returns
// a value can use EXPECT but not ASSERT, which returns void.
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
    ASSERT_TRUE(ctx.SelectCipher({Aes128, Wrap}));
    ASSERT_TRUE(ctx.SetKey(FromHex("000102030405060708090A0B0C0D0E0F")));
    ASSERT_TRUE(ctx.SetIv(FromHex("00")));
    ASSERT_EQ(EncryptBuffer(ctx, clear, first, TextForm::Hex), Ok);
    ASSERT_TRUE(ctx.SetIv(FromHex("FFEEDDCCBBAA99887766554433221100")));
    ASSERT_EQ(EncryptBuffer(ctx, clear, second, TextForm::Hex), Ok);
    // AES key wrap runs with its fixed initial value, so two different IVs must give the same
    // text.
    EXPECT_STREQ(first.Text(), second.Text());

    ASSERT_TRUE(ctx.SelectCipher({TripleDes3Keys, Wrap}));
    ASSERT_EQ(EncryptBuffer(ctx, clear, first, TextForm::Raw), Ok);
    // Triple-DES wrap adds an 8-byte IV and an 8-byte checksum: 24 + 16 = 40. The IV is random, so
    // the result is checked by unwrapping it and not against fixed bytes.
    EXPECT_EQ(first.Length(), 40);
    ASSERT_EQ(DecryptBuffer(ctx, first, back, TextForm::Raw), Ok);
    EXPECT_STREQ(back.Text(), clear.Text());

    ASSERT_TRUE(ctx.SelectCipher({Aes192, WrapPad}));
    ASSERT_EQ(EncryptBuffer(ctx, Text(clear, "abcde"), first, TextForm::Raw), Ok);
    // The 5 bytes are padded to 8, and the wrap adds 8 more.
    EXPECT_EQ(first.Length(), 16);
}

class AeadTagTest : public testing::Test
{
protected:
    // Leaves ciphertext and tag in the fixture for the decrypting step. Key and IV are the same
    // each time, cut or zero-filled to the cell's lengths, so tags of two calls can be compared.
    CipherResult Seal(Cell cell, int tagLen)
    {
        EXPECT_TRUE(ctx.SelectCipher(cell));
        EXPECT_TRUE(ctx.SetKey(FromHex("000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F")));
        EXPECT_TRUE(ctx.SetIv(FromHex("0A")));
        return AeadEncryptBuffer(ctx, Text(clear, "attack at dawn"), sealed, tag, aad, tagLen);
    }

    SymCryptoCtx ctx;
    AutoBuff clear, sealed, tag, aad, back;
};

TEST_F(AeadTagTest, TagLengthsPerMode)
{
    // A tag length of 0 asks for the full tag.
    ASSERT_EQ(Seal({Aes128, Gcm}, 0), Ok);
    EXPECT_EQ(tag.Length(), 16);
    AutoBuff full;
    // Copied because the next Seal writes over the tag.
    ASSERT_TRUE(full.Assign(tag.Data(), 16));
    // GCM hands out any leading part of its tag; OCB only the whole 16 bytes.
    ASSERT_EQ(Seal({Aes128, Gcm}, 5), Ok);
    EXPECT_EQ(0, std::memcmp(tag.Data(), full.Data(), 5));
    EXPECT_EQ(AeadDecryptBuffer(ctx, sealed, back, tag, aad), Ok);
    // The failed call must also clear the ciphertext and tag that the GCM call before it left
    // here.
    EXPECT_EQ(Seal({Aes128, Ocb}, 12), CipherFailed);
    EXPECT_TRUE(sealed.IsEmpty());
    EXPECT_TRUE(tag.IsEmpty());
    // CCM works the tag length into the tag itself, so a short tag is no leading part of the long
    // one and only the round trip is checked.
    ASSERT_EQ(Seal({Aes128, Ccm}, 8), Ok);
    EXPECT_EQ(AeadDecryptBuffer(ctx, sealed, back, tag, aad), Ok);
}

TEST_F(AeadTagTest, EmptyOrForeignTagsFail)
{
    ASSERT_EQ(Seal({ChaCha20, Poly1305}, 0), Ok);
    AutoBuff none;
    EXPECT_EQ(AeadDecryptBuffer(ctx, sealed, back, none, aad), CipherFailed);
    // A cipher without a tag refuses the tag step, whatever the cipher would do with the data.
    ASSERT_TRUE(ctx.SelectCipher({Aes128, Cbc}));
    EXPECT_EQ(AeadDecryptBuffer(ctx, sealed, back, tag, aad), CipherFailed);
    EXPECT_TRUE(back.IsEmpty());
}

TEST(BufferCipherTest, ResultCodes)
{
    SymCryptoCtx ctx;
    AutoBuff empty, clear, out, tag, aad;
    ASSERT_TRUE(ctx.SelectCipher({Aes128, Cbc}));
    ASSERT_TRUE(ctx.SetKey(FromHex("00112233445566778899AABBCCDDEEFF")));
    ASSERT_TRUE(ctx.SetIv(FromHex("00")));
    // Empty input is reported before the cell's kind matters: the AEAD calls give the same code
    // although CBC has no tag.
    EXPECT_EQ(EncryptBuffer(ctx, empty, out, TextForm::Hex), NothingToDo);
    EXPECT_EQ(DecryptBuffer(ctx, empty, out, TextForm::Hex), NothingToDo);
    EXPECT_EQ(AeadEncryptBuffer(ctx, empty, out, tag, aad, 0), NothingToDo);
    EXPECT_EQ(AeadDecryptBuffer(ctx, empty, out, tag, aad), NothingToDo);

    Text(clear, "x");
    // With data present, sealing on a cell without a tag is still NothingToDo, whereas opening on
    // such a cell is CipherFailed.
    EXPECT_EQ(AeadEncryptBuffer(ctx, clear, out, tag, aad, 0), NothingToDo);
    ASSERT_EQ(EncryptBuffer(ctx, clear, out, TextForm::Hex), Ok);
    // One byte pads to a 16-byte block: 32 hex digits, or 24 Base64 characters.
    EXPECT_EQ(out.Length(), 32);
    ASSERT_EQ(EncryptBuffer(ctx, clear, out, TextForm::Base64), Ok);
    EXPECT_EQ(out.Length(), 24);
    // Three hex digits do not make whole bytes.
    EXPECT_EQ(DecryptBuffer(ctx, Text(clear, "ABC"), out, TextForm::Hex), FormFailed);
    EXPECT_TRUE(out.IsEmpty());

    // The cap: a cleartext whose padded ciphertext does not fit, and one whose hex text does not.
    ASSERT_TRUE(clear.Reallocate(AutoBuff::kMaxSize, false));
    // 65520 is 4095 full blocks, so padding adds another whole block and the ciphertext needs
    // 65536 bytes.
    ASSERT_TRUE(clear.FillAt('a', 65520, 0));
    EXPECT_EQ(EncryptBuffer(ctx, clear, out, TextForm::Raw), NoRoom);
    EXPECT_TRUE(out.IsEmpty());
    // 40000 bytes become 40016 with padding, which fits, but their 80032 hex digits do not; hence
    // the failure comes from the text form.
    ASSERT_TRUE(clear.SetLength(40000));
    EXPECT_EQ(EncryptBuffer(ctx, clear, out, TextForm::Hex), FormFailed);
    EXPECT_EQ(out.Length(), 0);

    ASSERT_TRUE(ctx.SelectCipher({Aes128, Gcm}));
    // The plain call has nowhere to put a tag, so it refuses an AEAD cell.
    EXPECT_EQ(EncryptBuffer(ctx, Text(clear, "x"), out, TextForm::Hex), CipherFailed);

    // XTS refuses equal key halves when encrypting, the all-zero key included.
    ASSERT_TRUE(ctx.SelectCipher({Aes128, Xts}));
    ASSERT_TRUE(ctx.SetKey(FromHex(std::string(64, '0'))));
    // The text is one full block, the least XTS takes, so the refusal comes from the key and not
    // from the length.
    EXPECT_EQ(EncryptBuffer(ctx, Text(clear, "0123456789abcdef"), out, TextForm::Raw), CipherFailed);
    EXPECT_TRUE(out.IsEmpty());
}

} // namespace
