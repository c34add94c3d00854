// Every tag and nonce length the AEAD standards allow, through the command line, checked against
// the published vectors of Debian's python3-cryptography-vectors: NIST CAVP GCM (SP 800-38D) and
// CCM (SP 800-38C) response files, and the OCB vectors of RFC 7253 with its longer-nonce forms.
// Rows whose cleartext is empty are AEAD over the AAD alone (or over nothing at all).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/CliRun.h"
#include "vectors/VectorFile.h"
#include "tests/support/Hex.h"

namespace {

using vectors::Bytes;
using vectors::VectorRecord;

// Checks AEAD tag and nonce lengths by running encrypt and decrypt through the command line. For a
// LengthRow, Find reads the named vector file and returns the first matching record as a Vector,
// Args and With turn that into command lines, and the test compares the results with the published
// bytes, then tries a forged and a shortened tag. OCB's other tag lengths are tested as round
// trips without a file, and RefusedRow cases cover lengths and modes that must be turned down.
struct LengthRow {
    const char* name;
    const char* file; // under the vectors folder
    const char* cipher;
    std::map<std::string, std::string> select; // fields the record must hold with these values
    // Counted in bytes, while the GCM selection gives the tag in bits, so 15 here goes with TAGLEN
    // 120. It is also passed as --tag-len and tells Find where to split a ciphertext that has the
    // tag attached.
    int tagLength;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// LengthRow. Without it, a failure would print the row's raw bytes instead of its name.
void PrintTo(const LengthRow& row, std::ostream* out)
{
    *out << row.name;
}

// Holds decoded bytes, not hex text. Once Find has filled it, cipher no longer contains the tag,
// whichever way the file stored it.
struct Vector {
    Bytes key, nonce, aad, clear, cipher, tag;
};

// The first record of the file that holds the row's selection.
std::optional<Vector> Find(const LengthRow& row)
{
    // Stays empty when no record matches, which the test reports as a failure naming the file.
    std::optional<Vector> found;
    const std::filesystem::path path = std::filesystem::path(VARNEL_VECTORS_DIR) / row.file;
    vectors::ReadVectorFile(path, row.file, "COUNT", [&](const VectorRecord& record) {
        // The callback returns nothing and so cannot stop the reading; after the first match the
        // remaining records are passed over here.
        if (found)
            return;
        // Values are compared as text, so "96" must be spelled as in the file. Has is asked before
        // Text, which makes a missing field a mismatch. An empty selection would accept the first
        // record.
        for (const auto& [name, value] : row.select)
            if (!record.Has(name.c_str()) || record.Text({name.c_str()}) != value)
                return;
        Vector v;
        v.key = record.Hex({"KEY"});
        // The lists give the names that the different files use for the same field.
        v.nonce = record.Hex({"IV", "NONCE"});
        v.aad = record.HexOrEmpty({"AAD", "ADATA"});
        // The CCM files write an empty payload as "00" with Plen = 0.
        if (!(record.Has("PLEN") && record.Number({"PLEN"}) == 0))
            v.clear = record.HexOrEmpty({"PT", "PAYLOAD", "PLAINTEXT"});
        // At this point the bytes may still end with the tag; the branch below separates them.
        v.cipher = record.HexOrEmpty({"CT", "CIPHERTEXT"});
        if (record.Has("TAG")) {
            v.tag = record.Hex({"TAG"});
        } else {
            // CCM and OCB files give the tag after the ciphertext.
            const auto split = v.cipher.end() - row.tagLength;
            // The tag has to be copied before the erase, which removes those bytes and invalidates
            // split. With 32 bytes and a tagLength of 16, the last 16 become the tag and the first
            // 16 remain as ciphertext.
            v.tag.assign(split, v.cipher.end());
            v.cipher.erase(split, v.cipher.end());
        }
        found = v;
    });
    return found;
}

// Gives the options that encrypt and decrypt share; the callers add data, tag and output form with
// With.
std::vector<std::string> Args(const char* command, const LengthRow& row, const Vector& v)
{
    std::vector<std::string> args{command,        "--cipher",   row.cipher,
                                  "--key",        ToHex(v.key), "--iv",
                                  ToHex(v.nonce), "--tag-len",  std::to_string(row.tagLength)};
    // Without AAD the option is left out altogether, so rows such as GcmNothing run the command
    // with no --aad-hex.
    if (!v.aad.empty())
        args.insert(args.end(), {"--aad-hex", ToHex(v.aad)});
    return args;
}

// Takes args by value and returns the extended copy, so the caller's list is unchanged and can
// serve as the base of several commands.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

class TagAndNonceLengths : public testing::TestWithParam<LengthRow>
{
};

// Encryption gives the published ciphertext and tag; decryption takes the tag at that length only.
TEST_P(TagAndNonceLengths, MatchThePublishedVector)
{
    const LengthRow& row = GetParam();
    // Tested before Find opens the file, so a machine without the vectors reports a skip and not a
    // failure. GTEST_SKIP returns from the test at once.
    if (!std::filesystem::exists(std::filesystem::path(VARNEL_VECTORS_DIR) / row.file))
        GTEST_SKIP() << "python3-cryptography-vectors is not installed";
    const std::optional<Vector> v = Find(row);
    ASSERT_TRUE(v) << row.file;
    // Guards the table itself: a row whose selection and tagLength disagree, say TAGLEN 120 with
    // 16, stops here instead of failing later as a wrong ciphertext.
    ASSERT_EQ(v->tag.size(), static_cast<size_t>(row.tagLength));

    const CliResult sealed =
        RunArgs(With(Args("encrypt", row, *v), {"--in-form", "hex", "--data", ToHex(v->clear)}));
    ASSERT_EQ(sealed.code, 0) << sealed.err;
    // Encrypt prints the ciphertext on one line and the tag on the next. For an empty cleartext
    // the first line is empty but still there.
    EXPECT_EQ(sealed.out, ToHex(v->cipher) + "\n" + ToHex(v->tag) + "\n");

    // Lacks --tag on purpose: the right, the forged and the shortened tag are each added to this
    // same list.
    const std::vector<std::string> open =
        With(Args("decrypt", row, *v), {"--data", ToHex(v->cipher), "--out-form", "hex"});
    const CliResult opened = RunArgs(With(open, {"--tag", ToHex(v->tag)}));
    ASSERT_EQ(opened.code, 0) << opened.err;
    EXPECT_EQ(opened.out, ToHex(v->clear) + "\n");

    Bytes forged = v->tag;
    // Flips the lowest bit of the last byte and keeps the length, so the refusal comes from
    // authentication (code 1) and not from the length check (code 3).
    forged.back() ^= 1;
    EXPECT_EQ(RunArgs(With(open, {"--tag", ToHex(forged)})).code, 1);
    // A tag cut to fewer bytes than --tag-len says is refused, never checked as far as it goes.
    if (row.tagLength > 1) {
        const Bytes cut(v->tag.begin(), v->tag.end() - 1);
        const CliResult refused = RunArgs(With(open, {"--tag", ToHex(cut)}));
        EXPECT_EQ(refused.code, 3);
        EXPECT_NE(refused.err.find("--tag-len"), std::string::npos) << refused.err;
    }
}

const char kGcm[] = "ciphers/AES/GCM/gcmEncryptExtIV128.rsp";
const char kCcmNonces[] = "ciphers/AES/CCM/VNT128.rsp";
const char kCcmTags[] = "ciphers/AES/CCM/VTT128.rsp";

// Lengths are in bits and kept as text to match the file: "96" is a 12-byte nonce, "8" a 1-byte
// one and "1024" one of 128 bytes.
std::map<std::string, std::string> Gcm(const char* ivBits, const char* clearBits, const char* aadBits,
                                       const char* tagBits)
{
    return {{"IVLEN", ivBits}, {"PTLEN", clearBits}, {"AADLEN", aadBits}, {"TAGLEN", tagBits}};
}

// A CCM row selects by a single field and takes the first record that has it. NLEN, TLEN and PLEN
// count bytes here, unlike the GCM fields.
const LengthRow kLengthRows[] = {
    {"GcmTag16", kGcm, "aes-128-gcm", Gcm("96", "128", "128", "128"), 16},
    {"GcmTag15", kGcm, "aes-128-gcm", Gcm("96", "128", "128", "120"), 15},
    {"GcmTag14", kGcm, "aes-128-gcm", Gcm("96", "128", "128", "112"), 14},
    {"GcmTag13", kGcm, "aes-128-gcm", Gcm("96", "128", "128", "104"), 13},
    {"GcmTag12", kGcm, "aes-128-gcm", Gcm("96", "128", "128", "96"), 12},
    {"GcmTag8", kGcm, "aes-128-gcm", Gcm("96", "128", "128", "64"), 8},
    {"GcmTag4", kGcm, "aes-128-gcm", Gcm("96", "128", "128", "32"), 4},
    {"GcmNonce1", kGcm, "aes-128-gcm", Gcm("8", "128", "128", "128"), 16},
    {"GcmNonce128", kGcm, "aes-128-gcm", Gcm("1024", "128", "128", "128"), 16},
    {"GcmAadOnly", kGcm, "aes-128-gcm", Gcm("96", "0", "128", "128"), 16},
    {"GcmNothing", kGcm, "aes-128-gcm", Gcm("96", "0", "0", "128"), 16},
    {"CcmNonce7", kCcmNonces, "aes-128-ccm", {{"NLEN", "7"}}, 16},
    {"CcmNonce8", kCcmNonces, "aes-128-ccm", {{"NLEN", "8"}}, 16},
    {"CcmNonce9", kCcmNonces, "aes-128-ccm", {{"NLEN", "9"}}, 16},
    {"CcmNonce10", kCcmNonces, "aes-128-ccm", {{"NLEN", "10"}}, 16},
    {"CcmNonce11", kCcmNonces, "aes-128-ccm", {{"NLEN", "11"}}, 16},
    {"CcmNonce12", kCcmNonces, "aes-128-ccm", {{"NLEN", "12"}}, 16},
    {"CcmNonce13", kCcmNonces, "aes-128-ccm", {{"NLEN", "13"}}, 16},
    {"CcmTag4", kCcmTags, "aes-128-ccm", {{"TLEN", "4"}}, 4},
    {"CcmTag6", kCcmTags, "aes-128-ccm", {{"TLEN", "6"}}, 6},
    {"CcmTag8", kCcmTags, "aes-128-ccm", {{"TLEN", "8"}}, 8},
    {"CcmTag10", kCcmTags, "aes-128-ccm", {{"TLEN", "10"}}, 10},
    {"CcmTag12", kCcmTags, "aes-128-ccm", {{"TLEN", "12"}}, 12},
    {"CcmTag14", kCcmTags, "aes-128-ccm", {{"TLEN", "14"}}, 14},
    {"CcmTag16", kCcmTags, "aes-128-ccm", {{"TLEN", "16"}}, 16},
    {"CcmAadOnly", "ciphers/AES/CCM/VPT128.rsp", "aes-128-ccm", {{"PLEN", "0"}}, 16},
    {"OcbNonce12", "ciphers/AES/OCB3/rfc7253.txt", "aes-128-ocb", {{"COUNT", "1"}}, 16},
    {"OcbAadOnly", "ciphers/AES/OCB3/rfc7253.txt", "aes-128-ocb", {{"COUNT", "2"}}, 16},
    {"OcbNonce13", "ciphers/AES/OCB3/test-vector-1-nonce104.txt", "aes-128-ocb", {{"COUNT", "1"}}, 16},
    {"OcbNonce14", "ciphers/AES/OCB3/test-vector-1-nonce112.txt", "aes-128-ocb", {{"COUNT", "1"}}, 16},
    {"OcbNonce15", "ciphers/AES/OCB3/test-vector-1-nonce120.txt", "aes-128-ocb", {{"COUNT", "1"}}, 16},
};

// GoogleTest needs these names to be unique and made of letters, digits or underscores, so a row's
// name must keep to that.
INSTANTIATE_TEST_SUITE_P(Published, TagAndNonceLengths, testing::ValuesIn(kLengthRows),
                         [](const testing::TestParamInfo<LengthRow>& row) {
                             return std::string(row.param.name);
                         });

// OCB allows any tag of 1 to 16 bytes (RFC 7253 §4.2); the published vectors use 16 only, so the
// other lengths are checked as round trips of their length.
TEST(TagLengths, OcbTakesOneToSixteenBytes)
{
    const std::vector<std::string> cell{"--cipher", "aes-128-ocb",
                                        "--key",    "000102030405060708090A0B0C0D0E0F",
                                        "--iv",     "BBAA99887766554433221101"};
    for (int length = 1; length <= 16; ++length) {
        const std::string tagLen = std::to_string(length);
        const CliResult sealed =
            RunArgs(With(With({"encrypt", "--tag-len", tagLen}, cell), {"--data", "message"}));
        ASSERT_EQ(sealed.code, 0) << length << sealed.err;
        const size_t lineEnd = sealed.out.find('\n');
        // The output is ciphertext, newline, tag, newline. For length 1, the 7-byte message gives
        // 14 hex digits, so lineEnd is 14 and the size 18; 18 - 14 - 2 leaves the tag's 2 digits
        // without the final newline.
        const std::string tag = sealed.out.substr(lineEnd + 1, sealed.out.size() - lineEnd - 2);
        EXPECT_EQ(tag.size(), 2U * static_cast<size_t>(length));
        const CliResult opened = RunArgs(With(With({"decrypt", "--tag-len", tagLen, "--tag", tag}, cell),
                                              {"--data", sealed.out.substr(0, lineEnd)}));
        EXPECT_EQ(opened.code, 0) << length << opened.err;
        // No --out-form is given here, so the cleartext comes back as it is, without the newline
        // that hex output ends with.
        EXPECT_EQ(opened.out, "message");
    }
    // The value just past the upper limit is refused as a wrong option, code 2.
    const CliResult tooLong = RunArgs(With(With({"encrypt", "--tag-len", "17"}, cell), {"--data", "m"}));
    EXPECT_EQ(tooLong.code, 2);
    EXPECT_NE(tooLong.err.find("takes tags of 16, 15,"), std::string::npos) << tooLong.err;
}

// The args leave out --data, which the test adds to every row.
struct RefusedRow {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* message;
};

void PrintTo(const RefusedRow& row, std::ostream* out)
{
    *out << row.name;
}

class RefusedLengths : public testing::TestWithParam<RefusedRow>
{
};

TEST_P(RefusedLengths, SayWhatTheModeTakes)
{
    const RefusedRow& row = GetParam();
    const CliResult result = RunArgs(With(row.args, {"--data", "m"}));
    EXPECT_EQ(result.code, row.code);
    EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

// Must be defined before the table below, which copies it during start-up initialization. Its 16
// bytes also serve doubled as a 32-byte ChaCha20 key, and as an OCB nonce one byte over the limit
// of 15.
const std::string kKey = "000102030405060708090A0B0C0D0E0F";

// A tag length that the mode does not take gives code 2, a nonce out of range code 3. CcmNonce6
// passes 6 bytes, one below the minimum of 7.
const RefusedRow kRefusedRows[] = {
    {"GcmTag5",
     {"encrypt", "--cipher", "aes-128-gcm", "--key", kKey, "--iv", "00", "--tag-len", "5"},
     2,
     "AES-128 GCM takes tags of 16, 15, 14, 13, 12, 8 or 4 bytes"},
    {"CcmTag5",
     {"encrypt", "--cipher", "aes-128-ccm", "--key", kKey, "--iv", "00112233445566", "--tag-len", "5"},
     2,
     "AES-128 CCM takes tags of 16, 14, 12, 10, 8, 6 or 4 bytes"},
    {"ChaChaPolyTag12",
     {"encrypt", "--cipher", "chacha20-poly1305", "--key", kKey + kKey, "--iv", "000000000000000000000000",
      "--tag-len", "12"},
     2,
     "takes tags of 16 bytes"},
    {"CcmNonce6",
     {"encrypt", "--cipher", "aes-128-ccm", "--key", kKey, "--iv", "001122334455"},
     3,
     "a nonce of 7 to 13 bytes"},
    {"OcbNonce16",
     {"encrypt", "--cipher", "aes-128-ocb", "--key", kKey, "--iv", kKey},
     3,
     "a nonce of 1 to 15 bytes"},
    {"TagLenForCbc",
     {"encrypt", "--cipher", "aes-128-cbc", "--key", kKey, "--iv", kKey, "--tag-len", "16"},
     2,
     "not an AEAD mode"},
};

INSTANTIATE_TEST_SUITE_P(Cli, RefusedLengths, testing::ValuesIn(kRefusedRows),
                         [](const testing::TestParamInfo<RefusedRow>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
