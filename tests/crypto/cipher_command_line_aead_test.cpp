// The command line's AEAD cells beyond the window's catalogue, streamed by the cipher context:
// their published vectors, round trips of any size up to the whole-message limit, the lengths
// they refuse, and PyCryptodome as a second, independent implementation on random inputs (of a
// fixed seed; tests/differential runs every cell further).
#include <gtest/gtest.h>

#include "tests/support/CryptoTestSupport.h"
#include "StreamTestSupport.h"

#include <random>
#include <string>
#include <vector>

#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/ciphers/SymCryptoCtx.h"
#include "tests/support/Hex.h"
#include "tests/support/ShellRun.h"

using namespace Veltra;

namespace {

using enum StreamResult;

constexpr Cell kGcmSiv128{CipherId::Aes128, ModeId::GcmSiv};
constexpr Cell kGcmSiv256{CipherId::Aes256, ModeId::GcmSiv};
constexpr Cell kSiv128{CipherId::Aes128, ModeId::Siv};
constexpr Cell kSiv192{CipherId::Aes192, ModeId::Siv};
constexpr Cell kSiv256{CipherId::Aes256, ModeId::Siv};
constexpr Cell kXChaCha{CipherId::XChaCha20, ModeId::Poly1305};
constexpr Cell kXAes{CipherId::XAes256, ModeId::Gcm};

// The command line's AEAD cells (RC4, also of the command line, is no AEAD).
std::vector<Cell> AeadCommandLineCells()
{
    std::vector<Cell> cells;
    (void)BuildCipherTable();
    for (const Cell cell : CommandLineCells)
        if (IsAeadCell(cell))
            cells.push_back(cell);
    return cells;
}

std::string Hex(const Bytes& bytes)
{
    return ToHex(bytes, false);
}

// The whole message in one update where the cell takes it whole, else in pieces of 5 bytes (64 KiB
// for a long one). The AAD is a list of strings, as AES-SIV takes it.
Sealed Stream(Cell cell, bool encrypt, const Bytes& key, const Bytes& nonce, const std::vector<Bytes>& aad,
              const Bytes& in, const Bytes& tag = {})
{
    SymCryptoCtx ctx;
    EXPECT_TRUE(ctx.SelectCipher(cell)) << CellTestName(cell);
    EXPECT_TRUE(ctx.SetKey(key));
    StreamSettings settings;
    settings.nonce = nonce;
    settings.aad.assign(aad.begin(), aad.end());
    settings.expectedTag = tag;
    settings.messageLength = in.size();
    return RunStream(ctx, encrypt, settings, in, TakesWholeMessage(cell) ? 0 : in.size() > 4096 ? 65536 : 5);
}

struct KnownAnswer {
    const char* name;
    Cell cell;
    const char* key;
    const char* nonce;
    // The AAD strings; AES-SIV tells no string from one empty string.
    std::vector<const char*> aad;
    const char* clear;
    const char* cipher;
    const char* tag;
};

void PrintTo(const KnownAnswer& row, std::ostream* out)
{
    *out << row.name;
}

const char kLadies[] =
    "4c616469657320616e642047656e746c656d656e206f662074686520636c617373206f66202739393a2049662049"
    "20636f756c64206f6666657220796f75206f6e6c79206f6e652074697020666f7220746865206675747572652c20"
    "73756e73637265656e20776f756c642062652069742e";
const char kLibsodiumCipher[] = "f8ebea4875044066fc162a0604e171feecfb3d20425248563bcfd5a155dcc47bbda70b86e5ab"
                                "9b55002bd1274c02db35321acd7af8b2e2"
                                "d25015e136b7679458e9f43243bf719d639badb5feac03f80a19a96ef10cb1d15333a837b909"
                                "46ba3854ee74da3f2585efc7e1e170e17e"
                                "15e563e7";

const KnownAnswer kKnownAnswers[] = {
    // RFC 8452 appendix C.1 (AES-128-GCM-SIV), C.2 (AES-256-GCM-SIV) and C.3 (counter wrap), as
    // libgcrypt 1.10.1's tests/basic.c carries them (check_gcm_siv_cipher).
    {"GcmSiv128_Empty",
     kGcmSiv128,
     "01000000000000000000000000000000",
     "030000000000000000000000",
     {},
     "",
     "",
     "dc20e2d83f25705bb49e439eca56de25"},
    {"GcmSiv128_8Bytes",
     kGcmSiv128,
     "01000000000000000000000000000000",
     "030000000000000000000000",
     {},
     "0100000000000000",
     "b5d839330ac7b786",
     "578782fff6013b815b287c22493a364c"},
    {"GcmSiv128_32Bytes",
     kGcmSiv128,
     "01000000000000000000000000000000",
     "030000000000000000000000",
     {},
     "0100000000000000000000000000000002000000000000000000000000000000",
     "84e07e62ba83a6585417245d7ec413a9fe427d6315c09b57ce45f2e3936a9445",
     "1a8e45dcd4578c667cd86847bf6155ff"},
    {"GcmSiv128_Aad1Byte",
     kGcmSiv128,
     "01000000000000000000000000000000",
     "030000000000000000000000",
     {"01"},
     "020000000000000000000000",
     "296c7889fd99f41917f44620",
     "08299c5102745aaa3a0c469fad9e075a"},
    {"GcmSiv128_Aad20Bytes",
     kGcmSiv128,
     "01000000000000000000000000000000",
     "030000000000000000000000",
     {"0100000000000000000000000000000002000000"},
     "030000000000000000000000000000000400",
     "44d0aaf6fb2f1f34add5e8064e83e12a2ada",
     "bff9b2ef00fb47920cc72a0c0f13b9fd"},
    {"GcmSiv128_RandomKey",
     kGcmSiv128,
     "36864200e0eaf5284d884a0e77d31646",
     "bae8e37fc83441b16034566b",
     {"46bb91c3c5"},
     "7a806c",
     "af60eb",
     "711bd85bc1e4d3e0a462e074eea428a8"},
    {"GcmSiv256_Empty",
     kGcmSiv256,
     "0100000000000000000000000000000000000000000000000000000000000000",
     "030000000000000000000000",
     {},
     "",
     "",
     "07f5f4169bbf55a8400cd47ea6fd400f"},
    {"GcmSiv256_64Bytes",
     kGcmSiv256,
     "0100000000000000000000000000000000000000000000000000000000000000",
     "030000000000000000000000",
     {},
     "0100000000000000000000000000000002000000000000000000000000000000030000000000000000000000000000000400000"
     "0"
     "000000000000000000000000",
     "c2d5160a1f8683834910acdafc41fbb1632d4a353e8b905ec9a5499ac34f96c7e1049eb080883891a4db8caaa1f99dd004d8048"
     "7"
     "540735234e3744512c6f90ce",
     "112864c269fc0d9d88c61fa47e39aa08"},
    {"GcmSiv256_RandomKey",
     kGcmSiv256,
     "bae8e37fc83441b16034566b7a806c46bb91c3c5aedb64a6c590bc84d1a5e269",
     "e4b47801afc0577e34699b9e",
     {"4fbdc66f14"},
     "671fdd",
     "0eaccb",
     "93da9bb81333aee0c785b240d319719d"},
    {"GcmSiv256_CounterWrap",
     kGcmSiv256,
     "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000",
     {},
     "000000000000000000000000000000004db923dc793ee6497c76dcc03a98e108",
     "f3f80f2cf0cb2dd9c5984fcda908456cc537703b5ba70324a6793a7bf218d3ea",
     "ffffffff000000000000000000000000"},
    // RFC 5297 appendix A.1 and OpenSSL's AES-192-SIV and AES-256-SIV vectors, from
    // python3-cryptography-vectors' ciphers/AES/SIV/openssl.txt.
    {"Siv128_Rfc5297A1",
     kSiv128,
     "fffefdfcfbfaf9f8f7f6f5f4f3f2f1f0f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff",
     "",
     {"101112131415161718191a1b1c1d1e1f2021222324252627"},
     "112233445566778899aabbccddee",
     "40c02b9690c4dc04daef7f6afe5c",
     "85632d07c6e8f37f950acd320a2ecc93"},
    // RFC 5297 A.2: three associated-data strings, the nonce the last.
    {"Siv128_Rfc5297A2_ThreeStrings",
     kSiv128,
     "7f7e7d7c7b7a79787776757473727170404142434445464748494a4b4c4d4e4f",
     "",
     {"00112233445566778899aabbccddeeffdeaddadadeaddadaffeeddccbbaa99887766554433221100",
      "102030405060708090a0", "09f911029d74e35bd84156c5635688c0"},
     "7468697320697320736f6d6520706c61696e7465787420746f20656e6372797074207573696e67205349562d414553",
     "cb900f2fddbe404326601965c889bf17dba77ceb094fa663b7a3f748ba8af829ea64ad544a272e9c485b62a3fd5c0d",
     "7bdb6e3b432667eb06f4d14bff2fbd0f"},
    {"Siv192",
     kSiv192,
     "fffefdfcfbfaf9f8f7f6f5f4f3f2f1f0f0f1f2f3f4f5f6f7f8f9fafbfcfdfefffffefdfcfbfaf9f8f7f6f5f4f3f2f1f0",
     "",
     {"101112131415161718191a1b1c1d1e1f2021222324252627"},
     "112233445566778899aabbccddee",
     "eff356e42dec1f4febded36642f2",
     "89e869b93256785154f0963962fe0740"},
    {"Siv256",
     kSiv256,
     "fffefdfcfbfaf9f8f7f6f5f4f3f2f1f0f0f1f2f3f4f5f6f7f8f9fafbfcfdfefff0f1f2f3f4f5f6f7f8f9fafbfcfdfefffffefdf"
     "cfbfa"
     "f9f8f7f6f5f4f3f2f1f0",
     "",
     {"101112131415161718191a1b1c1d1e1f2021222324252627"},
     "112233445566778899aabbccddee",
     "f3b05a55498ec2552690b89810e4",
     "724dfb2eaf94dbb19b0ba3a299a0801e"},
    // S2V's empty strings (RFC 5297 §2.4): one empty associated-data string is not none, and the
    // empty message is the last string. As PyCryptodome 3.11 (update(b"") per string) and Python
    // cryptography 38 (AESSIV.encrypt(pt, [b""])) give them.
    {"Siv128_OneEmptyString",
     kSiv128,
     "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "",
     {""},
     "1d7f9cc81b316c518efcd7927e8f7b88",
     "f0dcac3115ddbd3d8ec28822e54088d0",
     "00000000000000000000000000000000"},
    {"Siv128_NoString",
     kSiv128,
     "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "",
     {},
     "1d7f9cc81b316c518efcd7927e8f7b88",
     "5059e8f864a2f20eb7bb37d50d79ad8c",
     "db06a491eb65d80731cdfc9f5771ddb4"},
    {"Siv128_EmptyMessageOneEmptyString",
     kSiv128,
     "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "",
     {""},
     "",
     "",
     "646a1c3efeb7d2589bfdd0892cc86923"},
    {"Siv128_EmptyMessageNoString",
     kSiv128,
     "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "",
     {},
     "",
     "",
     "6890e5685ed0253753a2121dab850fdf"},
    {"Siv128_EmptyMessageTwoEmptyStrings",
     kSiv128,
     "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "",
     {"", ""},
     "",
     "",
     "c2e01a216fa081c1b1b3b4e84a5cbe96"},
    // Its whole 64-byte key (the CTR key is its second half), over blocks: as PyCryptodome 3.11 gives it.
    {"Siv256_NoStringFourBlocks",
     kSiv256,
     "c30eff91974d75ef2cd43b753d84a2b94542a4d8222f2be7816187fb3f36d0b2138f98c1ad21f99da9f6032fa81d7bcc22b8826"
     "d86bf"
     "c9fe740d1fc17d76462e",
     "",
     {},
     "216d09be5d6b9949a9611b2cae756bb91bbbc00741da80343df8554641bd759c4375d59214236f2d35ef5f307d4db08b7db9581"
     "4",
     "6fd7a1fe03d2a4993a98c9926093c70d36ddf749b8de5d09986154782b134e3d88459abb19eb5e11225a51de8bfa85859a84c9b"
     "4",
     "9f99ad07bf73c4f9244ffa6e77c7efd5"},
    // draft-irtf-cfrg-xchacha-03 §A.3.1, as PyCryptodome 3.11's SelfTest/Cipher/test_ChaCha20_Poly1305.py
    // carries it.
    {"XChaCha_DraftA31",
     kXChaCha,
     "808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f",
     "404142434445464748494a4b4c4d4e4f5051525354555657",
     {"50515253c0c1c2c3c4c5c6c7"},
     kLadies,
     "bd6d179d3e83d43b9576579493c0e939572a1700252bfaccbed2902c21396cbb731c7f1b0b4aa6440bf3a82f4eda7e39ae64c67"
     "08c54c2"
     "16cb96b72e1213b4522f8c9ba40db5d945b11b69b982c1bb9e3f3fac2bc369488f76b2383565d3fff921f9664c97637da976881"
     "2f615"
     "c68b13b52e",
     "c0875924c1c7987947deafd8780acf49"},
    // libsodium 1.0.18's test/default/aead_xchacha20poly1305.c and .exp: the same message and key
    // under another nonce, with and without the AAD.
    {"XChaCha_Libsodium",
     kXChaCha,
     "808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f",
     "07000000404142434445464748494a4b4c4d4e4f50515253",
     {"50515253c0c1c2c3c4c5c6c7"},
     kLadies,
     kLibsodiumCipher,
     "7601f4f85cafa8e5877614e143e68420"},
    {"XChaCha_LibsodiumNoAad",
     kXChaCha,
     "808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f",
     "07000000404142434445464748494a4b4c4d4e4f50515253",
     {},
     kLadies,
     kLibsodiumCipher,
     "e096e033d91b63f7ac92e9972e0d43e5"},
    // C2SP XAES-256-GCM's two test vectors: the derivation block's subkey from an L whose top bit is
    // 0, then 1 (with an AAD). Nonce "ABCDEFGHIJKLMNOPQRSTUVWX", message "XAES-256-GCM".
    {"XAes_TopBit0",
     kXAes,
     "0101010101010101010101010101010101010101010101010101010101010101",
     "4142434445464748494a4b4c4d4e4f505152535455565758",
     {},
     "584145532d3235362d47434d",
     "ce546ef63c9cc60765923609",
     "b33a9a1974e96e52daf2fcf7075e2271"},
    {"XAes_TopBit1",
     kXAes,
     "0303030303030303030303030303030303030303030303030303030303030303",
     "4142434445464748494a4b4c4d4e4f505152535455565758",
     {"633273702e6f72672f584145532d3235362d47434d"},
     "584145532d3235362d47434d",
     "986ec1832593df5443a17943",
     "7fd083bf3fdb41abd740a21f71eb769d"},
};

class KnownAnswerTest : public testing::TestWithParam<KnownAnswer>
{
};

TEST_P(KnownAnswerTest, EncryptsDecryptsAndRefusesAChangedTag)
{
    const KnownAnswer& row = GetParam();
    const Bytes key = FromHex(row.key);
    const Bytes nonce = FromHex(row.nonce);
    std::vector<Bytes> aad;
    for (const char* part : row.aad)
        aad.push_back(FromHex(part));
    const Bytes clear = FromHex(row.clear);
    const Bytes cipher = FromHex(row.cipher);
    const Bytes tag = FromHex(row.tag);

    const Sealed encrypted = Stream(row.cell, true, key, nonce, aad, clear);
    ASSERT_EQ(encrypted.result, Ok);
    EXPECT_EQ(Hex(encrypted.out), row.cipher);
    EXPECT_EQ(Hex(encrypted.tag), row.tag);

    const Sealed decrypted = Stream(row.cell, false, key, nonce, aad, cipher, tag);
    ASSERT_EQ(decrypted.result, Ok);
    EXPECT_EQ(Hex(decrypted.out), row.clear);

    Bytes changed = tag;
    changed[15] ^= 0x01;
    EXPECT_EQ(Stream(row.cell, false, key, nonce, aad, cipher, changed).result, TagMismatch);
    // Other associated data: for AES-SIV one empty string more is other data too.
    std::vector<Bytes> other = aad;
    if (!aad.empty() && !aad.back().empty())
        other.pop_back();
    else
        other.push_back(row.cell.mode == ModeId::Siv ? Bytes() : Bytes{0});
    EXPECT_EQ(Stream(row.cell, false, key, nonce, other, cipher, tag).result, TagMismatch);
}

INSTANTIATE_TEST_SUITE_P(Published, KnownAnswerTest, testing::ValuesIn(kKnownAnswers), RowName());

class RoundTripTest : public testing::TestWithParam<Cell>
{
};

// Up to the most a whole-message cell takes; XChaCha20-Poly1305 streams, as ChaCha20-Poly1305 does.
TEST_P(RoundTripTest, TakesAnySizeUpToTheWholeMessageLimit)
{
    const Cell cell = GetParam();
    const Bytes key = Pattern(static_cast<size_t>(CellKeyLength(cell)), 1);
    const Bytes nonce = Pattern(static_cast<size_t>(CellIvLength(cell)), 2);
    const std::vector<Bytes> aad{Pattern(21, 3)};
    for (const size_t size : {size_t{0}, size_t{1}, size_t{16}, size_t{17}, size_t{1} << 20,
                              static_cast<size_t>(kWholeMessageLimit)}) {
        SCOPED_TRACE(size);
        const Bytes clear = Pattern(size, 4);
        const Sealed encrypted = Stream(cell, true, key, nonce, aad, clear);
        ASSERT_EQ(encrypted.result, Ok);
        ASSERT_EQ(encrypted.out.size(), size);
        const Sealed decrypted = Stream(cell, false, key, nonce, aad, encrypted.out, encrypted.tag);
        ASSERT_EQ(decrypted.result, Ok);
        EXPECT_TRUE(decrypted.out == clear);
    }
}

INSTANTIATE_TEST_SUITE_P(CommandLineCells, RoundTripTest, testing::ValuesIn(AeadCommandLineCells()),
                         CellRowName);

TEST(CommandLineCells, AreNamedAndSizedAsTheLibraryNamesThem)
{
    struct Expected {
        Cell cell;
        const char* name;
        int key;
        int nonce;
    };
    for (const Expected& e : {Expected{kGcmSiv128, "aes-128-gcm-siv", 16, 12},
                              {kGcmSiv256, "aes-256-gcm-siv", 32, 12},
                              {kSiv128, "aes-128-siv", 32, 0},
                              {kSiv192, "aes-192-siv", 48, 0},
                              {kSiv256, "aes-256-siv", 64, 0},
                              {kXChaCha, "xchacha20-poly1305", 32, 24},
                              {kXAes, "xaes-256-gcm", 32, 24}}) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(IsAeadCell(e.cell));
        EXPECT_FALSE(IsWindowCell(e.cell));
        EXPECT_EQ(CellLibraryName(e.cell), e.name);
        EXPECT_EQ(FindCellByLibraryName(e.name), e.cell);
        EXPECT_EQ(CellKeyLength(e.cell), e.key);
        EXPECT_EQ(NonceLengths(e.cell).least, e.nonce);
        EXPECT_EQ(NonceLengths(e.cell).most, e.nonce);
        EXPECT_EQ(TagLengths(e.cell), std::vector<int>{16});
    }
}

TEST(CommandLineCells, RefuseWhatTheirStandardsDoNotAllow)
{
    const Bytes key32 = Pattern(32, 1);
    // A nonce of another length, a tag of another length, a SIV nonce, a whole message longer than
    // the limit, more associated-data strings than S2V takes (126, RFC 5297 §7), and a second AAD
    // string where the cipher takes one.
    EXPECT_EQ(Stream(kGcmSiv256, true, key32, Pattern(11, 2), {}, Pattern(5, 3)).result, BadNonceLength);
    EXPECT_EQ(Stream(kXChaCha, true, key32, Pattern(12, 2), {}, Pattern(5, 3)).result, BadNonceLength);
    EXPECT_EQ(Stream(kSiv128, true, key32, Pattern(12, 2), {}, Pattern(5, 3)).result, BadNonceLength);
    EXPECT_EQ(Stream(kXChaCha, false, key32, Pattern(24, 2), {}, Pattern(5, 3), Pattern(12, 4)).result,
              BadTagLength);
    EXPECT_EQ(Stream(kGcmSiv256, true, key32, Pattern(12, 2), {}, Bytes(kWholeMessageLimit + 1)).result,
              TooLong);
    EXPECT_EQ(Stream(kSiv128, true, key32, {}, std::vector<Bytes>(126), Pattern(5, 3)).result, Ok);
    EXPECT_EQ(Stream(kSiv128, true, key32, {}, std::vector<Bytes>(127), Pattern(5, 3)).result, TooLong);
    EXPECT_EQ(Stream(kXChaCha, true, key32, Pattern(24, 2), {Bytes{1}, Bytes{2}}, Pattern(5, 3)).result,
              Misuse);
    // XAES-256-GCM: its one nonce length, and GCM's whole tag only.
    EXPECT_EQ(Stream(kXAes, true, key32, Pattern(12, 2), {}, Pattern(5, 3)).result, BadNonceLength);
    EXPECT_EQ(Stream(kXAes, false, key32, Pattern(24, 2), {}, Pattern(5, 3), Pattern(12, 4)).result,
              BadTagLength);

    SymCryptoCtx ctx;
    ASSERT_TRUE(ctx.SelectCipher(kGcmSiv128));
    ASSERT_TRUE(ctx.SetKey(Pattern(16, 1)));
    StreamSettings settings;
    settings.nonce = Pattern(12, 2);
    settings.tagLength = 12;
    EXPECT_EQ(ctx.StartEncryptStream(settings), BadTagLength);
}

// PyCryptodome (Debian's python3-pycryptodome) has XChaCha20-Poly1305 and AES-SIV of its own: it
// seals random messages, AADs, keys and nonces as we do.
std::string PyCryptodomeSeal(const char* cipher, const Bytes& key, const Bytes& nonce, const Bytes& aad,
                             const Bytes& clear)
{
    const std::string script =
        "import sys\n"
        "from binascii import unhexlify as u\n"
        "from Cryptodome.Cipher import AES, ChaCha20_Poly1305\n"
        "kind, key, nonce, aad, msg = sys.argv[1:6]\n"
        "c = ChaCha20_Poly1305.new(key=u(key), nonce=u(nonce)) if kind == 'xchacha' else AES.new(u(key), "
        "AES.MODE_SIV)\n"
        "c.update(u(aad))\n"
        "ct, tag = c.encrypt_and_digest(u(msg))\n"
        "print(ct.hex(), tag.hex())\n";
    const std::string command = "/usr/bin/python3 -c \"" + script + "\" " + cipher + " " + Hex(key) + " '" +
                                Hex(nonce) + "' '" + Hex(aad) + "' '" + Hex(clear) + "' 2>&1";
    return ShellOutput(command);
}

TEST(CommandLineCells, AgreeWithPyCryptodomeOnRandomInputs)
{
    // A fixed seed: the same cases every run. This one drew an AES-256-SIV message with an AAD of
    // 0 bytes, one empty string to PyCryptodome.
    const unsigned seed = 2135937819;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto bytes = [&](size_t length) {
        Bytes out(length);
        for (uint8_t& b : out)
            b = static_cast<uint8_t>(random());
        return out;
    };
    for (int round = 0; round < 6; ++round) {
        const bool xchacha = round % 2 == 0;
        const Cell cell = xchacha ? kXChaCha : kSiv256;
        const Bytes key = bytes(static_cast<size_t>(CellKeyLength(cell)));
        const Bytes nonce = bytes(xchacha ? 24 : 0);
        const Bytes aad = bytes(random() % 100);
        const Bytes clear = bytes(1 + random() % 3000);
        const Sealed ours = Stream(cell, true, key, nonce, {aad}, clear);
        ASSERT_EQ(ours.result, Ok);
        EXPECT_EQ(PyCryptodomeSeal(xchacha ? "xchacha" : "siv", key, nonce, aad, clear),
                  Hex(ours.out) + " " + Hex(ours.tag))
            << CellTestName(cell) << ", " << clear.size() << " bytes, AAD " << aad.size();
    }
}

} // namespace
