// The "Salted__" file format of `openssl enc`, both ways, against Debian's own openssl command:
// what openssl made we decrypt, and what we made openssl decrypts, in Base64 (-a) and raw, with
// BytesToKey and with PBKDF2. With the same salt both write the very same file.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/support/CliRun.h"

namespace {

const char kPass[] = "correct horse battery staple";

std::string TempPath(const std::string& name)
{
    return testing::TempDir() + "varnel_enc_" + std::to_string(getpid()) + "_" + name;
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

// A test's scratch files, removed however the test ends (an assertion returns early).
struct ScratchFiles {
    std::vector<std::string> paths;
    ~ScratchFiles()
    {
        for (const std::string& path : paths)
            std::remove(path.c_str());
    }
};

bool HaveOpenssl()
{
    return std::system("openssl version >/dev/null 2>&1") == 0;
}

// Runs openssl enc with the arguments; true when it exited 0.
bool RunOpensslEnc(const std::string& args)
{
    const std::string command = "openssl enc " + args + " -pass 'pass:" + kPass + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

struct EncRow {
    const char* name;
    const char* cipher;
    std::vector<std::string> derivation; // ours
    const char* opensslDerivation;
};

void PrintTo(const EncRow& row, std::ostream* out)
{
    *out << row.name;
}

class OpensslEnc : public testing::TestWithParam<EncRow>
{
protected:
    void SetUp() override
    {
        if (!HaveOpenssl())
            GTEST_SKIP() << "the openssl command is not installed";
    }

    std::vector<std::string> Ours(const char* command, const std::vector<std::string>& more) const
    {
        const EncRow& row = GetParam();
        std::vector<std::string> args{command, "--cipher", row.cipher, "--salted", "--pass", kPass};
        args.insert(args.end(), row.derivation.begin(), row.derivation.end());
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    std::string Theirs(const std::string& more) const
    {
        return std::string("-") + GetParam().cipher + " " + GetParam().opensslDerivation + " " + more;
    }
};

// Longer than a Base64 line and not a whole number of blocks.
std::string Clear()
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i) + " of the cleartext\n";
    return text + '\x01';
}

TEST_P(OpensslEnc, BothWaysInBase64AndRaw)
{
    const std::string clear = Clear();
    const std::string clearPath = TempPath(std::string(GetParam().name) + ".txt");
    const std::string theirs = TempPath(std::string(GetParam().name) + ".theirs");
    const std::string ours = TempPath(std::string(GetParam().name) + ".ours");
    const std::string back = TempPath(std::string(GetParam().name) + ".back");
    const ScratchFiles scratch{{clearPath, theirs, ours, back}};
    WriteFileBytes(clearPath, clear);

    for (const bool base64 : {true, false}) {
        SCOPED_TRACE(base64 ? "base64" : "raw");
        const std::string form = base64 ? "base64" : "raw";
        // openssl made it, we decrypt it.
        ASSERT_TRUE(RunOpensslEnc(
            Theirs(std::string(base64 ? "-a " : "") + "-e -in " + clearPath + " -out " + theirs)));
        const CliResult opened = RunArgs(Ours("decrypt", {"--in", theirs, "--in-form", form, "--out", back}));
        ASSERT_EQ(opened.code, 0) << opened.err;
        EXPECT_TRUE(ReadFileBytes(back) == clear);

        // We made it, openssl decrypts it.
        const CliResult sealed =
            RunArgs(Ours("encrypt", {"--in", clearPath, "--out-form", form, "--out", ours}));
        ASSERT_EQ(sealed.code, 0) << sealed.err;
        std::remove(back.c_str());
        ASSERT_TRUE(
            RunOpensslEnc(Theirs(std::string(base64 ? "-a " : "") + "-d -in " + ours + " -out " + back)));
        EXPECT_TRUE(ReadFileBytes(back) == clear);
    }

    // With the same salt, the same ciphertext (openssl writes no header when the salt is given),
    // and our Base64 is openssl's, line for line.
    ASSERT_TRUE(RunOpensslEnc(Theirs("-e -S 0102030405060708 -in " + clearPath + " -out " + theirs)));
    const CliResult salted = RunArgs(Ours(
        "encrypt", {"--in", clearPath, "--salt", "0102030405060708", "--out-form", "raw", "--out", ours}));
    ASSERT_EQ(salted.code, 0) << salted.err;
    EXPECT_TRUE(ReadFileBytes(ours) ==
                std::string("Salted__\x01\x02\x03\x04\x05\x06\x07\x08") + ReadFileBytes(theirs));
    ASSERT_EQ(std::system(("openssl base64 -in " + ours + " -out " + theirs).c_str()), 0);
    const CliResult lines =
        RunArgs(Ours("encrypt", {"--in", clearPath, "--salt", "0102030405060708", "--out", ours}));
    ASSERT_EQ(lines.code, 0) << lines.err;
    EXPECT_EQ(ReadFileBytes(ours), ReadFileBytes(theirs));
}

const std::vector<std::string> kBytesToKey{};
const std::vector<std::string> kPbkdf2{"--pbkdf2"};

// openssl enc's defaults: BytesToKey with SHA-256, and PBKDF2 with SHA-256 over 10000 rounds.
const EncRow kEncRows[] = {
    {"Aes256CbcBytesToKey", "aes-256-cbc", kBytesToKey, "-md sha256"},
    {"Aes256CbcPbkdf2", "aes-256-cbc", kPbkdf2, "-pbkdf2"},
    {"Aes128CtrBytesToKey", "aes-128-ctr", kBytesToKey, "-md sha256"},
    {"Aes128CtrPbkdf2", "aes-128-ctr", {"--pbkdf2", "--iter", "1234"}, "-pbkdf2 -iter 1234"},
    {"Camellia256CbcBytesToKey", "camellia-256-cbc", kBytesToKey, "-md sha256"},
    {"Camellia256CbcPbkdf2", "camellia-256-cbc", kPbkdf2, "-pbkdf2"},
    {"DesEde3CbcBytesToKeyMd5", "des-ede3-cbc", {"--md", "md5"}, "-md md5"},
    {"DesEde3CbcPbkdf2Sha512", "des-ede3-cbc", {"--pbkdf2", "--md", "sha512"}, "-pbkdf2 -md sha512"},
    {"ChaCha20BytesToKey", "chacha20", kBytesToKey, "-md sha256"},
    {"ChaCha20Pbkdf2", "chacha20", kPbkdf2, "-pbkdf2"},
};

INSTANTIATE_TEST_SUITE_P(Cells, OpensslEnc, testing::ValuesIn(kEncRows),
                         [](const testing::TestParamInfo<EncRow>& row) {
                             return std::string(row.param.name);
                         });

// A wrong pass phrase fails as a bad final padding in CBC; a file without the header is refused.
TEST(SaltedFormat, RefusesWhatIsNotItsOwn)
{
    const std::vector<std::string> cbc{"--cipher", "aes-256-cbc", "--salted", "--pass", kPass};
    // A fixed salt: with a random one, the wrong pass phrase would give a valid padding one time
    // in about 256.
    const CliResult sealed = RunArgs({"encrypt", "--cipher", "aes-256-cbc", "--salted", "--pass", kPass,
                                      "--salt", "0001020304050607", "--data", "secret"});
    ASSERT_EQ(sealed.code, 0) << sealed.err;
    EXPECT_EQ(sealed.out.rfind("U2FsdGVkX1", 0), 0U) << sealed.out; // "Salted__" in Base64
    const CliResult wrong =
        RunArgs({"decrypt", "--cipher", "aes-256-cbc", "--salted", "--pass", "wrong", "--data", sealed.out});
    EXPECT_EQ(wrong.code, 4);
    EXPECT_EQ(wrong.out, "");
    const CliResult headless = RunArgs({"decrypt", "--cipher", "aes-256-cbc", "--salted", "--pass", kPass,
                                        "--in-form", "raw", "--data", "not the format at all"});
    EXPECT_EQ(headless.code, 3);
    EXPECT_NE(headless.err.find("does not start with \"Salted__\""), std::string::npos) << headless.err;
    const CliResult aead =
        RunArgs({"encrypt", "--cipher", "aes-256-gcm", "--salted", "--pass", kPass, "--data", "x"});
    EXPECT_EQ(aead.code, 2);
    const CliResult withKey = RunArgs(
        {"encrypt", "--cipher", "aes-256-cbc", "--salted", "--pass", kPass, "--key", "00", "--data", "x"});
    EXPECT_EQ(withKey.code, 2);
    EXPECT_NE(withKey.err.find("leave out --key"), std::string::npos) << withKey.err;
}

} // namespace
