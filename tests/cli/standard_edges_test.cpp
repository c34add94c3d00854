// The standards' edge cases through the commands: GCM nonces of any length, each AEAD cell's
// message limit, empty values where the standards give them a meaning, weak keys refused unless
// asked for, --pad-key leaving legal values alone, and derivations whose lengths and bytes are
// the cell's own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "tests/support/CliRun.h"
#include "tests/support/NamedRows.h"

namespace {

const std::string kKey16 = "000102030405060708090A0B0C0D0E0F";

std::string Bytes(size_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (size_t i = 0; i < count; ++i)
        hex += std::string{digits[(i % 256) >> 4], digits[i % 16]};
    return hex;
}

// GCM takes nonces of any length (SP 800-38D §8.2): the library takes 128 bytes at most, and a
// longer one runs as its 16-byte stand-in. AES as PyCryptodome 3.11 gives it; ARIA as GCM of
// SP 800-38D over OpenSSL's own aria-128-ecb (openssl enc) gives it (tests/differential's
// reference). The nonce is bytes 00 01 02 ...; key 000102...0F, AAD "hdr", "Test message".
struct NonceRow {
    const char* name;
    const char* cipher;
    size_t nonceLength;
    const char* sealed;
};

const NonceRow kNonceRows[] = {
    {"Aes1Byte", "aes-128-gcm", 1, "6E078DCAA08C69D90F4E3F6D\nA01870996431B19C38C2CE2EAB18BFCB\n"},
    {"Aes129Bytes", "aes-128-gcm", 129, "51F1795967E0B3C4042457E0\n014B127E334BE4C14268C48E19823BB2\n"},
    {"Aes257Bytes", "aes-128-gcm", 257, "76E10A14EFE7E3451B0BA14E\n837C5D396F6EA4072E0BB8C83BEF9BDF\n"},
    {"Aria129Bytes", "aria-128-gcm", 129, "3DBDCB40F383B1C54CFA3000\n53A4AB152206279210287E2E75F67315\n"},
};

class GcmNonceTest : public testing::TestWithParam<NonceRow>
{
};

TEST_P(GcmNonceTest, OfAnyLengthSealsAndOpens)
{
    const NonceRow& row = GetParam();
    const std::string nonce = Bytes(row.nonceLength);
    const CliResult sealed = RunArgs({"encrypt", "--cipher", row.cipher, "--key", kKey16, "--iv", nonce,
                                      "--aad", "hdr", "--data", "Test message"});
    ASSERT_EQ(sealed.code, 0) << sealed.err;
    EXPECT_EQ(sealed.out, row.sealed);
    const std::string text = row.sealed;
    const std::string cipher = text.substr(0, text.find('\n'));
    const CliResult opened =
        RunArgs({"decrypt", "--cipher", row.cipher, "--key", kKey16, "--iv", nonce, "--aad", "hdr", "--tag",
                 text.substr(cipher.size() + 1, 32), "--data", cipher});
    EXPECT_EQ(opened.code, 0) << opened.err;
    EXPECT_EQ(opened.out, "Test message");
    // --pad-key leaves a nonce the mode takes as it is.
    const CliResult padded = RunArgs({"encrypt", "--cipher", row.cipher, "--key", kKey16, "--iv", nonce,
                                      "--aad", "hdr", "--pad-key", "--data", "Test message"});
    EXPECT_EQ(padded.out, row.sealed);
}

INSTANTIATE_TEST_SUITE_P(Cells, GcmNonceTest, testing::ValuesIn(kNonceRows), RowName());

TEST(GcmNonce, LongerThanAnOptionHoldsIsRefused)
{
    const CliResult refused =
        RunArgs({"encrypt", "--cipher", "aes-128-gcm", "--key", kKey16, "--iv", Bytes(32768), "--data", "x"});
    EXPECT_EQ(refused.code, 3);
    EXPECT_EQ(refused.out, "");
}

// A file whose size is past the cell's limit is refused before anything is read or written; a
// sparse file stands in for the hundreds of GiB (tests/crypto's cipher_stream_test tries the limit
// while streaming). GCM 2^36 - 32 bytes (SP 800-38D §5.2.1.1), ChaCha20-Poly1305 and
// XChaCha20-Poly1305 2^38 - 64 (RFC 8439 §2.8).
TEST(MessageLimit, AFileBeyondItIsRefusedBeforeAnyOutput)
{
    struct Row {
        std::vector<std::string> cell;
        long long limit;
    };
    const std::string key32 = kKey16 + kKey16;
    const Row rows[] = {
        {{"--cipher", "aes-128-gcm", "--key", kKey16, "--iv", Bytes(12)}, (1LL << 36) - 32},
        {{"--cipher", "chacha20-poly1305", "--key", key32, "--iv", Bytes(12)}, (1LL << 38) - 64},
        {{"--cipher", "xchacha20-poly1305", "--key", key32, "--iv", Bytes(24)}, (1LL << 38) - 64},
    };
    const std::string path = testing::TempDir() + "varnel_limit_" + std::to_string(::getpid());
    const std::string out = path + ".out";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cell[1]);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, row.limit + 1), 0);
        ::close(fd);
        std::vector<std::string> args{"encrypt", "--in", path, "--out", out, "--out-form", "raw"};
        args.insert(args.end(), row.cell.begin(), row.cell.end());
        const CliResult refused = RunArgs(args);
        EXPECT_EQ(refused.code, 3);
        EXPECT_NE(refused.err.find("takes at most " + std::to_string(row.limit) +
                                   " bytes under one nonce; the input has " + std::to_string(row.limit + 1)),
                  std::string::npos)
            << refused.err;
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(::access(out.c_str(), F_OK), 0);
    }
    ::unlink(path.c_str());
}

// An empty value where the standard gives it a meaning: an empty AAD (for GCM the same as none),
// an empty pass phrase (with --empty-pass) and salt in hex: PBKDF2-HMAC-SHA-256 of ("", "", 1) as
// Python's hashlib gives it. Where an empty value means nothing it is refused, saying so.
TEST(EmptyValues, TakenWhereTheyMeanSomethingAndRefusedElsewhere)
{
    const std::vector<std::string> gcm{"encrypt", "--cipher", "aes-128-gcm", "--key", kKey16,
                                       "--iv",    Bytes(12),  "--data",      "x"};
    std::vector<std::string> emptyAad = gcm;
    emptyAad.insert(emptyAad.end(), {"--aad-hex", ""});
    const CliResult withEmpty = RunArgs(emptyAad);
    EXPECT_EQ(withEmpty.code, 0) << withEmpty.err;
    EXPECT_EQ(withEmpty.out, RunArgs(gcm).out);

    const CliResult derived =
        RunArgs({"derive", "--length", "16", "--method", "pbkdf2", "--digest", "sha256", "--iterations", "1",
                 "--pass-form", "hex", "--pass", "", "--empty-pass", "--salt", ""});
    EXPECT_EQ(derived.code, 0) << derived.err;
    EXPECT_EQ(derived.out, "F7CE0B653D2D72A4108CF5ABE912FFDD\n");
    const CliResult unasked =
        RunArgs({"derive", "--length", "16", "--method", "pbkdf2", "--pass-form", "hex", "--pass", ""});
    EXPECT_EQ(unasked.code, 3);
    EXPECT_NE(unasked.err.find("--pass is empty"), std::string::npos) << unasked.err;

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"encrypt", "--cipher", "aes-128-gcm", "--key", "", "--iv", Bytes(12),
                                   "--data", "x"},
          std::vector<std::string>{"encrypt", "--cipher", "aes-128-gcm", "--key", kKey16, "--iv", "",
                                   "--data", "x"},
          std::vector<std::string>{"decrypt", "--cipher", "aes-128-gcm", "--key", kKey16, "--iv", Bytes(12),
                                   "--tag", "", "--data", "00"}}) {
        const CliResult refused = RunArgs(args);
        EXPECT_EQ(refused.code, 3);
        EXPECT_NE(refused.err.find("holds no hex digits"), std::string::npos) << refused.err;
    }
}

// RFC 7292 B.2 defines PKCS#12 key generation with an empty pass phrase and salt: I is empty, and
// every block is H(D), D being the digest's 64-byte block of the id byte 1: SHA-256 of 64 bytes 01,
// as Python's hashlib gives it.
TEST(EmptyValues, Pkcs12OfAnEmptyPassPhraseAndSalt)
{
    const CliResult derived = RunArgs({"derive", "--length", "40", "--method", "pkcs12", "--digest", "sha256",
                                       "--iterations", "1", "--pass", "", "--empty-pass"});
    EXPECT_EQ(derived.code, 0) << derived.err;
    EXPECT_EQ(derived.out,
              "7C8975E1E60A5C8337F28EDF8C33C3B180360B7279644A9BC1AF3C51E6220BF57C8975E1E60A5C83\n");
}

// An all-zero key, and a Poly1305 key with a zero half, are refused as short keys are, unless
// --weak-key asks for them; then they work as the standards define them (RFC 8439 A.3's first
// Poly1305 vector: the zero key tags every message with zero; NIST's ECBGFSbox128.rsp, COUNT 0, with
// AES-128's zero key).
struct WeakRow {
    const char* name;
    std::vector<std::string> args;
    const char* message;
    const char* weakOut; // with --weak-key
};

const std::string kZero32(64, '0');

const WeakRow kWeakRows[] = {
    {"CipherKey",
     {"encrypt", "--cipher", "aes-128-ecb", "--key", std::string(32, '0'), "--no-pad", "--in-form", "hex",
      "--data", "f34481ec3cc627bacd5dc3fb08f273e6"},
     "--key is all zero bytes",
     "0336763E966D92595A567CC9CE537F5E\n"},
    {"PaddedCipherKey",
     {"encrypt", "--cipher", "aes-128-ecb", "--key", "00", "--pad-key", "--no-pad", "--in-form", "hex",
      "--data", "f34481ec3cc627bacd5dc3fb08f273e6"},
     "--key is all zero bytes",
     "0336763E966D92595A567CC9CE537F5E\n"},
    {"Decryption",
     {"decrypt", "--cipher", "aes-128-ecb", "--key", std::string(32, '0'), "--no-pad", "--out-form", "hex",
      "--data", "0336763e966d92595a567cc9ce537f5e"},
     "--key is all zero bytes",
     "F34481EC3CC627BACD5DC3FB08F273E6\n"},
    {"Poly1305ZeroKey",
     {"mac", "--digest", "Poly1305", "--key", kZero32, "--in-form", "hex", "--data", std::string(128, '0')},
     "--key is all zero bytes",
     "00000000000000000000000000000000\n"},
    {"Poly1305ZeroR",
     {"mac", "--digest", "Poly1305", "--key", std::string(32, '0') + std::string(32, '1'), "--data", "m"},
     "--key has a zero r half",
     "11111111111111111111111111111111\n"},
    {"Poly1305ClampedRIsZero",
     {"mac", "--digest", "Poly1305", "--key", "000000F0030000F0030000F0030000F0" + std::string(32, '1'),
      "--data", "m"},
     "--key has a zero r half",
     "11111111111111111111111111111111\n"},
    {"Poly1305ZeroS",
     {"mac", "--digest", "Poly1305", "--key", std::string(32, '1') + std::string(32, '0'), "--data", "m"},
     "--key has a zero s half",
     nullptr},
    {"SipHashPaddedToZero",
     {"mac", "--digest", "SipHash", "--key", "00", "--data", "m"},
     "--key is all zero bytes",
     nullptr},
    {"HmacZeroKey",
     {"mac", "--digest", "sha256", "--key", "0000", "--data", "m"},
     "--key is all zero bytes",
     nullptr},
    {"SimpleFoldsToZero",
     {"derive", "--cipher", "aes-128-cbc", "--method", "simple", "--pass-form", "hex", "--pass", "00"},
     "the derived key is all zero bytes",
     nullptr},
    {"RawOutputOfZero",
     {"derive", "--length", "2", "--method", "simple", "--pass", "abab"},
     "the derived output is all zero bytes",
     "0000\n"},
};

class WeakKeyTest : public testing::TestWithParam<WeakRow>
{
};

TEST_P(WeakKeyTest, IsRefusedUnlessAskedFor)
{
    const WeakRow& row = GetParam();
    const CliResult refused = RunArgs(row.args);
    EXPECT_EQ(refused.code, 3);
    EXPECT_NE(refused.err.find(row.message), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("; give --weak-key if that is meant"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
    std::vector<std::string> asked = row.args;
    asked.push_back("--weak-key");
    const CliResult taken = RunArgs(asked);
    EXPECT_EQ(taken.code, 0) << taken.err;
    if (row.weakOut != nullptr) {
        EXPECT_EQ(taken.out, row.weakOut);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, WeakKeyTest, testing::ValuesIn(kWeakRows), RowName());

// --pad-key pads or cuts only what the cell does not take: a CCM nonce of 7 to 13 bytes stays as it
// is (SP 800-38C's first example, 7 bytes), one of 6 is padded to the cell's 12.
TEST(PadKey, NeverChangesAValueTheCellTakes)
{
    const std::vector<std::string> ccm{"encrypt",
                                       "--cipher",
                                       "aes-128-ccm",
                                       "--key",
                                       "404142434445464748494A4B4C4D4E4F",
                                       "--tag-len",
                                       "4",
                                       "--aad-hex",
                                       "0001020304050607",
                                       "--in-form",
                                       "hex",
                                       "--data",
                                       "20212223"};
    std::vector<std::string> seven = ccm;
    seven.insert(seven.end(), {"--iv", "10111213141516", "--pad-key"});
    EXPECT_EQ(RunArgs(seven).out, "7162015B\n4DAC255D\n");
    std::vector<std::string> six = ccm;
    six.insert(six.end(), {"--iv", "101112131415", "--pad-key"});
    std::vector<std::string> twelve = ccm;
    twelve.insert(twelve.end(), {"--iv", "101112131415000000000000"});
    const CliResult padded = RunArgs(six);
    EXPECT_EQ(padded.code, 0) << padded.err;
    EXPECT_EQ(padded.out, RunArgs(twelve).out);
}

// The issue's own command: XChaCha20-Poly1305's 24-byte nonce once landed over the key's first 8
// bytes. The key is PBKDF2-HMAC-SHA-256 ("x", no salt, 1) as Python's hashlib gives it; the nonce
// is random and shares no 8 bytes with it. BytesToKey gives it by its chain (Python's hashlib).
TEST(DeriveCommand, XChaChaNonceIsItsOwn)
{
    const CliResult pbkdf2 = RunArgs({"derive", "--cipher", "xchacha20-poly1305", "--method", "pbkdf2",
                                      "--digest", "sha256", "--iterations", "1", "--pass", "x"});
    ASSERT_EQ(pbkdf2.code, 0) << pbkdf2.err;
    const std::string key = pbkdf2.out.substr(4, 64);
    EXPECT_EQ(key, "DAA2572C3EA2FA11AA12BCE436E05E01B1DACA092FE58A4B04933EF160D7DB64");
    const std::string iv = pbkdf2.out.substr(pbkdf2.out.find("iv ") + 3, 48);
    EXPECT_EQ(pbkdf2.out.size(), 4 + 64 + 1 + 3 + 48 + 1U);
    for (size_t at = 0; at + 16 <= iv.size(); at += 2) {
        EXPECT_EQ(key.find(iv.substr(at, 16)), std::string::npos) << iv;
    }

    const CliResult chain = RunArgs({"derive", "--cipher", "xchacha20-poly1305", "--method", "bytestokey",
                                     "--digest", "sha256", "--iterations", "1", "--pass", "x"});
    EXPECT_EQ(chain.code, 0) << chain.err;
    EXPECT_EQ(chain.out, "key 2D711642B726B04401627CA9FBAC32F5C8530FB1903CC4DB02258717921A4881\n"
                         "iv 0742D6DB19CFED9D218152083A6D5C4A8A7FD31D8E8DD367\n");
}

} // namespace
