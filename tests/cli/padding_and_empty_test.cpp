// --no-pad for ECB and CBC against NIST SP 800-38A, and the empty message where the algorithm
// defines a result: digests and MACs against their published values, the padding block alone.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/CliRun.h"
#include "cli/io/PieceBuffer.h"

namespace {

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// NIST SP 800-38A F.1.1 (ECB-AES128.Encrypt) and F.2.1 (CBC-AES128.Encrypt), two blocks each.
const std::string kKey = "2B7E151628AED2A6ABF7158809CF4F3C";
const std::string kIv = "000102030405060708090A0B0C0D0E0F";
const std::string kClear = "6BC1BEE22E409F96E93D7E117393172AAE2D8A571E03AC9C9EB76FAC45AF8E51";

struct NoPadRow {
    const char* name;
    std::vector<std::string> cell;
    std::string cipher;
};

void PrintTo(const NoPadRow& row, std::ostream* out)
{
    *out << row.name;
}

class NoPad : public testing::TestWithParam<NoPadRow>
{
};

TEST_P(NoPad, WholeBlocksGoThroughUnpaddedAndAnythingElseIsRefused)
{
    const NoPadRow& row = GetParam();
    const std::vector<std::string> encrypt = With({"encrypt", "--no-pad", "--in-form", "hex"}, row.cell);
    const CliResult sealed = RunArgs(With(encrypt, {"--data", kClear}));
    ASSERT_EQ(sealed.code, 0) << sealed.err;
    EXPECT_EQ(sealed.out, row.cipher + "\n");
    const std::vector<std::string> decrypt = With({"decrypt", "--no-pad", "--out-form", "hex"}, row.cell);
    const CliResult opened = RunArgs(With(decrypt, {"--data", row.cipher}));
    ASSERT_EQ(opened.code, 0) << opened.err;
    EXPECT_EQ(opened.out, kClear + "\n");

    const CliResult shortInput = RunArgs(With(encrypt, {"--data", kClear.substr(0, 62)}));
    EXPECT_EQ(shortInput.code, 3);
    EXPECT_NE(
        shortInput.err.find("without padding (--no-pad) encrypts whole 16-byte blocks only; the input has "
                            "31 bytes"),
        std::string::npos)
        << shortInput.err;
    EXPECT_EQ(shortInput.out, "");
    const CliResult shortCipher = RunArgs(With(decrypt, {"--data", row.cipher.substr(0, 62)}));
    EXPECT_EQ(shortCipher.code, 3);
    EXPECT_NE(shortCipher.err.find("comes in whole 16-byte blocks; the input has 31 bytes"),
              std::string::npos)
        << shortCipher.err;
    // Past the first piece too, where the pieces before went through already: no file is left.
    const std::string path = testing::TempDir() + "varnel_nopad_" + std::to_string(getpid()) + "_" + row.name;
    const CliResult longInput =
        RunArgs(With({"encrypt", "--no-pad", "--out", path}, row.cell), std::string(kFirstPiece + 1, 'a'));
    EXPECT_EQ(longInput.code, 3);
    struct stat info {
    };
    EXPECT_NE(::stat(path.c_str(), &info), 0);
}

// Input that is not whole blocks gives no output at any size: a file's size is known and refused
// before anything is written; standard input's cipher output is held back, as a padded decryption's
// cleartext is, until the end shows the input complete. Once 2,049 bytes came out before the
// refusal.
TEST_P(NoPad, NoOutputFromARefusedRunAtAnySize)
{
    const NoPadRow& row = GetParam();
    const std::string path = testing::TempDir() + "varnel_nopad_in_" + std::to_string(getpid());
    for (const size_t size :
         {size_t{2049}, size_t{4097}, kFirstPiece + 1, size_t{65537}, size_t{1 << 20} + 1}) {
        SCOPED_TRACE(size);
        const std::string clear(size, 'a');
        const CliResult piped = RunArgs(With({"encrypt", "--no-pad"}, row.cell), clear);
        EXPECT_EQ(piped.code, 3);
        EXPECT_EQ(piped.out, "");
        const CliResult hex = RunArgs(With({"decrypt", "--no-pad", "--in-form", "raw"}, row.cell), clear);
        EXPECT_EQ(hex.code, 3);
        EXPECT_EQ(hex.out, "");
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(clear.data(), 1, clear.size(), file);
        std::fclose(file);
        const CliResult known = RunArgs(With({"encrypt", "--no-pad", "--in", path}, row.cell));
        EXPECT_EQ(known.code, 3);
        EXPECT_EQ(known.out, "");
        EXPECT_NE(known.err.find("the input has " + std::to_string(size) + " bytes"), std::string::npos)
            << known.err;
    }
    std::remove(path.c_str());
}

const NoPadRow kNoPadRows[] = {
    {"Ecb",
     {"--cipher", "aes-128-ecb", "--key", kKey},
     "3AD77BB40D7A3660A89ECAF32466EF97F5D3D58503B9699DE785895A96FDBAAF"},
    {"Cbc",
     {"--cipher", "aes-128-cbc", "--key", kKey, "--iv", kIv},
     "7649ABAC8119B246CEE98E9B12E9197D5086CB9B507219EE95DB113A917678B2"},
};

INSTANTIATE_TEST_SUITE_P(Sp800_38A, NoPad, testing::ValuesIn(kNoPadRows),
                         [](const testing::TestParamInfo<NoPadRow>& row) {
                             return std::string(row.param.name);
                         });

TEST(NoPad, OnlyEcbAndCbcPad)
{
    const CliResult result = RunArgs(
        {"encrypt", "--no-pad", "--cipher", "aes-128-ctr", "--key", kKey, "--iv", kIv, "--data", "x"});
    EXPECT_EQ(result.code, 2);
    EXPECT_NE(result.err.find("--no-pad applies to ECB and CBC"), std::string::npos) << result.err;
}

struct EmptyRow {
    const char* name;
    std::vector<std::string> args;
    const char* value;
};

void PrintTo(const EmptyRow& row, std::ostream* out)
{
    *out << row.name;
}

class EmptyMessage : public testing::TestWithParam<EmptyRow>
{
};

// The empty message from standard input and as --data "", computed and verified.
TEST_P(EmptyMessage, HasItsPublishedValue)
{
    const EmptyRow& row = GetParam();
    const CliResult fromStdin = RunArgs(With({"mac"}, row.args), "");
    EXPECT_EQ(fromStdin.code, 0) << fromStdin.err;
    EXPECT_EQ(fromStdin.out, std::string(row.value) + "\n");
    const CliResult given = RunArgs(With({"mac", "--data", ""}, row.args));
    EXPECT_EQ(given.out, fromStdin.out);
    const CliResult verified = RunArgs(With({"verify", "--data", "", "--expected", row.value}, row.args));
    EXPECT_EQ(verified.code, 0) << verified.out << verified.err;
}

const std::string kSipKey = "000102030405060708090A0B0C0D0E0F";

// FIPS 180-2 / RFC 1321 / FIPS 202 digests of the empty message; HMAC-SHA-256 with an empty key
// (a one zero byte key is the same key once HMAC pads it to the block, RFC 2104 §2; an all-zero
// key is taken with --weak-key only); SipHash-2-4
// with 128-bit output, the authors' reference vectors.h (vectors_sip128[0]).
const EmptyRow kEmptyRows[] = {
    {"Sha1", {"--digest", "SHA-1"}, "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
    {"Sha256", {"--digest", "SHA-256"}, "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
    {"Sha3_256",
     {"--digest", "SHA3-256"},
     "A7FFC6F8BF1ED76651C14756A061D662F580FF4DE43B49FA82D80A4B80F8434A"},
    {"Md5", {"--digest", "MD5"}, "D41D8CD98F00B204E9800998ECF8427E"},
    {"HmacSha256",
     {"--digest", "SHA-256", "--key", "00", "--weak-key"},
     "B613679A0814D9EC772F95D778C35FC5FF1697C493715653C6C712144292C5AD"},
    {"SipHash", {"--digest", "SipHash", "--key", kSipKey}, "A3817F04BA25A8E66DF67214C7550293"},
};

INSTANTIATE_TEST_SUITE_P(Published, EmptyMessage, testing::ValuesIn(kEmptyRows),
                         [](const testing::TestParamInfo<EmptyRow>& row) {
                             return std::string(row.param.name);
                         });

// An empty cleartext encrypts to one padding block in ECB and CBC (sixteen bytes of 0x10), and to
// nothing in a stream mode; both decrypt back to nothing.
TEST(EmptyCleartext, IsEncryptedAndDecryptedBack)
{
    const std::vector<std::string> cbc{"--cipher", "aes-128-cbc", "--key", kKey, "--iv", kIv};
    const CliResult sealed = RunArgs(With({"encrypt"}, cbc), "");
    ASSERT_EQ(sealed.code, 0) << sealed.err;
    ASSERT_EQ(sealed.out.size(), 33U);
    const std::string block = sealed.out.substr(0, 32);
    EXPECT_EQ(RunArgs(With({"decrypt", "--no-pad", "--out-form", "hex", "--data", block}, cbc)).out,
              "10101010101010101010101010101010\n");
    const CliResult opened = RunArgs(With({"decrypt", "--data", block}, cbc));
    EXPECT_EQ(opened.code, 0) << opened.err;
    EXPECT_EQ(opened.out, "");

    const std::vector<std::string> ctr{"--cipher", "aes-128-ctr", "--key", kKey, "--iv", kIv};
    const CliResult stream = RunArgs(With({"encrypt", "--data", ""}, ctr));
    EXPECT_EQ(stream.code, 0) << stream.err;
    EXPECT_EQ(stream.out, "\n");
    EXPECT_EQ(RunArgs(With({"decrypt", "--data", ""}, ctr)).code, 0);
}

} // namespace
