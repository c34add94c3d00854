// The built-in IDEA provider seen through OpenSSL's EVP interface, as any OpenSSL cipher would be:
// its parameters, known answers in one call and in pieces, agreement with libgcrypt's own modes,
// padding, context copies.
#include <gtest/gtest.h>

#include "tests/support/CryptoTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

#include <gcrypt.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include "crypto/catalogue/CipherTable.h"
#include "tests/support/Hex.h"
#include "tests/support/Patterns.h"

using namespace Veltra;

namespace {

using Bytes = std::vector<uint8_t>;

using enum ModeId;

// `out` is emptied whenever `ok` is false, so tests assert `ok` before they compare bytes.
struct Outcome {
    bool ok;
    Bytes out;
};

// Feeds the input in pieces of the given sizes (repeated), then finishes.
Outcome Crypt(const EVP_CIPHER* cipher, bool encrypt, const Bytes& key, const Bytes& iv, const Bytes& in,
              std::vector<size_t> pieces, bool padding = true)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The 16 spare bytes leave room for what padding adds: 20 clear bytes become 24, and a whole
    // number of blocks grows by a full block.
    Outcome run{false, Bytes(in.size() + 16)};
    int total = 0;
    // An empty IV is passed as null, which is how the ECB cases run. The first call to fail clears
    // `ok`, and then both the loop and the final step are skipped.
    bool ok = EVP_CipherInit_ex(ctx, cipher, nullptr, key.data(), iv.empty() ? nullptr : iv.data(),
                                encrypt ? 1 : 0) == 1 &&
              EVP_CIPHER_CTX_set_padding(ctx, padding ? 1 : 0) == 1;
    size_t at = 0;
    // The sizes are used in rotation and the last piece is cut to what remains: {3, 5} over 9
    // bytes feeds 3, 5 and 1. `pieces` must not be empty, because of the modulo, and needs a
    // nonzero size or `at` would never advance. Empty input goes straight to the final step.
    for (size_t k = 0; ok && at < in.size(); ++k) {
        const size_t piece = std::min(pieces[k % pieces.size()], in.size() - at);
        int outl = 0;
        ok = EVP_CipherUpdate(ctx, run.out.data() + total, &outl, in.data() + at, static_cast<int>(piece)) ==
             1;
        // Output and input advance separately, because a block mode can take bytes without writing
        // any: fed one byte at a time, it has no full block to write until the eighth.
        total += outl;
        at += piece;
    }
    int outl = 0;
    // The final step writes the last padded block when encrypting and checks the padding when
    // decrypting, so a padding error first shows up here.
    ok = ok && EVP_CipherFinal_ex(ctx, run.out.data() + total, &outl) == 1;
    total += outl;
    EVP_CIPHER_CTX_free(ctx);
    run.ok = ok;
    run.out.resize(ok ? static_cast<size_t>(total) : 0);
    return run;
}

// One row per mode, holding what the EVP getters must report and the libgcrypt mode to compare
// with. A `blockSize` of 1 marks the modes whose output is as long as their input.
struct ModeCase {
    const char* name;
    ModeId mode;
    const char* fetchName;
    int evpMode;
    int ivLength;
    int blockSize;
    int gcryMode;
};

const ModeCase kModes[] = {
    {"Ecb", Ecb, "IDEA-ECB", EVP_CIPH_ECB_MODE, 0, 8, GCRY_CIPHER_MODE_ECB},
    {"Cbc", Cbc, "IDEA-CBC", EVP_CIPH_CBC_MODE, 8, 8, GCRY_CIPHER_MODE_CBC},
    {"Ofb", Ofb, "IDEA-OFB", EVP_CIPH_OFB_MODE, 8, 1, GCRY_CIPHER_MODE_OFB},
    {"Cfb", Cfb, "IDEA-CFB", EVP_CIPH_CFB_MODE, 8, 1, GCRY_CIPHER_MODE_CFB},
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const ModeCase& mode, std::ostream* out)
{
    *out << mode.name;
}

class IdeaModeTest : public testing::TestWithParam<ModeCase>
{
protected:
    const EVP_CIPHER* Cipher() const { return CellCipher({CipherId::Idea, GetParam().mode}); }
    // Returns a new vector on each call, so a pointer taken from `Iv().data()` is good only within
    // the same full expression.
    Bytes Iv() const { return GetParam().ivLength == 0 ? Bytes{} : FromHex("0102030405060708"); }
    bool IsBlockMode() const { return GetParam().blockSize == 8; }

    const Bytes key = FromHex("2BD6459F82C5B300952C49104881FF48");
};

TEST_P(IdeaModeTest, DescribesItselfLikeOpenSslsIdea)
{
    const ModeCase& m = GetParam();
    const EVP_CIPHER* cell = Cipher();
    ASSERT_NE(cell, nullptr);
    EXPECT_STREQ(EVP_CIPHER_get0_name(cell), m.fetchName);
    EXPECT_EQ(EVP_CIPHER_get_key_length(cell), 16);
    EXPECT_EQ(EVP_CIPHER_get_iv_length(cell), m.ivLength);
    EXPECT_EQ(EVP_CIPHER_get_block_size(cell), m.blockSize);
    EXPECT_EQ(EVP_CIPHER_get_mode(cell), m.evpMode);
    EXPECT_EQ(EVP_CIPHER_get_flags(cell) & EVP_CIPH_FLAG_AEAD_CIPHER, 0u);
    // OpenSSL's legacy provider has IDEA ciphers with the same names, so the provider's name is
    // what shows which implementation was picked.
    EXPECT_STREQ(OSSL_PROVIDER_get0_name(EVP_CIPHER_get0_provider(cell)), "varnel-idea");
}

// Lai's vector (key 0001 0002 ... 0008, 0000 0001 0002 0003 -> 11FB ED2B 0198 6DE5) placed where
// each mode's first block is the bare block function: ECB and CBC (zero IV) encrypt the text, CFB
// and OFB encrypt the IV and add a zero text.
TEST_P(IdeaModeTest, LaisVectorInOneCallAndBlockByBlock)
{
    const Bytes laiKey = FromHex("00010002000300040005000600070008");
    const Bytes laiBlock = FromHex("0000000100020003");
    const Bytes answer = FromHex("11FBED2B01986DE5");
    const bool block = IsBlockMode();
    const Bytes iv = GetParam().ivLength == 0 ? Bytes{} : (block ? Bytes(8, 0) : laiBlock);
    const Bytes clear = block ? laiBlock : Bytes(8, 0);
    for (const std::vector<size_t>& pieces : {std::vector<size_t>{8}, std::vector<size_t>{1}}) {
        const Outcome sealed = Crypt(Cipher(), true, laiKey, iv, clear, pieces, false);
        ASSERT_TRUE(sealed.ok);
        EXPECT_EQ(sealed.out, answer);
        // For CFB and OFB this encrypts the IV again and XORs it with the answer, which gives back
        // the zero text.
        const Outcome opened = Crypt(Cipher(), false, laiKey, iv, answer, pieces, false);
        ASSERT_TRUE(opened.ok);
        EXPECT_EQ(opened.out, clear);
    }
}

// libgcrypt's modes are a second implementation of the same definitions (its CFB is the 64-bit
// full-block feedback, its OFB the 64-bit output feedback).
TEST_P(IdeaModeTest, AgreesWithLibgcryptsModes)
{
    const Bytes clear = Pattern(96, 5);
    // 96 bytes are twelve whole blocks, so ECB and CBC can finish with padding off and both
    // libraries produce exactly 96 bytes.
    const Outcome sealed = Crypt(Cipher(), true, key, Iv(), clear, {96}, false);
    ASSERT_TRUE(sealed.ok);

    gcry_cipher_hd_t h = nullptr;
    ASSERT_EQ(gcry_cipher_open(&h, GCRY_CIPHER_IDEA, GetParam().gcryMode, 0), 0u);
    ASSERT_EQ(gcry_cipher_setkey(h, key.data(), key.size()), 0u);
    if (!Iv().empty()) {
        ASSERT_EQ(gcry_cipher_setiv(h, Iv().data(), 8), 0u);
    }
    Bytes expected(clear.size());
    ASSERT_EQ(gcry_cipher_encrypt(h, expected.data(), expected.size(), clear.data(), clear.size()), 0u);
    gcry_cipher_close(h);
    EXPECT_EQ(sealed.out, expected);
}

TEST_P(IdeaModeTest, AnySplitOfTheInputGivesTheSameResult)
{
    // The lengths fall just below, on and just above block boundaries, where buffering and padding
    // change behaviour.
    for (size_t length : {1u, 7u, 8u, 9u, 63u, 64u, 100u}) {
        const Bytes clear = Pattern(length, static_cast<int>(length));
        const Outcome whole = Crypt(Cipher(), true, key, Iv(), clear, {length});
        ASSERT_TRUE(whole.ok);
        // Padding is always added in block modes: 7 bytes give 8, 8 give 16 and 100 give 104.
        EXPECT_EQ(whole.out.size(), IsBlockMode() ? (length / 8 + 1) * 8 : length);
        // {7, 9, 16} leaves a block one byte short, then completes it together with the next one,
        // then passes two aligned blocks.
        for (const std::vector<size_t>& pieces : {std::vector<size_t>{1}, std::vector<size_t>{3, 5},
                                                  std::vector<size_t>{8}, std::vector<size_t>{7, 9, 16}}) {
            SCOPED_TRACE("length " + std::to_string(length) + " first piece " + std::to_string(pieces[0]));
            const Outcome sealed = Crypt(Cipher(), true, key, Iv(), clear, pieces);
            ASSERT_TRUE(sealed.ok);
            EXPECT_EQ(sealed.out, whole.out);
            const Outcome opened = Crypt(Cipher(), false, key, Iv(), whole.out, pieces);
            ASSERT_TRUE(opened.ok);
            EXPECT_EQ(opened.out, clear);
        }
    }
}

TEST_P(IdeaModeTest, CopiedContextContinuesTheSameStream)
{
    const Bytes clear = Pattern(40, 9);
    const Outcome whole = Crypt(Cipher(), true, key, Iv(), clear, {40});
    ASSERT_TRUE(whole.ok);

    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* copy = EVP_CIPHER_CTX_new();
    ASSERT_EQ(EVP_EncryptInit_ex(ctx, Cipher(), nullptr, key.data(), Iv().empty() ? nullptr : Iv().data()),
              1);
    Bytes out(64);
    int first = 0;
    // Thirteen bytes stop five bytes into the second block, so the copy has to carry the partial
    // block or keystream position as well as the chaining value.
    ASSERT_EQ(EVP_EncryptUpdate(ctx, out.data(), &first, clear.data(), 13), 1);
    ASSERT_EQ(EVP_CIPHER_CTX_copy(copy, ctx), 1);
    // The original is freed before the copy goes on, so a copy that still relied on the original's
    // state could not pass unnoticed so easily.
    EVP_CIPHER_CTX_free(ctx);
    int second = 0;
    int last = 0;
    ASSERT_EQ(EVP_EncryptUpdate(copy, out.data() + first, &second, clear.data() + 13, 27), 1);
    ASSERT_EQ(EVP_EncryptFinal_ex(copy, out.data() + first + second, &last), 1);
    EVP_CIPHER_CTX_free(copy);
    // In ECB and CBC the three counts add up to 48, the 40 clear bytes plus a full padding block;
    // in OFB and CFB they add up to 40.
    out.resize(static_cast<size_t>(first + second + last));
    EXPECT_EQ(out, whole.out);
}

INSTANTIATE_TEST_SUITE_P(Idea, IdeaModeTest, testing::ValuesIn(kModes),
                         [](const testing::TestParamInfo<ModeCase>& row) {
                             return std::string(row.param.name);
                         });

// The same key and IV as the fixture's, for the plain tests below that have no fixture.
const Bytes kKey = FromHex("2BD6459F82C5B300952C49104881FF48");
const Bytes kIv = FromHex("0102030405060708");

TEST(IdeaPadding, WrongPaddingIsRejectedAtTheFinalStep)
{
    const EVP_CIPHER* cbc = CellCipher({CipherId::Idea, Cbc});
    const Bytes clear = Pattern(20, 1);
    // 20 bytes fill two blocks and half of a third, so the padding is 04 04 04 04; the byte
    // positions changed below depend on this.
    Outcome sealed = Crypt(cbc, true, kKey, kIv, clear, {20});
    ASSERT_TRUE(sealed.ok);
    ASSERT_EQ(sealed.out.size(), 24u);

    // Changing the IV's last byte changes only the first block, never the padding.
    Bytes otherIv = kIv;
    otherIv[7] ^= 1;
    EXPECT_TRUE(Crypt(cbc, false, kKey, otherIv, sealed.out, {24}).ok);

    // The previous block flips the padding bytes of the last one: 04 04 04 04 becomes 04 04 04 05.
    Bytes damaged = sealed.out;
    // Byte 15 ends the second ciphertext block, which CBC XORs into the decrypted third. A last
    // byte of 05 calls for five bytes of 05, but the ones before it are 04.
    damaged[15] ^= 1;
    EXPECT_FALSE(Crypt(cbc, false, kKey, kIv, damaged, {24}).ok);

    // A cut ciphertext has no whole final block.
    const Bytes cut(sealed.out.begin(), sealed.out.end() - 3);
    EXPECT_FALSE(Crypt(cbc, false, kKey, kIv, cut, {21}).ok);
}

TEST(IdeaPadding, WithoutPaddingOnlyWholeBlocksFinish)
{
    const EVP_CIPHER* ecb = CellCipher({CipherId::Idea, Ecb});
    // Twelve bytes leave four over after the first block, and with padding off the final step has
    // nothing to fill them with.
    EXPECT_FALSE(Crypt(ecb, true, kKey, {}, Pattern(12, 2), {12}, false).ok);
    const Outcome sealed = Crypt(ecb, true, kKey, {}, Pattern(16, 2), {16}, false);
    ASSERT_TRUE(sealed.ok);
    EXPECT_EQ(sealed.out.size(), 16u);
}

TEST(IdeaParameters, ReportsIvsAndRefusesOtherKeyLengths)
{
    const EVP_CIPHER* cbc = CellCipher({CipherId::Idea, Cbc});
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ASSERT_EQ(EVP_EncryptInit_ex(ctx, cbc, nullptr, kKey.data(), kIv.data()), 1);
    const Bytes clear = Pattern(16, 3);
    Bytes out(32);
    int outl = 0;
    ASSERT_EQ(EVP_EncryptUpdate(ctx, out.data(), &outl, clear.data(), 16), 1);
    ASSERT_EQ(outl, 16);
    uint8_t iv[8] = {};
    ASSERT_EQ(EVP_CIPHER_CTX_get_original_iv(ctx, iv, sizeof iv), 1);
    // The original IV stays as it was given, even after data has been processed.
    EXPECT_EQ(Bytes(iv, iv + 8), kIv);
    ASSERT_EQ(EVP_CIPHER_CTX_get_updated_iv(ctx, iv, sizeof iv), 1);
    // In CBC the running IV is the last ciphertext block, here bytes 8 to 15 of the output.
    EXPECT_EQ(Bytes(iv, iv + 8), Bytes(out.begin() + 8, out.begin() + 16));
    EXPECT_EQ(EVP_CIPHER_CTX_get_key_length(ctx), 16);
    // Setting the length the cipher already has succeeds; a different one is refused, as the key
    // size is fixed at 16 bytes.
    EXPECT_EQ(EVP_CIPHER_CTX_set_key_length(ctx, 16), 1);
    EXPECT_EQ(EVP_CIPHER_CTX_set_key_length(ctx, 8), 0);
    EVP_CIPHER_CTX_free(ctx);

    // The bare name must resolve to the CBC cipher. A fetched cipher is a reference the caller
    // owns, hence the free below, unlike the pointers from `CellCipher`, which these tests never
    // free.
    EVP_CIPHER* byAlias = EVP_CIPHER_fetch(nullptr, "IDEA", nullptr);
    ASSERT_NE(byAlias, nullptr);
    EXPECT_EQ(EVP_CIPHER_get_mode(byAlias), EVP_CIPH_CBC_MODE);
    EVP_CIPHER_free(byAlias);
}

} // namespace
