// Streamed cipher operations of the context: a message in pieces of any size gives what the
// buffer-level one-shot operations give, the tag and nonce lengths each AEAD mode allows, padding
// switched off, empty messages, and the steps refused.
#include <gtest/gtest.h>

#include "tests/support/CryptoTestSupport.h"
#include "StreamTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "buffer/AutoBuff.h"
#include "crypto/ciphers/BufferCipher.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/ciphers/SymCryptoCtx.h"

using namespace Veltra;

namespace {

using enum StreamResult;

void Prepare(SymCryptoCtx& ctx, Cell cell)
{
    ASSERT_TRUE(ctx.SelectCipher(cell));
    Bytes key = Pattern(static_cast<size_t>(ctx.KeyLength()), 3);
    // XTS refuses a key whose halves are equal; the pattern's halves differ.
    ASSERT_TRUE(ctx.SetKey(key));
    ASSERT_TRUE(ctx.SetIv(Pattern(SymCryptoCtx::kIvSize, 5)));
}

Bytes Content(const AutoBuff& buffer)
{
    return Bytes(buffer.Bytes().begin(), buffer.Bytes().end());
}

class StreamCellTest : public testing::TestWithParam<Cell>
{
};

// 304 bytes suit every cell: whole 8-byte blocks for the wraps, over a block for XTS. Pieces of
// one byte, around a block and the whole message give the one-shot result; cells that take the
// whole message at once take it as one piece.
TEST_P(StreamCellTest, PiecesGiveTheOneShotResult)
{
    const Cell cell = GetParam();
    SymCryptoCtx ctx;
    Prepare(ctx, cell);
    const Bytes clear = Pattern(304, 9);
    const Bytes aadBytes = Pattern(20, 11);
    AutoBuff in, once, tag, aad, back;
    ASSERT_TRUE(in.Assign(clear.data(), static_cast<int32_t>(clear.size())));
    ASSERT_TRUE(aad.Assign(aadBytes.data(), static_cast<int32_t>(aadBytes.size())));
    const bool aead = IsAeadCell(cell);
    ASSERT_EQ(aead ? AeadEncryptBuffer(ctx, in, once, tag, aad, 0)
                   : EncryptBuffer(ctx, in, once, TextForm::Raw),
              CipherResult::Ok);

    StreamSettings settings;
    if (aead)
        settings.aad = {aadBytes};
    settings.messageLength = clear.size();
    const std::vector<size_t> pieces =
        TakesWholeMessage(cell) ? std::vector<size_t>{0} : std::vector<size_t>{1, 15, 16, 17, 0};
    for (const size_t piece : pieces) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        const Sealed sealed = RunStream(ctx, true, settings, clear, piece);
        ASSERT_EQ(sealed.result, Ok);
        // RFC 3217 draws a fresh IV for every wrap; its round trip shows the stream right.
        if (cell != Cell{CipherId::TripleDes3Keys, ModeId::Wrap}) {
            EXPECT_EQ(sealed.out, Content(once));
        }
        if (aead) {
            EXPECT_EQ(sealed.tag, Content(tag));
        }
        StreamSettings opening = settings;
        if (aead)
            opening.expectedTag = sealed.tag;
        const Sealed opened = RunStream(ctx, false, opening, sealed.out, piece);
        ASSERT_EQ(opened.result, Ok);
        EXPECT_EQ(opened.out, clear);
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, StreamCellTest, testing::ValuesIn(OfferedCells()), CellRowName);

// ---------------------------------------------------------------------------------------------
// The tag and nonce lengths of each AEAD mode: GCM NIST SP 800-38D §5.2.1.2 (tags) and §8.2 (any
// nonce length; the library takes 128 bytes at most, and a longer one runs as its 16-byte
// stand-in, up to kLongestGcmNonce); CCM SP 800-38C §A.1; OCB RFC 7253 §4.2;
// ChaCha20-Poly1305 RFC 8439 §2.8. A length allowed seals and opens; a tag of another length is
// refused before any cleartext; a length not allowed is refused at the start.

struct LengthCase {
    const char* name;
    Cell cell;
    int tagLength;
    int nonceLength;
    StreamResult start; // what starting gives
};

constexpr Cell kGcm{CipherId::Aes128, ModeId::Gcm};
constexpr Cell kCcm{CipherId::Aria256, ModeId::Ccm};
constexpr Cell kOcb{CipherId::Aes256, ModeId::Ocb};
constexpr Cell kChaChaPoly{CipherId::ChaCha20, ModeId::Poly1305};

const LengthCase kLengthCases[] = {
    {"GcmTag16", kGcm, 16, 12, Ok},
    {"GcmTag15", kGcm, 15, 12, Ok},
    {"GcmTag13", kGcm, 13, 12, Ok},
    {"GcmTag12", kGcm, 12, 12, Ok},
    {"GcmTag8", kGcm, 8, 12, Ok},
    {"GcmTag4", kGcm, 4, 12, Ok},
    {"GcmTag11Refused", kGcm, 11, 12, BadTagLength},
    {"GcmTag3Refused", kGcm, 3, 12, BadTagLength},
    {"GcmTag17Refused", kGcm, 17, 12, BadTagLength},
    {"GcmNonce1", kGcm, 16, 1, Ok},
    {"GcmNonce8", kGcm, 16, 8, Ok},
    {"GcmNonce128", kGcm, 16, 128, Ok},
    {"GcmNonce129", kGcm, 16, 129, Ok},
    {"GcmNonce32767", kGcm, 16, 32767, Ok},
    {"GcmNonce32768Refused", kGcm, 16, 32768, BadNonceLength},
    {"CcmTag4", kCcm, 4, 12, Ok},
    {"CcmTag6", kCcm, 6, 12, Ok},
    {"CcmTag10", kCcm, 10, 12, Ok},
    {"CcmTag14", kCcm, 14, 12, Ok},
    {"CcmTag16", kCcm, 16, 12, Ok},
    {"CcmTag5Refused", kCcm, 5, 12, BadTagLength},
    {"CcmTag2Refused", kCcm, 2, 12, BadTagLength},
    {"CcmNonce7", kCcm, 16, 7, Ok},
    {"CcmNonce13", kCcm, 8, 13, Ok},
    {"CcmNonce6Refused", kCcm, 16, 6, BadNonceLength},
    {"CcmNonce14Refused", kCcm, 16, 14, BadNonceLength},
    {"OcbTag1", kOcb, 1, 12, Ok},
    {"OcbTag9", kOcb, 9, 12, Ok},
    {"OcbTag16", kOcb, 16, 12, Ok},
    {"OcbTag17Refused", kOcb, 17, 12, BadTagLength},
    {"OcbNonce1", kOcb, 16, 1, Ok},
    {"OcbNonce15", kOcb, 16, 15, Ok},
    {"OcbNonce16Refused", kOcb, 16, 16, BadNonceLength},
    {"ChaChaPolyTag16", kChaChaPoly, 16, 12, Ok},
    {"ChaChaPolyTag12Refused", kChaChaPoly, 12, 12, BadTagLength},
    {"ChaChaPolyNonce8Refused", kChaChaPoly, 16, 8, BadNonceLength},
};

void PrintTo(const LengthCase& c, std::ostream* out)
{
    *out << c.name;
}

class AeadLengthTest : public testing::TestWithParam<LengthCase>
{
};

TEST_P(AeadLengthTest, AllowedLengthsSealAndOpenOthersAreRefused)
{
    const LengthCase& c = GetParam();
    SymCryptoCtx ctx;
    Prepare(ctx, c.cell);
    const Bytes clear = Pattern(40, 1);
    const Bytes nonce = Pattern(static_cast<size_t>(c.nonceLength), 2);
    StreamSettings settings;
    settings.tagLength = c.tagLength;
    settings.nonce = nonce;
    settings.messageLength = clear.size();
    const Sealed sealed = RunStream(ctx, true, settings, clear, 0);
    ASSERT_EQ(sealed.result, c.start);
    if (c.start != Ok)
        return;
    EXPECT_EQ(static_cast<int>(sealed.tag.size()), c.tagLength);

    StreamSettings opening = settings;
    opening.expectedTag = sealed.tag;
    EXPECT_EQ(RunStream(ctx, false, opening, sealed.out, 0).out, clear);
    // A nonce of another length is another nonce.
    if (NonceLengths(c.cell).Holds(c.nonceLength + 1)) {
        const Bytes longer = Pattern(static_cast<size_t>(c.nonceLength) + 1, 2);
        opening.nonce = longer;
        EXPECT_EQ(RunStream(ctx, false, opening, sealed.out, 0).result, TagMismatch);
        opening.nonce = nonce;
    }
    // A truncated tag is never checked as far as it goes.
    if (c.tagLength > 1) {
        opening.expectedTag = std::span(sealed.tag).first(sealed.tag.size() - 1);
        EXPECT_EQ(ctx.StartDecryptStream(opening), BadTagLength);
    }
    Bytes forged = sealed.tag;
    forged.back() ^= 1;
    opening.expectedTag = forged;
    const Sealed refused = RunStream(ctx, false, opening, sealed.out, 0);
    EXPECT_EQ(refused.result, TagMismatch);
}

INSTANTIATE_TEST_SUITE_P(Modes, AeadLengthTest, testing::ValuesIn(kLengthCases), RowName());

// ---------------------------------------------------------------------------------------------
// Published AEAD examples with short tags, other nonce lengths and empty texts.
// CCM: NIST SP 800-38C appendix C, examples 1 to 3 (7-, 8- and 12-byte nonces; 4-, 6- and 8-byte
// tags). The 7-byte nonce of example 1 is also what the CCM cells used before they took their whole
// 12-byte IV, so such ciphertexts open with a 7-byte nonce.
// GCM: McGrew and Viega, "The Galois/Counter Mode of Operation", test case 1 (empty cleartext and
// AAD: the tag alone) and test case 5 (an 8-byte IV).

struct AeadExample {
    const char* name;
    Cell cell;
    const char* key;
    const char* nonce;
    const char* aad;
    const char* clear;
    const char* sealed;
    const char* tag;
};

const AeadExample kAeadExamples[] = {
    {"Ccm_Sp800_38C_Example1",
     {CipherId::Aes128, ModeId::Ccm},
     "404142434445464748494a4b4c4d4e4f",
     "10111213141516",
     "0001020304050607",
     "20212223",
     "7162015b",
     "4dac255d"},
    {"Ccm_Sp800_38C_Example2",
     {CipherId::Aes128, ModeId::Ccm},
     "404142434445464748494a4b4c4d4e4f",
     "1011121314151617",
     "000102030405060708090a0b0c0d0e0f",
     "202122232425262728292a2b2c2d2e2f",
     "d2a1f0e051ea5f62081a7792073d593d",
     "1fc64fbfaccd"},
    {"Ccm_Sp800_38C_Example3",
     {CipherId::Aes128, ModeId::Ccm},
     "404142434445464748494a4b4c4d4e4f",
     "101112131415161718191a1b",
     "000102030405060708090a0b0c0d0e0f10111213",
     "202122232425262728292a2b2c2d2e2f3031323334353637",
     "e3b201a9f5b71a7a9b1ceaeccd97e70b6176aad9a4428aa5",
     "484392fbc1b09951"},
    {"Gcm_TestCase1_TagAlone",
     {CipherId::Aes128, ModeId::Gcm},
     "00000000000000000000000000000000",
     "000000000000000000000000",
     "",
     "",
     "",
     "58e2fccefa7e3061367f1d57a4e7455a"},
    {"Gcm_TestCase5_EightByteIv",
     {CipherId::Aes128, ModeId::Gcm},
     "feffe9928665731c6d6a8f9467308308",
     "cafebabefacedbad",
     "feedfacedeadbeeffeedfacedeadbeefabaddad2",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525"
     "b16aedf5aa0de657ba637b39",
     "61353b4c2806934a777ff51fa22a4755699b2a714fcdc6f83766e5f97b6c742373806900e49f24b22b097544d4896b42"
     "4989b5e1ebac0f07c23f4598",
     "3612d2e79e3b0785561be14aaca2fccb"},
};

void PrintTo(const AeadExample& c, std::ostream* out)
{
    *out << c.name;
}

class AeadExampleTest : public testing::TestWithParam<AeadExample>
{
};

TEST_P(AeadExampleTest, SealsAndOpensThePublishedExample)
{
    const AeadExample& c = GetParam();
    SymCryptoCtx ctx;
    ASSERT_TRUE(ctx.SelectCipher(c.cell));
    ASSERT_TRUE(ctx.SetKey(FromHex(c.key)));
    const Bytes nonce = FromHex(c.nonce);
    const Bytes aad = FromHex(c.aad);
    const Bytes clear = FromHex(c.clear);
    const Bytes tag = FromHex(c.tag);
    StreamSettings settings;
    settings.nonce = nonce;
    settings.aad = {aad};
    settings.tagLength = static_cast<int>(tag.size());
    settings.messageLength = clear.size();
    const Sealed sealed = RunStream(ctx, true, settings, clear, TakesWholeMessage(c.cell) ? 0 : 5);
    ASSERT_EQ(sealed.result, Ok);
    EXPECT_EQ(sealed.out, FromHex(c.sealed));
    EXPECT_EQ(sealed.tag, tag);
    settings.expectedTag = tag;
    const Sealed opened = RunStream(ctx, false, settings, sealed.out, 0);
    ASSERT_EQ(opened.result, Ok);
    EXPECT_EQ(opened.out, clear);
}

INSTANTIATE_TEST_SUITE_P(Published, AeadExampleTest, testing::ValuesIn(kAeadExamples), RowName());

// ---------------------------------------------------------------------------------------------
// Padding switched off, and empty messages. NIST SP 800-38A F.2.1 (CBC-AES128.Encrypt, first
// block) without padding; an empty cleartext with padding is the padding block alone, here as
// `printf '' | openssl enc -aes-128-cbc -K <key> -iv <key>` gives it.

TEST(StreamPadding, WithoutPaddingOnlyWholeBlocksPass)
{
    SymCryptoCtx ctx;
    ASSERT_TRUE(ctx.SelectCipher({CipherId::Aes128, ModeId::Cbc}));
    ASSERT_TRUE(ctx.SetKey(FromHex("2b7e151628aed2a6abf7158809cf4f3c")));
    ASSERT_TRUE(ctx.SetIv(FromHex("000102030405060708090a0b0c0d0e0f")));
    StreamSettings bare;
    bare.padding = false;
    const Bytes block = FromHex("6bc1bee22e409f96e93d7e117393172a");
    const Sealed sealed = RunStream(ctx, true, bare, block, 3);
    ASSERT_EQ(sealed.result, Ok);
    EXPECT_EQ(sealed.out, FromHex("7649abac8119b246cee98e9b12e9197d"));
    EXPECT_EQ(RunStream(ctx, false, bare, sealed.out, 7).out, block);

    const Bytes partial(17, 0x41);
    EXPECT_EQ(RunStream(ctx, true, bare, partial, 0).result, NotWholeBlocks);
    EXPECT_EQ(RunStream(ctx, false, bare, partial, 0).result, NotWholeBlocks);
    // With padding, a ciphertext of whole blocks, one at least, is all decryption takes.
    EXPECT_EQ(RunStream(ctx, false, StreamSettings{}, partial, 0).result, NotWholeBlocks);
    EXPECT_EQ(RunStream(ctx, false, StreamSettings{}, Bytes(), 0).result, NotWholeBlocks);
    // An empty message is whole blocks: none.
    EXPECT_EQ(RunStream(ctx, true, bare, Bytes(), 0).result, Ok);
}

TEST(StreamEmpty, EmptyCleartextIsThePaddingBlockOrNothing)
{
    SymCryptoCtx ctx;
    ASSERT_TRUE(ctx.SelectCipher({CipherId::Aes128, ModeId::Cbc}));
    ASSERT_TRUE(ctx.SetKey(FromHex("000102030405060708090A0B0C0D0E0F")));
    ASSERT_TRUE(ctx.SetIv(FromHex("000102030405060708090A0B0C0D0E0F")));
    const Sealed padded = RunStream(ctx, true, StreamSettings{}, Bytes(), 0);
    ASSERT_EQ(padded.result, Ok);
    EXPECT_EQ(padded.out, FromHex("07FEEF74E1D5036E900EEE118E949293"));
    const Sealed back = RunStream(ctx, false, StreamSettings{}, padded.out, 0);
    EXPECT_EQ(back.result, Ok);
    EXPECT_TRUE(back.out.empty());

    ASSERT_TRUE(ctx.SelectCipher({CipherId::Aes256, ModeId::Ctr}));
    const Sealed counter = RunStream(ctx, true, StreamSettings{}, Bytes(), 0);
    EXPECT_EQ(counter.result, Ok);
    EXPECT_TRUE(counter.out.empty());
    // The whole-message cells: CCM seals nothing into a tag; a wrap and XTS have nothing to work on.
    Prepare(ctx, {CipherId::Aes128, ModeId::Ccm});
    const Sealed ccm = RunStream(ctx, true, StreamSettings{}, Bytes(), 0);
    EXPECT_EQ(ccm.result, Ok);
    EXPECT_EQ(ccm.tag.size(), 16U);
    Prepare(ctx, {CipherId::Aes128, ModeId::Wrap});
    EXPECT_EQ(RunStream(ctx, true, StreamSettings{}, Bytes(), 0).result, CipherFailed);
    Prepare(ctx, {CipherId::Aes128, ModeId::Xts});
    EXPECT_EQ(RunStream(ctx, true, StreamSettings{}, Bytes(), 0).result, CipherFailed);
}

// ---------------------------------------------------------------------------------------------
// Steps out of order or with what the cipher does not take; each ends the stream.

TEST(StreamMisuse, StepsAreRefusedAndEndTheStream)
{
    SymCryptoCtx ctx;
    Bytes out(64), tag(16);
    size_t written = 7;
    const Bytes data(16, 1);
    EXPECT_EQ(ctx.StartEncryptStream(StreamSettings{}), NoCipher);
    Prepare(ctx, {CipherId::Aes128, ModeId::Cbc});
    EXPECT_EQ(ctx.StreamUpdate(data, out, written), Misuse);
    EXPECT_EQ(written, 0U);
    EXPECT_EQ(ctx.FinishStream(out, written, tag), Misuse);

    StreamSettings withNonce;
    withNonce.nonce = data;
    EXPECT_EQ(ctx.StartEncryptStream(withNonce), NotAead);
    ASSERT_EQ(ctx.StartEncryptStream(StreamSettings{}), Ok);
    // An output smaller than the room asked for.
    EXPECT_EQ(ctx.StreamUpdate(data, std::span(out).first(20), written), Misuse);
    EXPECT_EQ(ctx.FinishStream(out, written, tag), Misuse);

    // CCM takes its whole message, of the announced length, in one update.
    Prepare(ctx, {CipherId::Aes128, ModeId::Ccm});
    StreamSettings ccm;
    ccm.messageLength = 32;
    ASSERT_EQ(ctx.StartEncryptStream(ccm), Ok);
    EXPECT_EQ(ctx.StreamUpdate(data, out, written), Misuse);
    ASSERT_EQ(ctx.StartEncryptStream(ccm), Ok);
    const Bytes whole(32, 2);
    ASSERT_EQ(ctx.StreamUpdate(whole, out, written), Ok);
    EXPECT_EQ(ctx.StreamUpdate(whole, out, written), Misuse);
    // A 13-byte nonce leaves CCM two bytes of length: 65535 at most (SP 800-38C §A.1).
    const Bytes nonce13(13, 3);
    ccm.nonce = nonce13;
    ccm.messageLength = 65536;
    EXPECT_EQ(ctx.StartEncryptStream(ccm), TooLong);
    ccm.messageLength = static_cast<uint64_t>(kWholeMessageLimit) + 1;
    ccm.nonce = {};
    EXPECT_EQ(ctx.StartEncryptStream(ccm), TooLong);
}

// ---------------------------------------------------------------------------------------------
// The longest message each AEAD cell's standard allows: GCM 2^36 - 32 bytes (SP 800-38D §5.2.1.1),
// ChaCha20-Poly1305 and XChaCha20-Poly1305 2^38 - 64 (RFC 8439 §2.8: the 32-bit block counter
// starts at 1; past it the library's counter would carry into the nonce), CCM 2^(8 (15 - n)) - 1
// for an n-byte nonce (SP 800-38C §A.1); OCB's standard sets none. The stream counts the bytes
// given, and CountStreamedForTest stands in for hundreds of GiB: the update that reaches the limit
// is taken, one byte more is refused with nothing written, and a known length past the limit is
// refused at the start.

struct LimitCase {
    const char* name;
    Cell cell;
    int nonceLength;
    uint64_t limit;
};

const LimitCase kLimitCases[] = {
    {"Aes128Gcm", kGcm, 12, (uint64_t{1} << 36) - 32},
    {"Aria256GcmOneByteNonce", {CipherId::Aria256, ModeId::Gcm}, 1, (uint64_t{1} << 36) - 32},
    {"ChaCha20Poly1305", kChaChaPoly, 12, (uint64_t{1} << 38) - 64},
    {"XChaCha20Poly1305", {CipherId::XChaCha20, ModeId::Poly1305}, 24, (uint64_t{1} << 38) - 64},
    {"Aes256CcmNonce13", {CipherId::Aes256, ModeId::Ccm}, 13, 65535},
    {"Aes256CcmNonce12", {CipherId::Aes256, ModeId::Ccm}, 12, (uint64_t{1} << 24) - 1},
    {"Aes256CcmNonce7", {CipherId::Aes256, ModeId::Ccm}, 7, UINT64_MAX},
    {"Aes256OcbNone", kOcb, 12, UINT64_MAX},
};

class MessageLimitTest : public testing::TestWithParam<LimitCase>
{
};

TEST_P(MessageLimitTest, IsTheStandardsAndTheStreamKeepsIt)
{
    const LimitCase& c = GetParam();
    EXPECT_EQ(MessageLimit(CellCipher(c.cell), c.nonceLength), c.limit);
    if (c.limit == UINT64_MAX || TakesWholeMessage(c.cell))
        return;
    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "encryption" : "decryption");
        SymCryptoCtx ctx;
        Prepare(ctx, c.cell);
        const Bytes nonce(static_cast<size_t>(c.nonceLength), 2);
        const Bytes tag(16, 3);
        StreamSettings settings;
        settings.nonce = nonce;
        if (!encrypt)
            settings.expectedTag = tag;
        const auto start = [&] {
            return encrypt ? ctx.StartEncryptStream(settings) : ctx.StartDecryptStream(settings);
        };
        Bytes out(ctx.StreamRoom(21), 0xEE);
        size_t written = 0;
        ASSERT_EQ(start(), Ok);
        ctx.CountStreamedForTest(c.limit - 20);
        ASSERT_EQ(ctx.StreamUpdate(Bytes(20, 4), out, written), Ok);
        EXPECT_EQ(written, 20U);

        ASSERT_EQ(start(), Ok);
        ctx.CountStreamedForTest(c.limit - 20);
        out.assign(out.size(), 0xEE);
        EXPECT_EQ(ctx.StreamUpdate(Bytes(21, 4), out, written), TooLong);
        EXPECT_EQ(written, 0U);
        EXPECT_EQ(out, Bytes(out.size(), 0xEE));
        // The stream has ended.
        EXPECT_EQ(ctx.StreamUpdate(Bytes(1, 4), out, written), Misuse);

        settings.knownLength = c.limit + 1;
        EXPECT_EQ(start(), TooLong);
        settings.knownLength = c.limit;
        EXPECT_EQ(start(), Ok);
    }
}

INSTANTIATE_TEST_SUITE_P(AeadCells, MessageLimitTest, testing::ValuesIn(kLimitCases), RowName());

// Without padding, a message whose length is known before it streams and is not whole blocks is
// refused at the start, before any output; so is a padded ciphertext of no or part blocks.
TEST(KnownLength, NotWholeBlocksIsRefusedAtTheStart)
{
    SymCryptoCtx ctx;
    Prepare(ctx, {CipherId::Aes128, ModeId::Cbc});
    StreamSettings settings;
    settings.padding = false;
    settings.knownLength = 2049;
    EXPECT_EQ(ctx.StartEncryptStream(settings), NotWholeBlocks);
    EXPECT_EQ(ctx.StartDecryptStream(settings), NotWholeBlocks);
    settings.knownLength = 2048;
    EXPECT_EQ(ctx.StartEncryptStream(settings), Ok);
    settings.padding = true;
    settings.knownLength = 2049;
    EXPECT_EQ(ctx.StartEncryptStream(settings), Ok);
    EXPECT_EQ(ctx.StartDecryptStream(settings), NotWholeBlocks);
    settings.knownLength = 0;
    EXPECT_EQ(ctx.StartDecryptStream(settings), NotWholeBlocks);
}

} // namespace
