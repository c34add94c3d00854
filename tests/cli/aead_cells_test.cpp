// The AEAD cells varnel-cli offers beyond the window's catalogue, through the commands: published
// vectors in and out, the lengths they refuse with the reason, and round trips up to 16 MiB (more
// for XChaCha20-Poly1305, which streams).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "tests/support/CliRun.h"
#include "tests/support/NamedRows.h"

namespace {

struct VectorRow {
    const char* name;
    const char* cipher;
    const char* key;
    const char* iv; // empty: the cell takes none
    const char* aad;
    const char* clear;
    // Upper-case digits, as the command prints them; the test compares the entire output, line
    // ends included.
    const char* sealed; // ciphertext, then the tag on the next line
};

// RFC 8452 appendix C.1 (libgcrypt 1.10.1's tests/basic.c), RFC 5297 appendix A.1
// (python3-cryptography-vectors' ciphers/AES/SIV/openssl.txt), draft-irtf-cfrg-xchacha-03 §A.3.1
// (PyCryptodome 3.11's SelfTest/Cipher/test_ChaCha20_Poly1305.py).
const VectorRow kVectors[] = {
    {"Aes128GcmSiv", "aes-128-gcm-siv", "01000000000000000000000000000000", "030000000000000000000000", "01",
     "020000000000000000000000", "296C7889FD99F41917F44620\n08299C5102745AAA3A0C469FAD9E075A\n"},
    {"Aes128Siv", "aes-128-siv", "fffefdfcfbfaf9f8f7f6f5f4f3f2f1f0f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff", "",
     "101112131415161718191a1b1c1d1e1f2021222324252627", "112233445566778899aabbccddee",
     "40C02B9690C4DC04DAEF7F6AFE5C\n85632D07C6E8F37F950ACD320A2ECC93\n"},
    {"XChaCha20Poly1305", "xchacha20-poly1305",
     "808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f",
     "404142434445464748494a4b4c4d4e4f5051525354555657", "50515253c0c1c2c3c4c5c6c7",
     "4c616469657320616e642047656e746c656d656e206f662074686520636c617373206f66202739393a204966204920636f756c6"
     "4"
     "206f6666657220796f75206f6e6c79206f6e652074697020666f7220746865206675747572652c2073756e73637265656e20776"
     "f"
     "756c642062652069742e",
     "BD6D179D3E83D43B9576579493C0E939572A1700252BFACCBED2902C21396CBB731C7F1B0B4AA6440BF3A82F4EDA7E39AE64C67"
     "08C"
     "54C216CB96B72E1213B4522F8C9BA40DB5D945B11B69B982C1BB9E3F3FAC2BC369488F76B2383565D3FFF921F9664C97637DA97"
     "6"
     "8812F615C68B13B52E\nC0875924C1C7987947DEAFD8780ACF49\n"},
    // C2SP XAES-256-GCM's second test vector: nonce "ABCDEFGHIJKLMNOPQRSTUVWX", AAD
    // "c2sp.org/XAES-256-GCM", message "XAES-256-GCM".
    {"XAes256Gcm", "xaes-256-gcm", "0303030303030303030303030303030303030303030303030303030303030303",
     "4142434445464748494a4b4c4d4e4f505152535455565758", "633273702e6f72672f584145532d3235362d47434d",
     "584145532d3235362d47434d", "986EC1832593DF5443A17943\n7FD083BF3FDB41ABD740A21F71EB769D\n"},
};

// The command, then the row's cipher, key, IV and AAD, then more.
std::vector<std::string> Args(const char* command, const VectorRow& row,
                              std::initializer_list<std::string> more)
{
    // The AAD is passed even if a row leaves it empty, and an empty string still counts as one for
    // AES-SIV. The IV is different: the option has to be absent for a cell that takes none,
    // because even an empty choice of nonce is not the same as leaving it out.
    std::vector<std::string> args{command, "--cipher", row.cipher, "--key", row.key, "--aad-hex", row.aad};
    if (*row.iv != '\0')
        args.insert(args.end(), {"--iv", row.iv});
    args.insert(args.end(), more);
    return args;
}

class PublishedVectorTest : public testing::TestWithParam<VectorRow>
{
};

TEST_P(PublishedVectorTest, EncryptsItAndDecryptsIt)
{
    const VectorRow& row = GetParam();
    // The row's message is written as hex digits, so the input form must be named; otherwise
    // encryption would take the digits themselves as text.
    const CliResult sealed = RunArgs(Args("encrypt", row, {"--in-form", "hex", "--data", row.clear}));
    ASSERT_EQ(sealed.code, 0) << sealed.err;
    EXPECT_EQ(sealed.out, row.sealed);

    const std::string text = row.sealed;
    const std::string cipher = text.substr(0, text.find('\n'));
    // Skips the line break after the ciphertext and takes 32 digits, the 16-byte tag, without the
    // final line break.
    const std::string tag = text.substr(cipher.size() + 1, 32);
    const CliResult opened =
        RunArgs(Args("decrypt", row, {"--tag", tag, "--out-form", "hex", "--data", cipher}));
    ASSERT_EQ(opened.code, 0) << opened.err;
    // The rows give the message in lower case while the command prints upper case, so the expected
    // text is converted. The cast to unsigned char matters because toupper is undefined for
    // negative values other than EOF.
    std::string clear = row.clear;
    for (char& c : clear)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(opened.out, clear + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cells, PublishedVectorTest, testing::ValuesIn(kVectors), RowName());

struct RefusalRow {
    const char* name;
    std::vector<std::string> args;
    // In these rows 3 goes with a key, nonce or tag of the wrong length, 2 with options the cell
    // does not accept, and 1 with a failed authentication.
    int code;
    const char* message;
};

// These strings have to stay above the tables that use them. They are built at run time in the
// order of definition, so a table placed earlier would copy strings that do not exist yet.
const std::string kKey16 = "000102030405060708090A0B0C0D0E0F";
// 32 bytes, or 64 digits. It is a full key for AES-128 SIV, which takes twice the AES key length,
// but half of what AES-256 SIV needs.
const std::string kKey32 = kKey16 + kKey16;
const std::string kTag16 = "00112233445566778899AABBCCDDEEFF";

// Apart from the one thing it tests, a row's arguments are acceptable, so the expected message
// can't be hidden by an earlier refusal. The short tag, for example, comes with a 32-byte key and
// a 24-byte nonce, and just the tag is cut to 24 digits, which is 12 bytes. When adding a row,
// keep its other lengths right for the cell.
const RefusalRow kRefusals[] = {
    {"GcmSivKeyLength",
     {"encrypt", "--cipher", "aes-256-gcm-siv", "--key", kKey16, "--iv", "000000000000000000000000", "--data",
      "x"},
     3,
     "--key has 16 bytes; AES-256 GCM-SIV takes a 32-byte key (64 hex digits)"},
    {"GcmSivNonceLength",
     {"encrypt", "--cipher", "aes-128-gcm-siv", "--key", kKey16, "--iv", "0000000000000000", "--data", "x"},
     3,
     "--iv has 8 bytes; AES-128 GCM-SIV takes a 12-byte nonce (24 hex digits)"},
    {"XChaChaNonceLength",
     {"encrypt", "--cipher", "xchacha20-poly1305", "--key", kKey32, "--iv", "000000000000000000000000",
      "--data", "x"},
     3,
     "--iv has 12 bytes; XChaCha20 Poly1305 takes a 24-byte nonce (48 hex digits)"},
    {"SivKeyIsTwiceTheAesKey",
     {"encrypt", "--cipher", "aes-256-siv", "--key", kKey32, "--data", "x"},
     3,
     "--key has 32 bytes; AES-256 SIV takes a 64-byte key (128 hex digits)"},
    {"SivTakesNoIv",
     {"encrypt", "--cipher", "aes-128-siv", "--key", kKey32, "--iv", "00", "--data", "x"},
     2,
     "AES-128 SIV takes no IV; leave out --iv"},
    {"SivAadStringsBeyondS2v",
     {"encrypt", "--cipher", "aes-128-siv", "--key", kKey32, "--data", "x"},
     2,
     "--aad and --aad-hex give 127 strings; AES-128 SIV takes 126 at most"},
    {"GcmOneAad",
     {"encrypt", "--cipher", "aes-128-gcm", "--key", kKey16, "--iv", std::string(24, '0'), "--aad", "a",
      "--aad", "b", "--data", "x"},
     2,
     "--aad and --aad-hex are given 2 times; AES-128 GCM takes one AAD (only AES-SIV takes a list of "
     "strings)"},
    {"XAesNonceLength",
     {"encrypt", "--cipher", "xaes-256-gcm", "--key", kKey32, "--iv", "000000000000000000000000", "--data",
      "x"},
     3,
     "--iv has 12 bytes; XAES-256 GCM takes a 24-byte nonce (48 hex digits)"},
    {"XAesTagLength",
     {"encrypt", "--cipher", "xaes-256-gcm", "--key", kKey32, "--iv", std::string(48, '0'), "--tag-len", "12",
      "--data", "x"},
     2,
     "--tag-len 12: XAES-256 GCM takes tags of 16 bytes"},
    {"TagLength",
     {"encrypt", "--cipher", "aes-128-gcm-siv", "--key", kKey16, "--iv", "000000000000000000000000",
      "--tag-len", "12", "--data", "x"},
     2,
     "--tag-len 12: AES-128 GCM-SIV takes tags of 16 bytes"},
    {"ShortTag",
     {"decrypt", "--cipher", "xchacha20-poly1305", "--key", kKey32, "--iv", std::string(48, '0'), "--tag",
      kTag16.substr(0, 24), "--data", "00"},
     3,
     "--tag has 12 bytes; the tag is 16 bytes"},
    {"WrongTag",
     {"decrypt", "--cipher", "aes-256-siv", "--key", kKey32 + kKey32, "--tag", kTag16, "--data", "00"},
     1,
     "authentication failed"},
};

class RefusalTest : public testing::TestWithParam<RefusalRow>
{
};

TEST_P(RefusalTest, SaysWhy)
{
    const RefusalRow& row = GetParam();
    std::vector<std::string> args = row.args;
    // This row's strings are added here instead of being spelled out in the table. 127 is one
    // above the limit of 126, and they can be empty because the limit is on their number, not
    // their length.
    if (std::string(row.name) == "SivAadStringsBeyondS2v")
        for (int i = 0; i < 127; ++i)
            args.insert(args.end(), {"--aad", ""});
    const CliResult result = RunArgs(args);
    EXPECT_EQ(result.code, row.code) << result.err;
    // Looks for the message inside the error text, so anything printed around it does not matter.
    EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
    // A refusal must leave standard output empty, so a script can't mistake part of a result for
    // ciphertext or plaintext.
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Cells, RefusalTest, testing::ValuesIn(kRefusals), RowName());

// AES-SIV's associated data is S2V's list of strings (RFC 5297 §2.4): each --aad or --aad-hex is
// one, in the order given, the empty one too; none given is no string; the empty message is sealed
// too. RFC 5297 A.2's three strings as published; the others as PyCryptodome 3.11 gives them
// (update(b"") for an empty string; Python cryptography 38's AESSIV agrees where it takes the
// message), key 000102...1F.
struct SivRow {
    const char* name;
    // Keep these as option and value pairs. The test walks them two at a time to build the
    // decryption arguments, and an option without a value would shift all the pairs after it.
    std::vector<std::string> args; // after encrypt --cipher aes-128-siv
    // Kept apart from the --data argument because that may be plain text: "Test message" goes in
    // as text but comes back from decryption as 54657374 and so on.
    const char* clear;             // in hex
    const char* sealed;
};

const std::string kSivKey = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";
const char kSivClear[] = "1d7f9cc81b316c518efcd7927e8f7b88";

// The first three rows share key and message. One empty string gives the same result through
// either option, while no string at all gives a different ciphertext and tag. The empty message
// still yields two lines: the first is blank and the second holds the tag.
const SivRow kSivRows[] = {
    {"OneEmptyText",
     {"--key", kSivKey, "--aad", "", "--in-form", "hex", "--data", kSivClear},
     kSivClear,
     "F0DCAC3115DDBD3D8EC28822E54088D0\n00000000000000000000000000000000\n"},
    {"OneEmptyHex",
     {"--key", kSivKey, "--aad-hex", "", "--in-form", "hex", "--data", kSivClear},
     kSivClear,
     "F0DCAC3115DDBD3D8EC28822E54088D0\n00000000000000000000000000000000\n"},
    {"NoString",
     {"--key", kSivKey, "--in-form", "hex", "--data", kSivClear},
     kSivClear,
     "5059E8F864A2F20EB7BB37D50D79AD8C\nDB06A491EB65D80731CDFC9F5771DDB4\n"},
    {"TextThenHex",
     {"--key", kSivKey, "--aad", "hdr", "--aad-hex", "00ff", "--data", "Test message"},
     "54657374206d657373616765",
     "FABA487D25B7DB9C35D41CBE\n01F593CC32ACF81C92ADBC00AF68760F\n"},
    {"EmptyMessage",
     {"--key", kSivKey, "--aad", "", "--data", ""},
     "",
     "\n646A1C3EFEB7D2589BFDD0892CC86923\n"},
    {"Rfc5297A2",
     {"--key", "7f7e7d7c7b7a79787776757473727170404142434445464748494a4b4c4d4e4f", "--aad-hex",
      "00112233445566778899aabbccddeeffdeaddadadeaddadaffeeddccbbaa99887766554433221100", "--aad-hex",
      "102030405060708090a0", "--aad-hex", "09f911029d74e35bd84156c5635688c0", "--in-form", "hex", "--data",
      "7468697320697320736f6d6520706c61696e7465787420746f20656e6372797074207573696e67205349562d414553"},
     "7468697320697320736f6d6520706c61696e7465787420746f20656e6372797074207573696e67205349562d414553",
     "CB900F2FDDBE404326601965C889BF17DBA77CEB094FA663B7A3F748BA8AF829EA64AD544A272E9C485B62A3FD5C0D\n"
     "7BDB6E3B432667EB06F4D14BFF2FBD0F\n"},
};

class SivStringTest : public testing::TestWithParam<SivRow>
{
};

TEST_P(SivStringTest, SealsAsS2vAndOpensWithTheSameStringsOnly)
{
    const SivRow& row = GetParam();
    std::vector<std::string> args{"encrypt", "--cipher", "aes-128-siv"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const CliResult sealed = RunArgs(args);
    ASSERT_EQ(sealed.code, 0) << sealed.err;
    EXPECT_EQ(sealed.out, row.sealed);

    // The same strings, the ciphertext in hex (decryption's default form), the tag.
    const std::string cipher = sealed.out.substr(0, sealed.out.find('\n'));
    // Works for the empty message too: the ciphertext has length 0, so the tag starts at index 1,
    // right after the line break.
    const std::string tag = sealed.out.substr(cipher.size() + 1, 32);
    std::vector<std::string> opening{"decrypt", "--cipher", "aes-128-siv", "--tag", tag, "--out-form", "hex"};
    // Steps from option to option and carries over the key and the associated strings in their
    // original order, which AES-SIV authenticates. The input form and the message are left out,
    // since decryption reads the ciphertext and not the row's plaintext.
    for (auto arg = row.args.begin(); arg != row.args.end(); arg += 2)
        if (*arg != "--in-form" && *arg != "--data")
            opening.insert(opening.end(), {*arg, *(arg + 1)});
    opening.insert(opening.end(), {"--data", cipher});
    const CliResult opened = RunArgs(opening);
    EXPECT_EQ(opened.code, 0) << opened.err;
    std::string clear = row.clear;
    for (char& c : clear)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(opened.out, clear + "\n");

    // One empty string more is other associated data; so is one fewer.
    std::vector<std::string> more = opening;
    // The extra string becomes the last in the list. It carries no bytes, yet authentication must
    // fail with code 1, because the number of strings is part of what the tag covers.
    more.insert(more.end(), {"--aad", ""});
    EXPECT_EQ(RunArgs(more).code, 1);
    // Finds the option name, with its value in the next element. The row without associated data
    // has no match, and then there is nothing to take away.
    const auto first = std::find_if(opening.begin(), opening.end(), [](const std::string& arg) {
        return arg == "--aad" || arg == "--aad-hex";
    });
    if (first != opening.end()) {
        std::vector<std::string> fewer(opening.begin(), first);
        // Resumes two elements further on, so the option and its value are dropped together.
        // Removing just one of them would leave a malformed command line instead of a wrong tag.
        fewer.insert(fewer.end(), first + 2, opening.end());
        EXPECT_EQ(RunArgs(fewer).code, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Strings, SivStringTest, testing::ValuesIn(kSivRows), RowName());

std::string TempPath(const std::string& name)
{
    // The process id keeps test processes that run at the same time from using each other's files.
    // Within one process a name gives the same path again, so the cases below reuse three files.
    return "/tmp/varnel-aead-" + std::to_string(::getpid()) + "-" + name;
}

std::string ReadFile(const std::string& path)
{
    // A file that can't be opened reads as an empty string, so a missing output appears as a
    // mismatch in the caller's comparison.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// A two-pass cell takes its message whole up to 16 MiB and refuses more; XChaCha20-Poly1305
// streams past it.
TEST(LargeMessages, RoundTripUpToTheirLimits)
{
    struct Case {
        // The cipher name must be the second element, because the trace message below takes it
        // from there.
        std::vector<std::string> cell;
        size_t size;
        int code;
    };
    // 16 MiB, or 16777216 bytes: the largest message a two-pass cell accepts.
    const size_t most = size_t{16} << 20;
    const std::vector<std::string> gcmSiv{"--cipher", "aes-256-gcm-siv",   "--key", kKey32,
                                          "--iv",     std::string(24, '1')};
    const std::vector<std::string> siv{"--cipher", "aes-128-siv", "--key", kKey32};
    const std::vector<std::string> xchacha{"--cipher", "xchacha20-poly1305", "--key", kKey32,
                                           "--iv",     std::string(48, '2')};
    const std::string clear = TempPath("clear");
    const std::string sealed = TempPath("sealed");
    const std::string opened = TempPath("opened");
    // The two-pass cells run exactly at the limit. One byte more succeeds for the streaming cell
    // and is refused with code 3 for GCM-SIV, so both sides of the boundary are covered.
    for (const Case& c :
         {Case{gcmSiv, most, 0}, Case{siv, most, 0}, Case{xchacha, most + 1, 0}, Case{gcmSiv, most + 1, 3}}) {
        SCOPED_TRACE(c.cell[1] + " " + std::to_string(c.size));
        std::string bytes(c.size, '\0');
        // i * 7 alone would repeat every 256 bytes. Adding i / 4093 makes bytes that lie 4096
        // apart differ, so chunks of that size that were swapped or repeated would not compare
        // equal.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7 + i / 4093);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the command opens it. A named stream would need an explicit close here.
        std::ofstream(clear, std::ios::binary) << bytes;
        // The ciphertext goes raw to the file, and the tag is printed on standard output, from
        // which the decryption below takes it.
        std::vector<std::string> encrypt{"encrypt", "--in", clear, "--out", sealed, "--out-form", "raw"};
        encrypt.insert(encrypt.end(), c.cell.begin(), c.cell.end());
        const CliResult made = RunArgs(encrypt);
        EXPECT_EQ(made.code, c.code) << made.err;
        // A refused encryption leaves nothing to open, and the sealed file may still hold the
        // ciphertext of the case before.
        if (c.code != 0)
            continue;
        // The first 32 characters printed are the tag's digits, without the line break. If
        // encryption failed and printed nothing, this is an empty string, and the failure appears
        // in the exit code.
        std::vector<std::string> decrypt{
            "decrypt", "--in", sealed, "--in-form", "raw", "--tag", made.out.substr(0, 32), "--out", opened};
        decrypt.insert(decrypt.end(), c.cell.begin(), c.cell.end());
        const CliResult back = RunArgs(decrypt);
        EXPECT_EQ(back.code, 0) << back.err;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both 16 MiB strings, as
        // EXPECT_EQ would try to do.
        EXPECT_TRUE(ReadFile(opened) == bytes);
    }
    // The checks in the loop are EXPECT and not ASSERT, so a failed one does not return early and
    // the large files are still removed.
    for (const std::string& path : {clear, sealed, opened})
        std::remove(path.c_str());
}

} // namespace
