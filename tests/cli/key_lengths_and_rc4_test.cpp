// Keys of every length Blowfish, CAST5 and RC4 allow, and RC4's --drop, through the commands:
// published rows in and out, and what is refused with the reason.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/CliRun.h"
#include "tests/support/NamedRows.h"

namespace {

// Drives the encrypt and decrypt commands through RunArgs and compares exit code, standard output
// and error text with tables of rows. A Row feeds PublishedRowTest, which encrypts the cleartext
// and, as a separate check, decrypts the published ciphertext. A RefusalRow feeds RefusalTest,
// which expects a failing exit code, a given piece of text in the error output and nothing on
// standard output. Adding a case means adding a table row, since the test bodies hold no cipher
// names.
struct Row {
    const char* name;
    std::vector<std::string> cell; // --cipher NAME and what else the cell needs
    const char* key;
    const char* clear;
    const char* cipher;
};

// Schneier's variable-key Blowfish rows (python3-cryptography-vectors' bf-ecb.txt, COUNT 38),
// RFC 2144 appendix B.1 (CAST5, 40 and 80 bits), RFC 6229 (RC4, the 40-bit key at offsets 0,
// 768 and 3072 and the 128-bit key at 1536).
const Row kRows[] = {
    {"Blowfish40Bits",
     {"--cipher", "bf-ecb", "--no-pad"},
     "F0E1D2C3B4",
     "FEDCBA9876543210",
     "B39E44481BDB1E6E"},
    {"Cast5_40Bits",
     {"--cipher", "cast5-ecb", "--no-pad"},
     "0123456712",
     "0123456789ABCDEF",
     "7AC816D16E9B302E"},
    {"Cast5_80Bits",
     {"--cipher", "cast5-ecb", "--no-pad"},
     "01234567123456782345",
     "0123456789ABCDEF",
     "EB6A711A2C02271B"},
    {"Rc4",
     {"--cipher", "rc4"},
     "0102030405",
     "00000000000000000000000000000000",
     "B2396305F03DC027CCC3524A0A1118A8"},
    {"Rc4Drop768",
     {"--cipher", "RC4", "--drop", "768"},
     "0102030405",
     "00000000000000000000000000000000",
     "EB62638D4F0BA1FE9FCA20E05BF8FF2B"},
    {"Rc4Drop3072",
     {"--cipher", "rc4", "--drop", "3072"},
     "0102030405",
     "00000000000000000000000000000000",
     "EC0E11C479DC329DC8DA7968FE965681"},
    {"Rc4_128BitsDrop1536",
     {"--cipher", "rc4", "--drop=1536"},
     "0102030405060708090a0b0c0d0e0f10",
     "00000000000000000000000000000000",
     "FFA0B514647EC04F6306B892AE661181"},
};

class PublishedRowTest : public testing::TestWithParam<Row>
{
};

TEST_P(PublishedRowTest, EncryptsItAndDecryptsIt)
{
    const Row& row = GetParam();
    // Builds the command line for both directions from the same row, so key, cipher and options
    // such as --drop cannot differ between encrypting and decrypting.
    const auto run = [&](const char* command, const char* data, const char* form) {
        std::vector<std::string> args{command, "--key", row.key, "--in-form", "hex", "--data", data};
        args.insert(args.end(), row.cell.begin(), row.cell.end());
        // Only decrypt is given --out-form; the encrypt call passes an empty form that is never
        // read.
        if (std::string(command) == "decrypt")
            args.insert(args.end(), {"--out-form", form});
        return RunArgs(args);
    };
    const CliResult sealed = run("encrypt", row.clear, "");
    ASSERT_EQ(sealed.code, 0) << sealed.err;
    // The comparison is exact, so the table must hold upper-case hex without spaces:
    // Blowfish40Bits expects B39E44481BDB1E6E and a newline.
    EXPECT_EQ(sealed.out, std::string(row.cipher) + "\n");
    // Decrypts the table's ciphertext rather than sealed.out, so a mistake that cancels itself out
    // in a round trip would still show.
    const CliResult opened = run("decrypt", row.cipher, "hex");
    ASSERT_EQ(opened.code, 0) << opened.err;
    EXPECT_EQ(opened.out, std::string(row.clear) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cells, PublishedRowTest, testing::ValuesIn(kRows), RowName());

// The args here are the whole command line, starting with the command, and message is a fragment
// of the expected error, not the full text.
struct RefusalRow {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* message;
};

// The key rows sit just outside the limits: 01234567 is 4 bytes where CAST5 starts at 5, and 114
// hex digits are 57 bytes where Blowfish ends at 56. In this table code 3 goes with a key of the
// wrong length and code 2 with an option that does not fit.
const RefusalRow kRefusals[] = {
    {"Cast5KeyTooShort",
     {"encrypt", "--cipher", "cast5-cbc", "--key", "01234567", "--iv", "0001020304050607", "--data", "x"},
     3,
     "--key has 4 bytes; Cast5 CBC takes a key of 5 to 16 bytes (16 as the window uses)"},
    {"BlowfishKeyTooLong",
     {"encrypt", "--cipher", "bf-ecb", "--key", std::string(114, 'a'), "--data", "x"},
     3,
     "--key has 57 bytes; Blowfish ECB takes a key of 4 to 56 bytes (16 as the window uses)"},
    {"Rc4TakesNoIv",
     {"encrypt", "--cipher", "rc4", "--key", "0102030405", "--iv", "00", "--data", "x"},
     2,
     "RC4 - takes no IV; leave out --iv"},
    {"DropIsRc4s",
     {"decrypt", "--cipher", "chacha20", "--key", std::string(64, 'a'), "--iv", std::string(32, '0'),
      "--drop", "16", "--data", "00"},
     2,
     "--drop applies to RC4 alone, not to ChaCha20 -"},
    {"DropIsACount",
     {"encrypt", "--cipher", "rc4", "--key", "0102030405", "--drop", "-1", "--data", "x"},
     2,
     "--drop takes a whole number, not '-1'"},
};

class RefusalTest : public testing::TestWithParam<RefusalRow>
{
};

TEST_P(RefusalTest, SaysWhy)
{
    const RefusalRow& row = GetParam();
    const CliResult result = RunArgs(row.args);
    EXPECT_EQ(result.code, row.code);
    EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
    // A refused command must leave standard output empty, so a script cannot take a partial result
    // for a real one.
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Options, RefusalTest, testing::ValuesIn(kRefusals), RowName());

} // namespace
