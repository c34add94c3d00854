// The cipher context's key lengths for the ciphers that take several (Blowfish, CAST5, RC4), RC4's
// dropped keystream, and XAES-256-GCM's accumulated known answer. The published rows of RC4
// (RFC 6229, with keystream offsets), of the short Blowfish and CAST5 keys and of XAES-256-GCM's
// two vectors run in the conformance test and tests/crypto/cipher_command_line_aead_test.cpp.
#include <gtest/gtest.h>

#include "tests/support/CryptoTestSupport.h"
#include "StreamTestSupport.h"

#include <openssl/evp.h>

#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/catalogue/CommandLineCiphers.h"
#include "crypto/ciphers/SymCryptoCtx.h"
#include "tests/support/Hex.h"

using namespace Veltra;

namespace {

using enum StreamResult;

// Schneier's Blowfish (32 to 448 bits), RFC 2144 §2.5 for CAST5 (40 to 128 bits), RC4 up to the
// context's key array, and one length for the rest.
TEST(KeyLength, IsOneTheCipherAllows)
{
    struct Row {
        Cell cell;
        int length;
        bool taken;
    };
    const Row rows[] = {
        {{CipherId::Blowfish, ModeId::Cbc}, 3, false},
        {{CipherId::Blowfish, ModeId::Cbc}, 4, true},
        {{CipherId::Blowfish, ModeId::Ecb}, 56, true},
        {{CipherId::Blowfish, ModeId::Ecb}, 57, false},
        {{CipherId::Cast5, ModeId::Ofb}, 4, false},
        {{CipherId::Cast5, ModeId::Ofb}, 5, true},
        {{CipherId::Cast5, ModeId::Cfb}, 16, true},
        {{CipherId::Cast5, ModeId::Cfb}, 17, false},
        {kRc4, 1, true},
        {kRc4, kLongestKey, true},
        {kRc4, kLongestKey + 1, false},
        {{CipherId::Aes128, ModeId::Cbc}, 15, false},
        {{CipherId::Aes128, ModeId::Cbc}, 16, true},
        {kXAes256Gcm, 16, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(CellTestName(row.cell) + " " + std::to_string(row.length));
        EXPECT_EQ(KeyLengths(row.cell).Holds(row.length), row.taken);
        SymCryptoCtx ctx;
        ASSERT_TRUE(ctx.SelectCipher(row.cell));
        EXPECT_EQ(ctx.SetKeyLength(row.length), row.taken);
        EXPECT_EQ(ctx.KeyLength(), row.taken ? row.length : CellKeyLength(row.cell));
        // Another cipher starts from its own length again.
        ASSERT_TRUE(ctx.SelectCipher(row.cell));
        EXPECT_EQ(ctx.KeyLength(), CellKeyLength(row.cell));
    }
}

// A 5-byte CAST5 key is not that key padded to 16 bytes (CAST5 runs 12 rounds for it), and the
// length set holds over several streams of one context.
TEST(KeyLength, HoldsForEveryStreamOfTheContext)
{
    // RFC 2144 appendix B.1, the 40-bit key.
    const Bytes key = FromHex("0123456712");
    const Bytes clear = FromHex("0123456789ABCDEF");
    SymCryptoCtx ctx;
    ASSERT_TRUE(ctx.SelectCipher({CipherId::Cast5, ModeId::Ecb}));
    ASSERT_TRUE(ctx.SetKey(key));
    StreamSettings settings;
    settings.padding = false;
    EXPECT_NE(ToHex(RunStream(ctx, true, settings, clear, 0).out), "7AC816D16E9B302E");
    ASSERT_TRUE(ctx.SetKeyLength(5));
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(ToHex(RunStream(ctx, true, settings, clear, 3).out), "7AC816D16E9B302E");
}

// Dropping keystream is RC4's; a block or AEAD cipher refuses it rather than ignore it.
TEST(KeystreamDrop, IsRefusedByCiphersWithoutAKeystreamToDrop)
{
    for (const Cell cell : {Cell{CipherId::Aes128, ModeId::Cbc}, Cell{CipherId::Aes128, ModeId::Gcm}}) {
        SCOPED_TRACE(CellTestName(cell));
        SymCryptoCtx ctx;
        ASSERT_TRUE(ctx.SelectCipher(cell));
        ASSERT_TRUE(ctx.SetKey(Pattern(16, 1)));
        StreamSettings settings;
        settings.keystreamDrop = 16;
        EXPECT_EQ(ctx.StartEncryptStream(settings), Misuse);
    }
    // RFC 6229, the 40-bit key's keystream at offset 3072, reached by dropping it.
    SymCryptoCtx rc4;
    ASSERT_TRUE(rc4.SelectCipher(kRc4));
    ASSERT_TRUE(rc4.SetKeyLength(5));
    ASSERT_TRUE(rc4.SetKey(FromHex("0102030405")));
    StreamSettings settings;
    settings.keystreamDrop = 3072;
    EXPECT_EQ(ToHex(RunStream(rc4, true, settings, Bytes(16), 5).out, false),
              "ec0e11c479dc329dc8da7968fe965681");
}

// SHAKE-128's output of the given length over what was absorbed.
Bytes Shake128(const Bytes& absorbed, size_t length)
{
    Bytes out(length);
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    const bool ok = md != nullptr && EVP_DigestInit_ex(md, EVP_shake128(), nullptr) == 1 &&
                    EVP_DigestUpdate(md, absorbed.data(), absorbed.size()) == 1 &&
                    EVP_DigestFinalXOF(md, out.data(), out.size()) == 1;
    EVP_MD_CTX_free(md);
    EXPECT_TRUE(ok);
    return out;
}

// C2SP XAES-256-GCM's accumulated test over 10,000 iterations (its 1,000,000-iteration answer
// would cost the test command seconds for no other path): keys, nonces, messages and AADs read
// in turn from SHAKE-128 of the empty string, every ciphertext and tag absorbed into a second
// SHAKE-128.
TEST(XAes256Gcm, MatchesTheAccumulatedKnownAnswer)
{
    constexpr int kIterations = 10000;
    // The most one iteration reads: key, nonce, two length bytes and 255 bytes of each text.
    const Bytes source = Shake128({}, kIterations * (32 + 24 + 2 + 2 * 255));
    size_t at = 0;
    const auto read = [&](size_t length) {
        Bytes bytes(source.begin() + static_cast<std::ptrdiff_t>(at),
                    source.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
        return bytes;
    };
    Bytes absorbed;
    for (int i = 0; i < kIterations; ++i) {
        const Bytes key = read(32);
        const Bytes nonce = read(24);
        const Bytes clear = read(read(1)[0]);
        const Bytes aad = read(read(1)[0]);
        SymCryptoCtx ctx;
        ASSERT_TRUE(ctx.SelectCipher(kXAes256Gcm));
        ASSERT_TRUE(ctx.SetKey(key));
        StreamSettings settings;
        settings.nonce = nonce;
        settings.aad = {aad};
        const Sealed sealed = RunStream(ctx, true, settings, clear, 7);
        ASSERT_EQ(sealed.result, Ok) << "iteration " << i;
        absorbed.insert(absorbed.end(), sealed.out.begin(), sealed.out.end());
        absorbed.insert(absorbed.end(), sealed.tag.begin(), sealed.tag.end());
        // The round trip too, so that decryption runs the same derivation.
        StreamSettings open = settings;
        open.expectedTag = sealed.tag;
        ASSERT_EQ(RunStream(ctx, false, open, sealed.out, 0).out, clear) << "iteration " << i;
    }
    EXPECT_EQ(ToHex(Shake128(absorbed, 32), false),
              "e6b9edf2df6cec60c8cbd864e2211b597fb69a529160cd040d56c0c210081939");
}

} // namespace
