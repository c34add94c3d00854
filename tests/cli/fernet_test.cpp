// encrypt and decrypt --format fernet: the published Fernet token through the commands,
// tokens exchanged both ways with Python's cryptography (an independent implementation), the age
// check, and what is refused with the reason. The published generate, verify and invalid
// files run in the conformance test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/CliRun.h"
#include "tests/support/NamedRows.h"
#include "tests/support/ShellRun.h"

namespace {

// The published key, IV, time (1985-10-26T01:20:00-07:00) and token (generate.json).
const std::string kKey = "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=";
const std::string kToken =
    "gAAAAAAdwJ6wAAECAwQFBgcICQoLDA0ODy021cpGVWKZ_eEwCGM4BLLF_5CV9dOPmrhuVUPgJobwOz7JcbmrR64jVmpU4IwqDA==";

std::string Python(const std::string& script)
{
    return ShellOutput("/usr/bin/python3 -c \"" + script + "\" 2>&1");
}

TEST(Fernet, MakesThePublishedTokenAndReadsItsTime)
{
    const CliResult sealed =
        RunArgs({"encrypt", "--format", "fernet", "--key", kKey, "--iv", "000102030405060708090a0b0c0d0e0f",
                 "--timestamp", "499162800", "--data", "hello"});
    ASSERT_EQ(sealed.code, 0) << sealed.err;
    EXPECT_EQ(sealed.out, kToken + "\n");

    // The key in hex is the same key; the time is shown beside the cleartext.
    const CliResult opened =
        RunArgs({"decrypt", "--format", "fernet", "--key",
                 "730ff4c7af3d46923e8ed451ee813c87f790b0a226bc96a92de49b5e9c05e1ee", "--json"},
                kToken + "\n");
    ASSERT_EQ(opened.code, 0) << opened.err;
    EXPECT_EQ(JsonField(opened.out, "cleartext"), "hello");
    EXPECT_NE(opened.out.find("\"timestamp\":499162800"), std::string::npos) << opened.out;
    EXPECT_EQ(JsonField(opened.out, "created"), "1985-10-26T08:20:00Z");
}

// Our token opened by Python's cryptography, and its token opened by us, now (within a maximum
// age of a minute) and with a message of several blocks.
TEST(Fernet, ExchangesTokensWithPythonCryptography)
{
    const std::string message = "Fernet across two implementations, three blocks long";
    const CliResult ours = RunArgs({"encrypt", "--format", "fernet", "--key", kKey, "--data", message});
    ASSERT_EQ(ours.code, 0) << ours.err;
    const std::string token = ours.out.substr(0, ours.out.find('\n'));
    EXPECT_EQ(Python("from cryptography.fernet import Fernet; "
                     "print(Fernet(b'" +
                     kKey + "').decrypt(b'" + token + "', ttl=60).decode())"),
              message);

    const std::string theirs = Python("from cryptography.fernet import Fernet; "
                                      "print(Fernet(b'" +
                                      kKey + "').encrypt(b'" + message + "').decode())");
    const CliResult opened =
        RunArgs({"decrypt", "--format", "fernet", "--key", kKey, "--max-age", "60", "--data", theirs});
    ASSERT_EQ(opened.code, 0) << opened.err << theirs;
    EXPECT_EQ(opened.out, message);
    EXPECT_NE(opened.err.find("note: the token was made at "), std::string::npos);
}

struct RefusalRow {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* message;
};

std::string Changed(std::string token)
{
    token[40] = token[40] == 'A' ? 'B' : 'A';
    return token;
}

const RefusalRow kRefusals[] = {
    {"Expired",
     {"decrypt", "--format", "fernet", "--key", kKey, "--max-age", "60", "--data", kToken},
     1,
     "the token was made at 1985-10-26T08:20:00Z"},
    {"ChangedToken",
     {"decrypt", "--format", "fernet", "--key", kKey, "--data", Changed(kToken)},
     1,
     "authentication failed: the token's HMAC does not match"},
    {"OtherKey",
     {"decrypt", "--format", "fernet", "--key", std::string(64, '1'), "--data", kToken},
     1,
     "authentication failed"},
    {"NotBase64Url",
     {"decrypt", "--format", "fernet", "--key", kKey, "--data", "gAAAAA+/"},
     3,
     "not URL-safe Base64"},
    {"TooShort",
     {"decrypt", "--format", "fernet", "--key", kKey, "--data", kToken.substr(0, 60)},
     3,
     "too short"},
    {"ShortKey",
     {"encrypt", "--format", "fernet", "--key", "cw_0x689RpI-jtRR7oE8h", "--data", "x"},
     3,
     "--key is not a Fernet key"},
    {"AllZeroKey",
     {"encrypt", "--format", "fernet", "--key", std::string(64, '0'), "--data", "x"},
     3,
     "--key is all zero bytes"},
    {"PassIsNoFernetKey",
     {"decrypt", "--format", "fernet", "--key", kKey, "--pass", "x", "--data", kToken},
     2,
     "--pass does not apply to --format fernet"},
    {"CipherIsFixed",
     {"encrypt", "--format", "fernet", "--cipher", "aes-256-cbc", "--key", kKey, "--data", "x"},
     2,
     "--cipher does not apply to --format fernet"},
    {"UnknownFormat",
     {"encrypt", "--format", "branca", "--key", kKey, "--data", "x"},
     2,
     "unknown --format 'branca'; known: fernet"},
};

class FernetRefusalTest : public testing::TestWithParam<RefusalRow>
{
};

TEST_P(FernetRefusalTest, SaysWhyAndGivesNothing)
{
    const RefusalRow& row = GetParam();
    const CliResult result = RunArgs(row.args);
    EXPECT_EQ(result.code, row.code);
    EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Tokens, FernetRefusalTest, testing::ValuesIn(kRefusals), RowName());

} // namespace
