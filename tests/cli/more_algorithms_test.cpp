// The command line's MACs, digests and derivations beyond the window's lists: published vectors
// through mac, verify and derive --length, a changed value refused by every MAC, and the options
// each refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/CliRun.h"

namespace {

using Args = std::vector<std::string>;

// Runs the mac, verify and derive commands on published values and on command lines that must be
// refused. Rows hold their options without the command, which With puts in front, so a MAC row can
// go through mac and then through verify with the right and with a changed value. Derivation rows
// run once and are compared with the published bytes. Refusal rows carry the whole command line,
// and their test checks the exit code, a piece of the error text and that nothing was printed as a
// result.
struct Row {
    const char* name;
    Args args;
    const char* expected;
};

// Found by GoogleTest through argument-dependent lookup, so that a failing case shows its name and
// not a dump of the struct's bytes.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

// Copies the options behind the command and leaves the row unchanged. The command has to come
// first in the list given to RunArgs.
Args With(const char* command, const Args& args)
{
    Args all{command};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

// A 32-byte key, the bytes 40 to 5F in order, shared by the KMAC rows so that they differ in
// variant and custom string alone.
const char kKmacKey[] = "404142434445464748494A4B4C4D4E4F505152535455565758595A5B5C5D5E5F";
// Goes to --custom as plain text, not hex. Kmac128 and Kmac128Custom have the same key and data,
// so their different results show that the string enters the computation.
const char kTagged[] = "My Tagged Application";

// SP 800-38B D.1 and the package's 3DES file; SP 800-38D's test case (gcmEncryptExtIV128, an
// empty text and 16 bytes of AAD); SP 800-185's KMAC samples 1, 2 and 4; the BLAKE2 reference
// keyed KATs (blake2b-kat.txt, blake2s-kat.txt, the empty message); the SipHash paper's
// appendix A (64-bit output, its 15-byte message); FIPS 180-4 and FIPS 202 examples.
const Row kMacRows[] = {
    {"CmacAes128",
     {"--digest", "cmac", "--cipher", "AES-128", "--key", "2b7e151628aed2a6abf7158809cf4f3c", "--in-form",
      "hex", "--data", "6bc1bee22e409f96e93d7e117393172a"},
     "070A16B46B4D4144F79BDD9DD04A287C"},
    {"Cmac3Des",
     {"--digest", "cmac", "--cipher", "3 Keys Triple-DES", "--key",
      "8aa83bf8cbda10620bc1bf19fbb6cd58bc313d4a371ca8b5", "--in-form", "hex", "--data", "6bc1bee22e409f96"},
     "8E8F293136283797"},
    {"GmacAes128",
     {"--digest", "GMAC", "--cipher", "aes-128", "--key", "77be63708971c4e240d1cb79e8d77feb", "--iv",
      "e0e00f19fed7ba0136a797f3", "--in-form", "hex", "--data", "7a43ec1d9c0a5a78a0b16533a6213cab"},
     "209FCC8D3675ED938E9C7166709DD946"},
    {"Kmac128",
     {"--digest", "kmac128", "--key", kKmacKey, "--in-form", "hex", "--data", "00010203"},
     "E5780B0D3EA6F7D3A429C5706AA43A00FADBD7D49628839E3187243F456EE14E"},
    {"Kmac128Custom",
     {"--digest", "kmac128", "--key", kKmacKey, "--custom", kTagged, "--in-form", "hex", "--data",
      "00010203"},
     "3B1FBA963CD8B0B59E8C1A6D71888B7143651AF8BA0A7070C0979E2811324AA5"},
    {"Kmac256Custom",
     {"--digest", "KMAC256", "--key", kKmacKey, "--custom", kTagged, "--in-form", "hex", "--data",
      "00010203"},
     "20C570C31346F703C9AC36C61C03CB64C3970D0CFC787E9B79599D273A68D2F7F69D4CC3DE9D104A351689F27CF6F595"
     "1F0103F33F4F24871024D9C27773A8DD"},
    {"Blake2bKeyed",
     {"--digest", "blake2b-mac", "--key",
      "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"
      "202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f",
      "--data", ""},
     "10EBB67700B1868EFB4417987ACF4690AE9D972FB7A590C2F02871799AAA4786B5E996E8F0F4EB981FC214B005F42D2F"
     "F4233499391653DF7AEFCBC13FC51568"},
    {"Blake2sKeyed",
     {"--digest", "BLAKE2s-MAC", "--key", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
      "--data", ""},
     "48A8997DA407876B3D79C0D92325AD3B89CBB754D86AB71AEE047AD345FD2C49"},
    {"SipHash64",
     {"--digest", "siphash", "--length", "8", "--key", "000102030405060708090a0b0c0d0e0f", "--in-form", "hex",
      "--data", "000102030405060708090a0b0c0d0e"},
     "E545BE4961CA29A1"},
    {"Sha512_224",
     {"--digest", "SHA-512/224", "--data", "abc"},
     "4634270F707B6A54DAAE7530460842E20E37ED265CEEE9A43E8924AA"},
    {"Sha512_256",
     {"--digest", "sha512-256", "--data", "abc"},
     "53048E2681941EF99B2E29B76B4C7DABE4C2D0C634FC6D46E0E2F13107E7AF23"},
    {"Shake128Usual",
     {"--digest", "shake128", "--data", ""},
     "7F9C2BA4E88F827D616045507605853ED73B8093F6EFBC88EB1A6EACFA66EF26"},
    {"Shake256Short", {"--digest", "shake256", "--length", "8", "--data", ""}, "46B9DD2B0BA88D13"},
};

// An empty fixture that ties the row type to the test; it keeps no state between cases.
class MacRows : public testing::TestWithParam<Row>
{
};

// mac gives the value; verify takes it and refuses it with its last bit changed (exit code 1).
TEST_P(MacRows, GiveThePublishedValueAndRefuseAChangedOne)
{
    const Row& row = GetParam();
    const CliResult mac = RunArgs(With("mac", row.args));
    ASSERT_EQ(mac.code, 0) << mac.err;
    // An exact comparison: the table needs upper-case hex in one piece, followed in the output by
    // a single newline.
    EXPECT_EQ(mac.out, std::string(row.expected) + "\n");

    std::string changed = row.expected;
    // Replaces the last hex digit with one that is sure to differ: 0 becomes 1, and any other
    // digit becomes 0, so a value ending in 7C ends in 70. The length stays the same and the text
    // is still valid hex, so verify has to refuse it for its value.
    changed.back() = changed.back() == '0' ? '1' : '0';
    // Pairs the value with the exit code expected of verify: 0 for the published one, 1 for the
    // changed one. The explicit std::string gives both pairs the same type, which the braced list
    // needs in order to compile.
    for (const auto& [value, code] : {std::pair{std::string(row.expected), 0}, std::pair{changed, 1}}) {
        // Built afresh on each pass; otherwise the second run would carry two --expected options.
        Args args = With("verify", row.args);
        args.insert(args.end(), {"--expected", value});
        const CliResult verify = RunArgs(args);
        // Uses EXPECT, so a failure with the published value does not keep the changed one from
        // being tried. The value is printed to tell the two runs apart.
        EXPECT_EQ(verify.code, code) << value << "\n" << verify.out << verify.err;
    }
}

// The lambda takes the name from the row, so names within a table must be unique and free of
// spaces and hyphens, as GoogleTest demands; hence Sha512_224.
INSTANTIATE_TEST_SUITE_P(Published, MacRows, testing::ValuesIn(kMacRows),
                         [](const auto& row) { return std::string(row.param.name); });

// The Argon2 password, 32 bytes of 01 written in hex, which is why Argon2 also passes --pass-form
// hex.
const char kOnes[] = "0101010101010101010101010101010101010101010101010101010101010101";

// Gives the three Argon2 variants the same password, salt, secret, associated data and costs, so
// the method name alone accounts for their different results. The name is passed on as written,
// and the Argon2id row uses a capital to cover that spelling too. With 4 lanes, --m 32 is the
// smallest memory Argon2 permits, 8 blocks of 1 KiB for each lane, so raising --p alone would make
// the parameters invalid.
Args Argon2(const char* method)
{
    return {"--method",    method,
            "--length",    "32",
            "--pass-form", "hex",
            "--pass",      kOnes,
            "--salt",      "02020202020202020202020202020202",
            "--secret",    "0303030303030303",
            "--aad-hex",   "040404040404040404040404",
            "--m",         "32",
            "--t",         "3",
            "--p",         "4"};
}

// RFC 5869 A.3 (an empty salt and info) whole and in its two steps; RFC 9106 §5's three examples;
// the package's ANS X9.63 file (SHA-1, COUNT 0) and SP 800-108 file (HMAC-SHA256, COUNT 0).
const Row kDeriveRows[] = {
    {"HkdfEmptySaltAndInfo",
     {"--method", "hkdf", "--digest", "sha256", "--length", "42", "--pass-form", "hex", "--pass",
      "0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"},
     "8DA4E775A563C18F715F802A063C5A31B8A11F5C5EE1879EC3454E5F3C738D2D9D201395FAA4B61A96C8"},
    {"HkdfExtract",
     {"--method", "hkdf-extract", "--digest", "sha256", "--length", "32", "--pass-form", "hex", "--pass",
      "0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"},
     "19EF24A32C717B167F33A91D6F648BDF96596776AFDB6377AC434C1C293CCB04"},
    {"HkdfExpand",
     {"--method", "hkdf-expand", "--digest", "sha256", "--length", "42", "--pass-form", "hex", "--pass",
      "19ef24a32c717b167f33a91d6f648bdf96596776afdb6377ac434c1c293ccb04"},
     "8DA4E775A563C18F715F802A063C5A31B8A11F5C5EE1879EC3454E5F3C738D2D9D201395FAA4B61A96C8"},
    {"Argon2d", Argon2("argon2d"), "512B391B6F1162975371D30919734294F868E3BE3984F3C1A13A4DB9FABE4ACB"},
    {"Argon2i", Argon2("argon2i"), "C814D9D1DC7F37AA13F0D77F2494BDA1C8DE6B016DD388D29952A4C4672B6CE8"},
    {"Argon2id", Argon2("Argon2id"), "0D640DF58D78766C08C037A34A8B53C9D01EF0452D75B65EB52520E96B01E659"},
    {"X963",
     {"--method", "x963", "--digest", "sha1", "--length", "16", "--pass-form", "hex", "--pass",
      "1c7d7b5f0597b03d06a018466ed1a93e30ed4b04dc64ccdd"},
     "BF71DFFD8F4D99223936BEB46FEE8CCC"},
    {"KbkdfHmac",
     {"--method", "kbkdf", "--digest", "sha256", "--length", "16", "--pass-form", "hex", "--pass",
      "dd1d91b7d90b2bd3138533ce92b272fbf8a369316aefe242e659cc0ae238afe0", "--info",
      "01322b96b30acd197979444e468e1c5c6859bf1b1cf951b7e725303e237e46b864a145fab25e517b08f8683d0315bb2911d80a"
      "0e8aba17f3b413faac"},
     "10621342BFB0FD40046C0E29F2CFDBF0"},
};

// Kept apart from MacRows, though both use Row, because a derived key has no verify step to run.
class DeriveRows : public testing::TestWithParam<Row>
{
};

TEST_P(DeriveRows, GiveThePublishedBytes)
{
    // The rows set --length, and the expected text has two digits for each byte: --length 42 in
    // the HKDF rows means 84 digits. HkdfExpand takes HkdfExtract's output as its input and must
    // reach the same bytes as the one-step row.
    const CliResult result = RunArgs(With("derive", GetParam().args));
    EXPECT_EQ(result.code, 0) << result.err;
    // Compares the whole output, so anything printed beside the derived bytes would fail the case.
    EXPECT_EQ(result.out, std::string(GetParam().expected) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Published, DeriveRows, testing::ValuesIn(kDeriveRows),
                         [](const auto& row) { return std::string(row.param.name); });

// Unlike Row, its args begin with the command, since the table mixes mac, verify and derive.
struct Refusal {
    const char* name;
    Args args;
    // In the table, 2 stands for an option that is missing, does not apply or has an unsuitable
    // value, 3 for a key of the wrong length, and 4 for a failure reported by the derivation
    // itself.
    int code;
    // A fragment searched for in the error output, chosen to name the option or limit at fault;
    // rewording the message in the program means changing it here.
    const char* says;
};

// The same help for failure messages as for Row; it needs its own overload because Refusal is a
// separate type.
void PrintTo(const Refusal& row, std::ostream* out)
{
    *out << row.name;
}

// 16 bytes: the right length for AES-128 and SipHash, so those rows fail for the reason they name
// and not for the key. CmacShortKey uses it as a key that is too short, since AES-256 takes 32.
const char kKey16[] = "000102030405060708090a0b0c0d0e0f";

// Each refused before anything is computed, or (exit code 4) by the derivation, with no output.
const Refusal kRefusals[] = {
    {"CmacWithoutCipher",
     {"mac", "--digest", "cmac", "--key", kKey16, "--data", "x"},
     2,
     "--cipher is missing"},
    {"CmacOverStreamCipher",
     {"mac", "--digest", "cmac", "--cipher", "ChaCha20", "--key", kKey16, "--data", "x"},
     2,
     "CMAC has no cipher"},
    {"CmacShortKey",
     {"mac", "--digest", "cmac", "--cipher", "AES-256", "--key", kKey16, "--data", "x"},
     3,
     "takes a 32-byte key"},
    {"GmacWithoutIv",
     {"mac", "--digest", "gmac", "--cipher", "AES-128", "--key", kKey16, "--data", "x"},
     2,
     "--iv is missing"},
    {"KmacShortKey", {"mac", "--digest", "kmac256", "--key", "010203", "--data", "x"}, 3, "4 to 512 bytes"},
    {"KmacWithoutKey", {"mac", "--digest", "kmac128", "--data", "x"}, 2, "needs a key"},
    {"Blake2sLongKey",
     {"mac", "--digest", "blake2s-mac", "--key", std::string(66, '1'), "--data", "x"},
     3,
     "1 to 32 bytes"},
    {"SipHashOddLength",
     {"mac", "--digest", "siphash", "--key", kKey16, "--length", "12", "--data", "x"},
     2,
     "8 or 16 bytes"},
    {"SipHashZeroRounds",
     {"mac", "--digest", "siphash", "--key", kKey16, "--rounds", "0-4", "--data", "x"},
     2,
     "--rounds takes C-D"},
    {"LengthOfFixedDigest",
     {"mac", "--digest", "sha256", "--length", "4", "--data", "x"},
     2,
     "--length does not apply"},
    {"HmacOverShake", {"mac", "--digest", "shake128", "--key", kKey16, "--data", "x"}, 2, "KMAC is its MAC"},
    {"CustomForHmac",
     {"mac", "--digest", "sha256", "--custom", "x", "--data", "x"},
     2,
     "--custom does not apply"},
    {"RoundsInVerify",
     {"verify", "--digest", "kmac128", "--key", kKey16, "--rounds", "1-3", "--expected", "00", "--data", "x"},
     2,
     "--rounds does not apply"},
    {"HkdfForACell",
     {"derive", "--method", "hkdf", "--cipher", "AES-256", "--mode", "CBC", "--pass", "p"},
     2,
     "gives raw output"},
    {"HkdfExtractLength",
     {"derive", "--method", "hkdf-extract", "--digest", "sha256", "--length", "16", "--pass", "p"},
     2,
     "--length 32"},
    {"X963Salt",
     {"derive", "--method", "x963", "--length", "16", "--pass", "p", "--salt", "00"},
     2,
     "--salt does not apply"},
    {"InfoForScrypt",
     {"derive", "--method", "scrypt", "--length", "16", "--pass", "p", "--info", "00"},
     2,
     "--info does not apply"},
    {"KbkdfCmacOverStreamCipher",
     {"derive", "--method", "kbkdf", "--cipher", "ChaCha20", "--length", "16", "--pass", "p"},
     2,
     "KBKDF's CMAC has no cipher"},
    {"Argon2ShortSalt",
     {"derive", "--method", "argon2id", "--length", "32", "--pass", "p", "--salt", "0011", "--m", "64"},
     4,
     "Salt is too short"},
    // 1 GiB, over the 512 MiB limit: refused before any memory is taken.
    {"Argon2OverLimit",
     {"derive", "--method", "argon2id", "--length", "32", "--pass", "p", "--salt", "00112233445566778899",
      "--m", "1048576"},
     4,
     "--max-mem MIB raises the limit"},
};

// One fixture serves all three commands, as a refusal is judged in the same way for each.
class Refusals : public testing::TestWithParam<Refusal>
{
};

TEST_P(Refusals, ExitWithTheReasonAndNoOutput)
{
    const Refusal& row = GetParam();
    // The args are passed as they stand, without With, which would put a second command in front.
    const CliResult result = RunArgs(row.args);
    EXPECT_EQ(result.code, row.code) << result.err;
    // Checked along with the code because many rows share code 2; the text shows that the command
    // was refused for the intended reason and not for another mistake in its options.
    EXPECT_NE(result.err.find(row.says), std::string::npos) << result.err;
    // Holds for the code 4 rows as well: a derivation that fails must not print part of a key.
    EXPECT_EQ(result.out, "");
}

// The prefix and the row's name form the full test name, such as
// Options/Refusals.ExitWithTheReasonAndNoOutput/GmacWithoutIv, which can be used to run a single
// case.
INSTANTIATE_TEST_SUITE_P(Options, Refusals, testing::ValuesIn(kRefusals),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
