// derive --length: raw output of the key derivations against their published vectors, the pass
// phrase and salt taken as raw bytes from any of the text forms.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/CliRun.h"

namespace {

struct LengthRow {
    const char* name;
    std::vector<std::string> args;
    const char* expected;
};

void PrintTo(const LengthRow& row, std::ostream* out)
{
    *out << row.name;
}

class DeriveLength : public testing::TestWithParam<LengthRow>
{
};

TEST_P(DeriveLength, GivesThePublishedBytes)
{
    const LengthRow& row = GetParam();
    std::vector<std::string> args{"derive"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const CliResult result = RunArgs(args);
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, std::string(row.expected) + "\n");
}

const char kPbkdf2Nul[] = "56FA6AA75548099DCC37D7F03425E0C3";

// PBKDF2-HMAC-SHA1: RFC 6070 §2 (the last vector has zero bytes in pass phrase and salt).
// scrypt: RFC 7914 §12, the third vector, and the fourth, which needs 1 GiB and so --max-mem. PKCS#12 key
// generation with SHA-1 (RFC 7292 B.2): the Bouncy Castle vectors, also in OpenSSL's evpkdf_pkcs12.txt, their
// passwords BMP-encoded.
const LengthRow kLengthRows[] = {
    {"Pbkdf2Rfc6070Long",
     {"--length", "25", "--method", "pbkdf2", "--digest", "sha1", "--iterations", "4096", "--pass",
      "passwordPASSWORDpassword", "--salt-form", "text", "--salt", "saltSALTsaltSALTsaltSALTsaltSALTsalt"},
     "3D2EEC4FE41C849B80C8D83662C0E44A8B291A964CF2F07038"},
    {"Pbkdf2Rfc6070NulHex",
     {"--length", "16", "--method", "pbkdf2", "--digest", "sha1", "--iterations", "4096", "--pass-form",
      "hex", "--pass", "7061737300776F7264", "--salt", "7361006C74"},
     kPbkdf2Nul},
    {"Pbkdf2Rfc6070NulBase64",
     {"--length", "16", "--method", "pbkdf2", "--digest", "sha1", "--iterations", "4096", "--pass-form",
      "base64", "--pass", "cGFzcwB3b3Jk", "--salt-form", "base64", "--salt", "c2EAbHQ="},
     kPbkdf2Nul},
    {"ScryptRfc7914",
     {"--length", "64", "--method", "scrypt", "--n", "10", "--r", "8", "--p", "16", "--pass", "password",
      "--salt-form", "text", "--salt", "NaCl"},
     "FDBABE1C9D3472007856E7190D01E9FE7C6AD7CBC8237830E77376634B373162"
     "2EAF30D92E22A3886FF109279D9830DAC727AFB94A83EE6D8360CBDFA2CC0640"},
    {"ScryptRfc7914Fourth",
     {"--length", "64", "--method", "scrypt", "--n", "20", "--r", "8", "--p", "1", "--max-mem", "1025",
      "--pass", "pleaseletmein", "--salt-form", "text", "--salt", "SodiumChloride"},
     "2101CB9B6A511AAEADDBBE09CF70F881EC568D574A2FFD4DABE5EE9820ADAA47"
     "8E56FD8F4BA5D09FFA1C6D927C40F4C337304049E8A952FBCBF45C6FA77A41A4"},
    {"Pkcs12QueegIv",
     {"--length", "8", "--method", "pkcs12", "--digest", "sha1", "--iterations", "1000", "--id", "2",
      "--pass-form", "hex", "--pass", "007100750065006500670000", "--salt", "1682C0FC5B3F7EC5"},
     "9D461D1B00355C50"},
    {"Pkcs12SmegMac",
     {"--length", "20", "--method", "pkcs12", "--digest", "sha1", "--iterations", "1", "--id", "3",
      "--pass-form", "hex", "--pass", "0073006D006500670000", "--salt", "3D83C0E4546AC140"},
     "8D967D88F6CAA9D714800AB3D48051D63F73A312"},
};

INSTANTIATE_TEST_SUITE_P(Published, DeriveLength, testing::ValuesIn(kLengthRows),
                         [](const testing::TestParamInfo<LengthRow>& row) {
                             return std::string(row.param.name);
                         });

TEST(DeriveLength, TakesOneTo65536BytesWithoutACell)
{
    const std::vector<std::string> pbkdf2{"derive", "--method", "pbkdf2", "--iterations", "1", "--pass", "p"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = pbkdf2;
        args.insert(args.end(), more.begin(), more.end());
        return RunArgs(args);
    };
    const CliResult most = with({"--length", "65536"});
    EXPECT_EQ(most.code, 0) << most.err;
    EXPECT_EQ(most.out.size(), 2U * 65536 + 1);
    // The first bytes of a longer output are the shorter output.
    EXPECT_EQ(with({"--length", "3"}).out, most.out.substr(0, 6) + "\n");
    // The same bytes in Base64: 1C 8C FE is "HIz+".
    ASSERT_EQ(most.out.substr(0, 6), "1C8CFE");
    EXPECT_EQ(with({"--length", "3", "--out-form", "base64"}).out, "HIz+\n");

    for (const char* length : {"0", "65537"}) {
        const CliResult refused = with({"--length", length});
        EXPECT_EQ(refused.code, 2);
        EXPECT_NE(refused.err.find("--length takes 1 to 65536 bytes"), std::string::npos) << refused.err;
    }
    const CliResult withCell = with({"--length", "16", "--cipher", "aes-128-ecb"});
    EXPECT_EQ(withCell.code, 2);
    EXPECT_NE(withCell.err.find("leave out --cipher"), std::string::npos) << withCell.err;
}

} // namespace
