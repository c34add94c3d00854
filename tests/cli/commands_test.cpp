// Each command's behaviour and each error path with its exit code, through RunCli.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/CliRun.h"
#include "cli/options/Choices.h"
#include "cli/report/JsonObject.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/catalogue/CipherTable.h"

namespace {

// Thirty-two hex digits make 16 bytes, and kKey256 appends 16 different bytes to reach 32. The two
// halves of kKey256 must differ: the XtsTooShort row uses it as an XTS key and has to fail on the
// input length, not on equal halves. kKey128 must stay above kKey256, since constants in one file
// are initialised in order.
const std::string kKey128 = "000102030405060708090A0B0C0D0E0F";
const std::string kKey256 = kKey128 + "101112131415161718191A1B1C1D1E1F";
// Twenty-four digits make the 12-byte IV that the GCM cell takes. The same value is the wrong
// length for CBC, which the IvWrongLength row relies on.
const std::string kIv12 = "0A0B0C0D0E0F101112131415";
const std::string kIv16 = "F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF";

// Options that select an AEAD cell with a valid key and IV. Tests put the command and their own
// options in front with Join, so a row can fail on the one option it adds.
std::vector<std::string> Gcm()
{
    return {"--cipher", "AES-256", "--mode", "GCM", "--key", kKey256, "--iv", kIv12};
}

// The counterpart of Gcm() for a padded block mode without a tag. It selects the cell by its
// library name alone, where Gcm() uses separate cipher and mode names, so both ways of naming a
// cell are exercised.
std::vector<std::string> Cbc()
{
    return {"--cipher", "aes-128-cbc", "--key", kKey128, "--iv", kIv16};
}

// Takes the first list by value and extends that copy, so a caller's vector stays unchanged and
// can be joined again. Order matters: the command name has to come first, so it belongs in a.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The process id keeps test processes that run at the same time from writing each other's files;
// the name keeps apart the files of tests within one process.
std::string TempPath(const std::string& name)
{
    return testing::TempDir() + "varnel_cli_" + std::to_string(getpid()) + "_" + name;
}

// Binary mode keeps line breaks and zero bytes as they are. A file that cannot be opened gives an
// empty string, not an error, so callers check the size or the ending where that difference
// matters.
std::string ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Counts the cells in the text list and again in the JSON list, so the two forms cannot drift
// apart, then compares a few whole rows to pin the columns and field order.
TEST(ListCommand, ShowsEveryCellWithItsKindAndTheDigests)
{
    const CliResult text = RunArgs({"list"});
    ASSERT_EQ(text.code, 0);
    int cells = 0;
    int aead = 0;
    int wrap = 0;
    std::istringstream lines(text.out);
    for (std::string line; std::getline(lines, line);) {
        // A cell row is indented by two spaces and ends in its kind. The digest rows end in a size
        // such as "64 bytes", so they are not counted.
        if (line.size() > 2 && line.rfind("  ", 0) == 0 &&
            (line.ends_with(" -") || line.ends_with(" AEAD") || line.ends_with(" wrap"))) {
            ++cells;
            // The comparison adds 1 or 0. A line has just one ending, so the kinds split the
            // total: 135 cells less 23 AEAD and 7 wrap leaves 105 rows that end in a dash.
            aead += line.ends_with(" AEAD");
            wrap += line.ends_with(" wrap");
        }
    }
    // The window's 127, then the command line's AES-GCM-SIV, AES-SIV, XChaCha20-Poly1305, RC4 and
    // XAES-256-GCM.
    EXPECT_EQ(cells, 135);
    EXPECT_EQ(aead, 23);
    EXPECT_EQ(wrap, 7);
    EXPECT_NE(
        text.out.find("  AES-256            GCM       aes-256-gcm                  32   12     1   16  AEAD"),
        std::string::npos);
    EXPECT_NE(text.out.find("Whirlpool          whirlpool    64 bytes"), std::string::npos);

    const CliResult json = RunArgs({"list", "--json"});
    ASSERT_EQ(json.code, 0);
    size_t count = 0;
    // The search resumes one character past the last hit, so each "cipher" key is counted once and
    // the loop ends at npos.
    for (size_t at = json.out.find("\"cipher\":"); at != std::string::npos;
         at = json.out.find("\"cipher\":", at + 1))
        ++count;
    EXPECT_EQ(count, 135U);
    EXPECT_NE(
        json.out.find(R"({"cipher":"3 Keys Triple-DES","mode":"Wrap","name":"des3-wrap","key":24,"iv":0,)"),
        std::string::npos);
    // The false "window" field marks a cell that the command line has and the window lacks. The
    // key is 64 bytes because SIV splits it into two AES-256 keys.
    EXPECT_NE(
        json.out.find(R"({"cipher":"AES-256","mode":"SIV","name":"aes-256-siv","key":64,"iv":0,"block":1,)"
                      R"("tag":16,"aead":true,"wrap":false,"window":false})"),
        std::string::npos);
}

// A library name and the display names of the cell it must find.
struct NameRow {
    const char* name;
    const char* cipher;
    const char* mode;
};

// Library names and aliases map to catalogue cells, and only to them.
TEST(CellNames, LibraryNamesFindTheirCatalogueCells)
{
    // This test calls the catalogue directly and not through RunArgs, so it builds the table
    // itself before the first lookup.
    ASSERT_TRUE(Veltra::BuildCipherTable());
    // The rows cover letter case (the first two), aliases such as id-aes256-GCM, and short names
    // whose mode is implied: DES3 means CBC, while des-ede means ECB.
    const NameRow rows[] = {
        {"aes-256-gcm", "AES-256", "GCM"},
        {"AES-256-GCM", "AES-256", "GCM"},
        {"id-aes256-GCM", "AES-256", "GCM"},
        {"des-ede3-cbc", "3 Keys Triple-DES", "CBC"},
        {"DES3", "3 Keys Triple-DES", "CBC"},
        {"chacha20-poly1305", "ChaCha20", "Poly1305"},
        {"id-aes128-wrap-pad", "AES-128", "Wrap Pad"},
        {"aes128-wrap", "AES-128", "Wrap"},
        {"des3-wrap", "3 Keys Triple-DES", "Wrap"},
        {"id-smime-alg-CMS3DESwrap", "3 Keys Triple-DES", "Wrap"},
        {"des-ede", "2 Keys Triple-DES", "ECB"},
        {"aes-128-cfb", "AES-128", "CFB"},
        {"bf-cbc", "Blowfish", "CBC"},
        {"idea-cbc", "IDEA", "CBC"},
        {"camellia-192-cfb8", "Camellia-192", "CFB8"},
        {"aes-256-xts", "AES-256", "XTS"},
    };
    for (const NameRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<Veltra::Cell> cell = Veltra::FindCellByLibraryName(row.name);
        // This must be an ASSERT: the next lines dereference the optional, which is undefined when
        // it is empty.
        ASSERT_TRUE(cell);
        EXPECT_STREQ(Veltra::DisplayName(cell->cipher), row.cipher);
        EXPECT_STREQ(Veltra::DisplayName(cell->mode), row.mode);
    }
    // Names in the library's style that have no cell here. A valid name with "-x" added must find
    // nothing, so a match has to cover the whole name and not just its start.
    for (const char* outside : {"aes-192-gcm-siv", "rc4-hmac-md5", "aes-256-cbc-hmac-sha256", "aes-192-xts",
                                "sm4-ccm", "chacha20-poly1305-x", ""})
        EXPECT_FALSE(Veltra::FindCellByLibraryName(outside)) << outside;
    // Every cell's listed name leads back to it.
    for (const Veltra::CipherId c : Veltra::AllCiphers) {
        // Tries each pair of cipher and mode and skips those not offered. The round trip also
        // proves the names unique: if two cells shared one, the lookup could return only one of
        // them and the other would fail.
        for (const Veltra::ModeId m : Veltra::AllModes) {
            const Veltra::Cell cell{c, m};
            if (!Veltra::IsOffered(cell))
                continue;
            const std::optional<Veltra::Cell> found =
                Veltra::FindCellByLibraryName(Veltra::CellLibraryName(cell).c_str());
            ASSERT_TRUE(found);
            EXPECT_TRUE(*found == cell) << Veltra::CellLibraryName(cell);
        }
    }
}

// "chacha20", the name list gives the bare stream cell, needs no --mode although the window's
// ChaCha20 row has two cells.
TEST(CellNames, BareChaCha20ByItsListedName)
{
    // Both runs share key, IV and data, so equal output means that both spellings chose the same
    // cell. The mode "-" names the cell without a mode.
    const std::vector<std::string> keyAndIv{"--key", kKey256, "--iv", kIv16, "--data", "x"};
    const CliResult listed = RunArgs(Join({"encrypt", "--cipher", "chacha20"}, keyAndIv));
    EXPECT_EQ(listed.code, 0) << listed.err;
    const CliResult windowNames = RunArgs(Join({"encrypt", "--cipher", "ChaCha20", "--mode", "-"}, keyAndIv));
    EXPECT_EQ(listed.out, windowNames.out);
    // The spaces on both sides keep chacha20-poly1305 from satisfying this search.
    EXPECT_NE(RunArgs({"list"}).out.find(" chacha20 "), std::string::npos);
}

// The article follows the sound of the spoken number, not its first digit: eight, eleven, eighteen
// and eighty take "an". 110 starts with the digits 11 but is spoken "one hundred", so it takes
// "a", as 1 does.
TEST(Messages, LengthsTakeTheArticleTheyAreSpokenWith)
{
    EXPECT_EQ(SizedNoun(8, "IV"), "an 8-byte IV");
    EXPECT_EQ(SizedNoun(11, "key"), "an 11-byte key");
    EXPECT_EQ(SizedNoun(18, "key"), "an 18-byte key");
    EXPECT_EQ(SizedNoun(80, "key"), "an 80-byte key");
    EXPECT_EQ(SizedNoun(1, "nonce"), "a 1-byte nonce");
    EXPECT_EQ(SizedNoun(16, "IV"), "a 16-byte IV");
    EXPECT_EQ(SizedNoun(110, "key"), "a 110-byte key");
    const CliResult des =
        RunArgs({"encrypt", "--cipher", "des-cbc", "--key", "0011223344556677", "--data", "x"});
    // The command was given no --iv, so the message about the missing IV shows the noun in real
    // use: 8 bytes are 16 hex digits.
    EXPECT_NE(des.err.find("DES CBC takes an 8-byte IV (16 hex digits)"), std::string::npos) << des.err;
}

// Option values in hex in either case and with separators: NIST SP 800-38A F.1.1, first block.
TEST(HexValues, CaseAndSeparatorsDoNotMatter)
{
    // The second spelling is the same key in lower case, with a hyphen, a colon and a space
    // between its groups.
    for (const char* key : {"2B7E151628AED2A6ABF7158809CF4F3C", "2b7e1516-28aed2a6:abf71588 09cf4f3c"}) {
        // With --no-pad the single 16-byte block encrypts to a single block, 32 digits. With
        // padding on, a full block of input would gain a second block and the output would no
        // longer equal the published vector.
        const CliResult result = RunArgs({"encrypt", "--cipher", "aes-128-ecb", "--no-pad", "--key", key,
                                          "--in-form", "hex", "--data", "6bc1bee22e409f96e93d7e117393172a"});
        EXPECT_EQ(result.out, "3AD77BB40D7A3660A89ECAF32466EF97\n") << key << result.err;
    }
}

TEST(EncryptCommand, AeadPrintsTheTagOnTheLineAfterTheCiphertext)
{
    // No --data is given, so the message comes from the second argument, which RunArgs feeds to
    // standard input.
    const CliResult result = RunArgs(Join({"encrypt", "--aad", "v1"}, Gcm()), "Test message");
    ASSERT_EQ(result.code, 0) << result.err;
    const size_t newline = result.out.find('\n');
    // GCM adds no padding, so 12 bytes of cleartext give 12 bytes of ciphertext, 24 digits, and
    // the line break stands at index 24.
    EXPECT_EQ(newline, 24U);                        // 12 bytes of ciphertext
    EXPECT_EQ(result.out.size(), 24U + 1 + 32 + 1); // the 16-byte tag
    const std::string ciphertext = result.out.substr(0, 24);
    // Starts at 25 to step over the line break at index 24, and takes 32 digits so that the final
    // line break stays out of the tag.
    const std::string tag = result.out.substr(25, 32);

    const CliResult back =
        RunArgs(Join({"decrypt", "--aad", "v1", "--tag", tag, "--data", ciphertext}, Gcm()));
    EXPECT_EQ(back.code, 0);
    EXPECT_EQ(back.out, "Test message");
    // The same AAD given in hex is the same AAD.
    const CliResult hexAad =
        RunArgs(Join({"decrypt", "--aad-hex", "7631", "--tag", tag, "--data", ciphertext}, Gcm()));
    // 76 and 31 are the ASCII codes of "v" and "1". The tag covers the AAD, so the cleartext comes
    // back only if both spellings give the same bytes.
    EXPECT_EQ(hexAad.out, "Test message");
}

// `printf '' | openssl enc -aes-128-cbc -K 000102030405060708090A0B0C0D0E0F -iv <same>`: the
// padding block alone, which is what an empty cleartext encrypts to.
TEST(DecryptCommand, PaddingBlockAloneIsTheEmptyCleartext)
{
    const CliResult result = RunArgs({"decrypt", "--cipher", "aes-128-cbc", "--key", kKey128, "--iv", kKey128,
                                      "--data", "07FEEF74E1D5036E900EEE118E949293"});
    EXPECT_EQ(result.code, 0) << result.err;
    // Nothing at all is printed, not even a line break, and the exit code is 0. That keeps an
    // empty cleartext apart from a failed decryption: the BadPadding row also prints no result but
    // exits with 4.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
}

TEST(EncryptCommand, PadKeyLoadsKeyAndIvAsTheWindowsBoxesDo)
{
    // Three key bytes padded with zeros, as SetKey pads them, give the cipher the full key.
    const CliResult padded = RunArgs({"encrypt", "--cipher", "aes-128-cbc", "--key", "aBcDeF", "--iv", "01",
                                      "--pad-key", "--data", "Test message"});
    // The same values written out in full: 6 digits and 26 zeros make the 16-byte key, 2 digits
    // and 30 zeros the 16-byte IV. The zeros go on the right.
    const CliResult full =
        RunArgs({"encrypt", "--cipher", "aes-128-cbc", "--key", "ABCDEF" + std::string(26, '0'), "--iv",
                 "01" + std::string(30, '0'), "--data", "Test message"});
    // Checked before the outputs are compared, because two failed runs would both print nothing
    // and so look equal.
    ASSERT_EQ(padded.code, 0) << padded.err;
    EXPECT_EQ(padded.out, full.out);
    // An IV given to a mode without one is dropped, as the window empties its IV box.
    const CliResult ecb = RunArgs(
        {"encrypt", "--cipher", "aes-128-ecb", "--key", kKey128, "--iv", "00", "--pad-key", "--data", "x"});
    // Only --pad-key makes this succeed. Without it an IV for ECB is a usage error, as the
    // IvForEcb row shows.
    EXPECT_EQ(ecb.code, 0) << ecb.err;
}

// Checks the raw file in three ways: its bytes against the hex output of the same encryption, its
// permissions, and a decryption that reads it back.
TEST(EncryptCommand, RawOutputGoesToAnOwnerOnlyFile)
{
    const std::string path = TempPath("raw.bin");
    const CliResult raw =
        RunArgs(Join({"encrypt", "--out-form", "raw", "--out", path, "--data", "Test message"}, Cbc()));
    ASSERT_EQ(raw.code, 0) << raw.err;
    EXPECT_EQ(raw.out, "");
    const CliResult hex = RunArgs(Join({"encrypt", "--data", "Test message"}, Cbc()));
    const std::string bytes = ReadFileBytes(path);
    // Twelve bytes of cleartext are padded to one 16-byte block. A line break added to raw output
    // would make this 17.
    ASSERT_EQ(bytes.size(), 16U);
    std::string bytesHex;
    for (const char c : bytes) {
        char pair[3];
        // The cast matters where char is signed: byte 0x80 would be passed as -128 and formatted
        // as FFFFFF80, of which the three-character buffer keeps only "FF".
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(c));
        bytesHex += pair;
    }
    // The hex form on standard output ends in a line break that the raw file does not have, so it
    // is added here.
    EXPECT_EQ(bytesHex + "\n", hex.out);
    struct stat info {
    };
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions. 0600 lets the owner read and
    // write and gives group and others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600U);

    const CliResult back = RunArgs(Join({"decrypt", "--in", path, "--in-form", "raw"}, Cbc()));
    EXPECT_EQ(back.out, "Test message");
    std::remove(path.c_str());
}

// Encrypts the same message with the key from each source and compares with the run that had the
// key on its command line. CBC with a fixed IV is deterministic, so an equal ciphertext means an
// equal key.
TEST(SecretSources, FileEnvironmentAndStandardInputGiveTheSameSecret)
{
    const std::string keyFile = TempPath("key.hex");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // RunArgs opens the file. The line break tests that the one ending a key file is ignored.
    std::ofstream(keyFile) << kKey128 << "\n";
    setenv("VARNEL_TEST_KEY", kKey128.c_str(), 1);
    const CliResult literal = RunArgs(Join({"encrypt", "--data", "Test message"}, Cbc()));
    ASSERT_EQ(literal.code, 0);
    for (const std::string& source : {"file:" + keyFile, std::string("env:VARNEL_TEST_KEY")}) {
        const CliResult result = RunArgs(
            {"encrypt", "--cipher", "aes-128-cbc", "--key", source, "--iv", kIv16, "--data", "Test message"});
        EXPECT_EQ(result.out, literal.out) << source;
    }
    // Here --data is needed: with the key on standard input, the message cannot come from there
    // too, as the StdinTwice row shows.
    const CliResult fromStdin =
        RunArgs({"encrypt", "--cipher", "aes-128-cbc", "--key", "-", "--iv", kIv16, "--data", "Test message"},
                kKey128 + "\r\n");
    EXPECT_EQ(fromStdin.out, literal.out);

    // A pass phrase from standard input loses its line break, and only that.
    const CliResult typed = RunArgs({"derive", "--cipher", "aes-128-ecb", "--pass", "pass phrase "});
    // The space before the line break must survive, since it is part of the pass phrase. ECB is
    // used because it has no IV; a random IV line would make the two outputs differ even with
    // equal keys.
    const CliResult piped = RunArgs({"derive", "--cipher", "aes-128-ecb", "--pass", "-"}, "pass phrase \n");
    EXPECT_EQ(typed.out, piped.out);
    std::remove(keyFile.c_str());
    unsetenv("VARNEL_TEST_KEY");
}

TEST(DeriveCommand, IvFollowsTheModeAndTheMethod)
{
    const CliResult gcm = RunArgs({"derive", "--cipher", "ChaCha20", "--mode", "Poly1305", "--pass", "pw"});
    ASSERT_EQ(gcm.code, 0) << gcm.err;
    // "key " is 4 characters, then 64 digits and a line break; "iv " is 3, then 24 digits and a
    // line break: 97 in all.
    EXPECT_EQ(gcm.out.size(), 4 + 64 + 1 + 3 + 24 + 1U);
    const CliResult again = RunArgs({"derive", "--cipher", "ChaCha20", "--mode", "Poly1305", "--pass", "pw"});
    // Same key, a fresh random IV.
    EXPECT_EQ(gcm.out.substr(0, 69), again.out.substr(0, 69));
    // Index 69 is 4 + 64 + 1, the start of the IV line, so the earlier part is the key line and
    // this part the IV line.
    EXPECT_NE(gcm.out.substr(69), again.out.substr(69));

    const CliResult wrap = RunArgs({"derive", "--cipher", "id-aes256-wrap", "--method", "random"});
    // Only the key line is printed for this cell, with no IV line after it.
    EXPECT_EQ(wrap.out.size(), 4 + 64 + 1U);
    const CliResult b2k1 =
        RunArgs({"derive", "--cipher", "des-cbc", "--method", "BytesToKey", "--pass", "pw"});
    const CliResult b2k2 =
        RunArgs({"derive", "--cipher", "des-cbc", "--method", "BytesToKey", "--pass", "pw"});
    // BytesToKey derives the IV from the pass phrase as well, so the whole output repeats, unlike
    // the random IV above. The next check makes sure that an IV line is really there to compare.
    EXPECT_EQ(b2k1.out, b2k2.out);
    EXPECT_NE(b2k1.out.find("\niv "), std::string::npos);
    // Simple folds the pass phrase into the key: its bytes, then zeros.
    const CliResult simple =
        RunArgs({"derive", "--cipher", "aes-128-ecb", "--method", "simple", "--pass", "abc"});
    // "abc" is 61 62 63 in ASCII; 13 zero bytes, 26 digits, fill up the 16-byte key.
    EXPECT_EQ(simple.out, "key 616263" + std::string(26, '0') + "\n");
}

// BytesToKey from its definition, worked out with Python's hashlib: D1 = SHA-256("a\0b"),
// D2 = SHA-256(D1 || "a\0b"); key || IV = D1. A zero byte of a hex pass phrase does not end it.
TEST(DeriveCommand, HexPassPhraseCountsPastAZeroByte)
{
    // AES-128 CBC needs 16 bytes of key and 16 of IV, just the 32 bytes of one SHA-256. So the key
    // line is the first half of D1 and the IV line the second. One iteration keeps D1 a single
    // hash.
    const CliResult result =
        RunArgs({"derive", "--cipher", "aes-128-cbc", "--method", "bytestokey", "--pass", "610062",
                 "--pass-form", "hex", "--digest", "sha256", "--iterations", "1"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "key 59B271AE1BBCB1D31D41929817F4B16F\niv B439EB4F31520B5AD1D5CE98920A7138\n");
}

// SipHash keys are brought to length as the window does; Poly1305 keys only with --pad-key, as
// zero bytes in r or s make its tags easy to forge.
TEST(MacCommand, SipHashAndPoly1305KeysAreBroughtToLengthWithANote)
{
    const CliResult shortKey =
        RunArgs({"mac", "--digest", "SipHash", "--key", "0011223344556677", "--data", "m"});
    const CliResult padded = RunArgs(
        {"mac", "--digest", "siphash", "--key", "0011223344556677" + std::string(16, '0'), "--data", "m"});
    ASSERT_EQ(shortKey.code, 0);
    // The note goes to standard error, so standard output holds the bare MAC and can be compared.
    // The key is 8 bytes, padded with 8 zero bytes to 16; a key of full length gives no note.
    EXPECT_EQ(shortKey.out, padded.out);
    EXPECT_NE(shortKey.err.find("padded"), std::string::npos);
    EXPECT_EQ(padded.err, "");

    // Seventy digits are 35 bytes, three more than Poly1305 takes. Below, substr(0, 64) keeps the
    // first 32 bytes, which shows that --pad-key cuts at the end.
    const std::string key70(70, 'A');
    const CliResult refused = RunArgs({"mac", "--digest", "Poly1305", "--key", key70, "--data", "m"});
    EXPECT_EQ(refused.code, 3);
    EXPECT_NE(refused.err.find("--key has 35 bytes; Poly1305 takes a 32-byte key"), std::string::npos)
        << refused.err;
    const CliResult longKey =
        RunArgs({"mac", "--digest", "Poly1305", "--key", key70, "--pad-key", "--data", "m"});
    const CliResult cut =
        RunArgs({"mac", "--digest", "Poly1305", "--key", key70.substr(0, 64), "--data", "m"});
    EXPECT_EQ(longKey.out, cut.out);
    EXPECT_NE(longKey.err.find("cut"), std::string::npos);
    const CliResult hmac = RunArgs({"mac", "--digest", "SHA-256", "--key", "00", "--pad-key", "--data", "m"});
    // HMAC takes a key of any length, so --pad-key with it is a usage error and is not ignored.
    EXPECT_EQ(hmac.code, 2);
}

TEST(VerifyCommand, MatchExitsZeroAndAnyChangeExitsOne)
{
    const CliResult mac = RunArgs({"mac", "--key", "0102", "--data", "Test message"});
    ASSERT_EQ(mac.code, 0);
    // Drops the final line break. The 64 digits that remain are a 32-byte MAC, as no --digest was
    // given and SHA3-256 is the default.
    const std::string value = mac.out.substr(0, mac.out.size() - 1);
    const CliResult match =
        RunArgs({"verify", "--key", "0102", "--data", "Test message", "--expected", value});
    EXPECT_EQ(match.code, 0);
    EXPECT_EQ(match.out, "HMAC matches data\n");

    std::string changed = value;
    // Picks a digit that differs from the present one, whatever it is, so the value is changed in
    // each run.
    changed[5] = changed[5] == 'A' ? 'B' : 'A';
    // Besides a changed digit and another key, this tries a value cut to 62 digits and one with a
    // byte added. Both agree with the MAC as far as they overlap, so the lengths have to be
    // compared too.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--key", "0102", "--data", "Test message", "--expected", changed},
             {"--key", "0102", "--data", "Test message", "--expected", value.substr(0, 62)},
             {"--key", "0102", "--data", "Test message", "--expected", value + "00"},
             {"--key", "0103", "--data", "Test message", "--expected", value},
         }) {
        const CliResult result = RunArgs(Join({"verify"}, args));
        EXPECT_EQ(result.code, 1) << args.back();
        EXPECT_EQ(result.out, "HMAC does NOT match data\n");
    }
    // Without a key the value is a bare digest, and verify says so rather than "HMAC".
    const CliResult digest = RunArgs({"verify", "--data", "Test message", "--expected", value});
    // The expected value is an HMAC and so differs from the plain digest of the same data. The
    // point here is the wording and the exit code.
    EXPECT_EQ(digest.code, 1);
    EXPECT_EQ(digest.out, "SHA3-256 digest does NOT match data\n");
    const std::vector<std::string> sip{"--digest", "SipHash", "--key", kKey128, "--data", "m"};
    const CliResult sipMac = RunArgs(Join({"mac"}, sip));
    const CliResult sipMatch =
        RunArgs(Join(Join({"verify"}, sip), {"--expected", sipMac.out.substr(0, sipMac.out.size() - 1)}));
    EXPECT_EQ(sipMatch.code, 0);
    EXPECT_EQ(sipMatch.out, "SipHash matches data\n");
    const CliResult json = RunArgs({"verify", "--json", "--key", "0102", "--data", "x", "--expected", value});
    // --json changes the form of the answer, not the exit code, so scripts can still rely on 1 for
    // a mismatch.
    EXPECT_EQ(json.code, 1);
    EXPECT_NE(json.out.find("\"match\":false"), std::string::npos);
}

TEST(HelpOption, EveryCommandDescribesItself)
{
    for (const char* command : {"list", "encrypt", "decrypt", "derive", "mac", "verify"}) {
        const CliResult result = RunArgs({command, "--help"});
        EXPECT_EQ(result.code, 0) << command;
        // rfind with position 0 tests only the start of the text, so the usage line has to come
        // first.
        EXPECT_EQ(result.out.rfind(std::string("Usage: varnel-cli ") + command, 0), 0U) << command;
    }
    const CliResult general = RunArgs({"--help"});
    EXPECT_EQ(general.code, 0);
    EXPECT_NE(general.out.find("Exit codes:"), std::string::npos);
}

// One failing run: the arguments and standard input to give it, and the exit code and message to
// expect. The name becomes part of the test's name.
struct ErrorRow {
    const char* name;
    std::vector<std::string> args;
    std::string stdinText;
    // In the table 1 is a failed authentication or integrity check, 2 a wrong or missing option, 3
    // a value or input that cannot be read or used, and 4 an operation that fails, such as bad
    // padding or output that cannot be written.
    int code;
    const char* message; // a part of the message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorRow. Without it a failing test would print the raw bytes of the row.
void PrintTo(const ErrorRow& row, std::ostream* out)
{
    *out << row.name;
}

// Adds nothing of its own; it ties the parameter type to the test below.
class ErrorPaths : public testing::TestWithParam<ErrorRow>
{
};

TEST_P(ErrorPaths, ExitCodeAndMessage)
{
    const ErrorRow& row = GetParam();
    const CliResult result = RunArgs(row.args, row.stdinText);
    EXPECT_EQ(result.code, row.code) << result.err;
    // Only a part is compared, so a row can name the words that matter and leave the rest of the
    // message free to change.
    EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
    // A failure prints no result.
    EXPECT_EQ(result.out, "");
}

// Has the right length, 16 bytes, so the rows that use it get past the check on tag length. It
// must be defined before kErrorRows, which copies it during initialisation.
const std::string kGcmTag = "00112233445566778899AABBCCDDEEFF";

// Sizes sit right at the limits, so a row meets only the check it names. 28 digits are a 14-byte
// nonce, one over CCM's 13; 30 digits are 15 bytes, a partial block, while 32 digits make a whole
// block that fails later, on its padding. Positions in messages count from 1: in "00zz" the first
// bad digit is at 3. Rows with several faults also fix the order of checks: an unknown option is
// reported before the missing cipher.
const ErrorRow kErrorRows[] = {
    {"NoCommand", {}, "", 2, "Usage: varnel-cli COMMAND"},
    {"UnknownCommand", {"sign"}, "", 2, "unknown command 'sign'"},
    {"UnknownOption", {"encrypt", "--colour"}, "", 2, "unknown option --colour"},
    {"OptionTwice", {"mac", "--key", "00", "--key", "01"}, "", 2, "--key is given twice"},
    {"MissingValue", {"mac", "--key"}, "", 2, "--key needs a value"},
    {"MissingCipher", {"encrypt", "--key", "00"}, "", 2, "--cipher is missing"},
    {"UnknownCipher", {"encrypt", "--cipher", "rc5"}, "", 2, "unknown cipher 'rc5'"},
    {"ModeNeeded", {"encrypt", "--cipher", "AES-256"}, "", 2, "AES-256 needs --mode, one of: OCB, GCM"},
    {"ModeNotOffered",
     {"encrypt", "--cipher", "AES-192", "--mode", "XTS"},
     "",
     2,
     "AES-192 has no mode 'XTS'"},
    {"KeyMissing", {"encrypt", "--cipher", "aes-128-ecb", "--data", "x"}, "", 2, "--key is missing"},
    {"KeyTooShort",
     {"encrypt", "--cipher", "AES-256", "--mode", "CBC", "--key", "0011", "--iv", kIv16},
     "",
     3,
     "--key has 2 bytes; AES-256 CBC takes a 32-byte key (64 hex digits)"},
    {"KeyNotHex",
     {"encrypt", "--cipher", "aes-128-ecb", "--key", "00zz"},
     "",
     3,
     "--key holds a character that is not a hex digit at position 3"},
    {"KeyOddDigits",
     {"encrypt", "--cipher", "aes-128-ecb", "--key", "001"},
     "",
     3,
     "odd number of hex digits (3)"},
    {"IvMissing",
     {"encrypt", "--cipher", "aes-128-cbc", "--key", kKey128},
     "",
     2,
     "--iv is missing: AES-128 CBC takes a 16-byte IV"},
    {"IvWrongLength",
     {"encrypt", "--cipher", "aes-128-cbc", "--key", kKey128, "--iv", kIv12},
     "",
     3,
     "AES-128 CBC takes a 16-byte IV (32 hex digits)"},
    {"NonceWrongLength",
     {"encrypt", "--cipher", "aes-128-ccm", "--key", kKey128, "--iv", kIv16.substr(0, 28)},
     "",
     3,
     "AES-128 CCM takes a nonce of 7 to 13 bytes"},
    {"IvForEcb",
     {"encrypt", "--cipher", "aes-128-ecb", "--key", kKey128, "--iv", kIv16},
     "",
     2,
     "takes no IV"},
    {"AadForCbc", Join({"encrypt", "--aad", "x"}, Cbc()), "", 2, "not an AEAD mode"},
    {"TagMissing", Join({"decrypt", "--data", "00"}, Gcm()), "", 2, "--tag is missing"},
    {"TagShort", Join({"decrypt", "--data", "00", "--tag", "0011"}, Gcm()), "", 3, "the tag is 16 bytes"},
    {"TagMismatch", Join({"decrypt", "--data", "00112233", "--tag", kGcmTag}, Gcm()), "", 1,
     "authentication failed"},
    {"UnwrapDamaged",
     {"decrypt", "--cipher", "aes-128-wrap", "--key", kKey128, "--data", std::string(48, 'A')},
     "",
     1,
     "integrity check"},
    {"WrapTooShort",
     {"encrypt", "--cipher", "AES-128", "--mode", "Wrap", "--key", kKey128, "--data", "short"},
     "",
     3,
     "wraps at least 16 bytes in whole 8-byte blocks; the input has 5 bytes"},
    {"BadPadding", Join({"decrypt", "--data", std::string(32, '0')}, Cbc()), "", 4,
     "padding of the last block"},
    {"PartialBlock", Join({"decrypt", "--data", std::string(30, '0')}, Cbc()), "", 3, "whole 16-byte blocks"},
    {"XtsTooShort",
     {"encrypt", "--cipher", "aes-128-xts", "--key", kKey256, "--iv", kIv16, "--data", "short"},
     "",
     3,
     "needs at least 16 bytes"},
    {"XtsEqualHalves",
     {"encrypt", "--cipher", "aes-128-xts", "--key", kKey128 + kKey128, "--iv", kIv16, "--data",
      "sixteen bytes..."},
     "",
     3,
     "two halves are equal"},
    {"OptionTooLarge", Join({"encrypt", "--aad", std::string(65535, 'x')}, Gcm()), "", 3,
     "larger than 65534 bytes"},
    // A cell that takes its message whole takes at most 16 MiB.
    {"WrapInputTooLarge",
     {"encrypt", "--cipher", "aes-128-wrap-pad", "--key", kKey128},
     std::string((size_t{1} << 24) + 1, 'x'),
     3,
     "longer than 16777216 bytes, the most AES-128 Wrap Pad takes"},
    // An AEAD cleartext for standard output waits in memory for its tag, 16 MiB at most.
    {"HeldCleartextTooLong", Join({"decrypt", "--in-form", "raw", "--tag", kGcmTag}, Gcm()),
     std::string((size_t{1} << 24) + 1, '\0'), 3, "give --out FILE"},
    {"HexInputOdd", Join({"decrypt", "--data", "ABC"}, Cbc()), "", 3, "odd number of hex digits"},
    {"Base64InputBroken", Join({"decrypt", "--in-form", "base64", "--data", "AB=C"}, Cbc()), "", 3,
     "not valid Base64"},
    {"EnvUnset", {"mac", "--key", "env:VARNEL_TEST_UNSET_VARIABLE", "--data", "x"}, "", 3, "is not set"},
    {"FileMissing",
     {"mac", "--in", "/nonexistent/varnel", "--key", "01"},
     "",
     3,
     "cannot read /nonexistent/varnel"},
    {"StdinTwice", Join({"encrypt", "--key", "-", "--cipher", "aes-128-ecb"}, {}), kKey128, 2,
     "cannot both read standard input"},
    {"RawToTerminal", Join({"encrypt", "--out-form", "raw"}, Cbc()), "x", 2, "give --out FILE"},
    {"FormNotOffered", Join({"encrypt", "--out-form", "text"}, Cbc()), "x", 2,
     "--out-form takes one of: hex, base64, raw"},
    {"UnwritableOutput", Join({"encrypt", "--out", "/nonexistent/dir/out"}, Cbc()), "x", 4, "cannot write"},
    {"RandomTakesNoPass",
     {"derive", "--cipher", "aes-128-ecb", "--method", "random", "--pass", "x"},
     "",
     2,
     "--pass does not apply to Random"},
    {"IterationsForScrypt",
     {"derive", "--cipher", "aes-128-ecb", "--pass", "x", "--iterations", "5"},
     "",
     2,
     "--iterations does not apply to SCrypt"},
    {"PassMissing", {"derive", "--cipher", "aes-128-ecb", "--method", "pbkdf2"}, "", 2, "--pass is missing"},
    {"UnknownMethod",
     {"derive", "--cipher", "aes-128-ecb", "--method", "argon2"},
     "",
     2,
     "unknown method 'argon2'"},
    {"KdfDigestIsAMac",
     {"derive", "--cipher", "aes-128-ecb", "--method", "pbkdf2", "--pass", "x", "--digest", "SipHash"},
     "",
     2,
     "unknown digest 'SipHash'"},
    {"NotANumber",
     {"derive", "--cipher", "aes-128-ecb", "--pass", "x", "--n", "14k"},
     "",
     2,
     "--n takes a whole number"},
    {"ScryptOverMemory",
     {"derive", "--cipher", "aes-128-ecb", "--pass", "x", "--n", "19"},
     "",
     4,
     "more than the limit of 536870912 bytes"},
    {"ScryptExponentZero",
     {"derive", "--cipher", "aes-128-ecb", "--pass", "x", "--n", "0"},
     "",
     2,
     "--n takes 1 to 30"},
    {"ScryptExponent31",
     {"derive", "--cipher", "aes-128-ecb", "--pass", "x", "--n", "31"},
     "",
     2,
     "--n takes 1 to 30"},
    {"ScryptSmallR",
     {"derive", "--cipher", "aes-128-ecb", "--pass", "x", "--n", "16", "--r", "1"},
     "",
     2,
     "below 2^(16 r)"},
    {"ScryptZeroP",
     {"derive", "--cipher", "aes-128-ecb", "--pass", "x", "--p", "0"},
     "",
     2,
     "--p takes 1 at least"},
    {"Pbkdf2ZeroIterations",
     {"derive", "--cipher", "aes-128-ecb", "--method", "pbkdf2", "--pass", "x", "--iterations", "0"},
     "",
     2,
     "--iterations takes 1 at least"},
    {"SipHashWithoutKey",
     {"mac", "--digest", "SipHash", "--data", "x"},
     "",
     2,
     "SipHash is a MAC and needs a key"},
    {"EmptyMacKey", {"mac", "--key", "", "--data", "x"}, "", 3, "--key holds no hex digits"},
    {"ExpectedMissing", {"verify", "--data", "x"}, "", 2, "--expected is missing"},
    {"ExpectedNotHex",
     {"verify", "--data", "x", "--expected", "XYZ"},
     "",
     3,
     "--expected holds a character that is not a hex digit at position 1"},
};

INSTANTIATE_TEST_SUITE_P(Cli, ErrorPaths, testing::ValuesIn(kErrorRows),
                         [](const testing::TestParamInfo<ErrorRow>& row) {
                             // GoogleTest would otherwise number the rows. Names must be unique
                             // and hold only letters and digits, giving for example
                             // Cli/ErrorPaths.ExitCodeAndMessage/KeyNotHex.
                             return std::string(row.param.name);
                         });

TEST(JsonOption, FailuresAreOneJsonObjectOnStandardOutput)
{
    // The same mistake as in the KeyOddDigits row. There the message goes to standard error; with
    // --json it moves to standard output, and standard error stays empty.
    const CliResult result = RunArgs({"encrypt", "--json", "--cipher", "aes-128-ecb", "--key", "001"});
    EXPECT_EQ(result.code, 3);
    EXPECT_EQ(
        result.out,
        "{\"error\":\"--key holds an odd number of hex digits (3); each byte takes two\",\"exit\":3}\n");
    EXPECT_EQ(result.err, "");
}

// JSON text is UTF-8: a path or name may hold any bytes, and those that form no character (a
// stray continuation byte, a cut sequence, an overlong form, a surrogate) stand as U+FFFD, while
// the characters around them, of every length, stay as they are.
TEST(JsonOption, BytesThatAreNotUtf8BecomeTheReplacementCharacter)
{
    const struct {
        const char* bytes;
        const char* quoted;
    } rows[] = {
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\x91", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\x91\""},
        {"a\xFF"
         "b",
         "\"a\\ufffdb\""},
        {"\x80", "\"\\ufffd\""},
        {"cut\xE2\x82", "\"cut\\ufffd\\ufffd\""},
        {"\xC0\xAF", "\"\\ufffd\\ufffd\""},
        {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"tab\t\x01", "\"tab\\t\\u0001\""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(JsonObject::Quote(row.bytes), row.quoted) << row.bytes;
        // Checks the output on its own account, so a wrong expected string in the table cannot
        // hide text that is not UTF-8.
        EXPECT_TRUE(IsUtf8(JsonObject::Quote(row.bytes))) << row.bytes;
    }
}

TEST(JsonOption, CleartextThatIsNotTextComesAsHex)
{
    // Byte FF never occurs in UTF-8, so this cleartext cannot be carried as a JSON text.
    const CliResult encrypted = RunArgs(Join({"encrypt", "--in-form", "hex", "--data", "00FF41"}, Cbc()));
    ASSERT_EQ(encrypted.code, 0);
    // The ciphertext is passed on with its final line break, which the hex reader skips. No
    // --out-form is given: the command chooses hex itself and says so in "form".
    const CliResult decrypted = RunArgs(Join({"decrypt", "--json", "--data", encrypted.out}, Cbc()));
    ASSERT_EQ(decrypted.code, 0);
    EXPECT_EQ(JsonField(decrypted.out, "form"), "hex");
    EXPECT_EQ(JsonField(decrypted.out, "cleartext"), "00FF41");
}

// The value of "key":"..." in a one-line JSON object, its escapes undone (those JsonObject writes:
// \" \\ \n \r \t \uXXXX below 0x80).
std::string JsonString(const std::string& json, const std::string& key)
{
    // The marker includes the colon and the opening quote, so it matches a key with a string value
    // and not the same word inside some text. The key has to be present in the object.
    const std::string marker = "\"" + key + "\":\"";
    std::string value;
    // Stops at the first quote that is not escaped; an escaped one is consumed in the body
    // together with its backslash.
    for (size_t at = json.find(marker) + marker.size(); at < json.size() && json[at] != '"'; ++at) {
        if (json[at] != '\\') {
            value += json[at];
            continue;
        }
        const char escaped = json[++at];
        if (escaped == 'u') {
            value += static_cast<char>(std::stoi(json.substr(at + 1, 4), nullptr, 16));
            at += 4;
        } else {
            // The last branch covers \" and \\, which stand for the character itself.
            value += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped == 't' ? '\t' : escaped;
        }
    }
    return value;
}

// --json carries exactly the bytes --out writes, but for the line break that ends a text form in a
// file: cleartexts that end in a line feed, CR LF, a zero byte or nothing, in every form; the
// derived bytes; and Base64 in lines (--salted) whose last line is full.
TEST(JsonOption, CarriesExactlyTheBytesTheOutputFileHolds)
{
    const std::string path = TempPath("json");
    // Runs the same arguments twice, once with --json and once with --out, so they must give the
    // same result each time; hence the fixed salt below. A failed ASSERT leaves only this lambda:
    // the test is marked failed, but the later cases still run.
    const auto same = [&](std::vector<std::string> args, const char* field) {
        const CliResult json = RunArgs(Join(args, {"--json"}));
        ASSERT_EQ(json.code, 0) << json.err;
        const CliResult file = RunArgs(Join(args, {"--out", path}));
        ASSERT_EQ(file.code, 0) << file.err;
        std::string written = ReadFileBytes(path);
        // Removed before the checks, as a failed one returns early and would leave the file
        // behind.
        std::remove(path.c_str());
        // The form is read from the answer and not from the arguments, so the form actually used
        // decides. Text is written to the file as it is: for 41420A the final 0A belongs to the
        // cleartext, and removing it here would report a false difference.
        if (JsonField(json.out, "form") != "text") {
            ASSERT_TRUE(written.ends_with("\n"));
            written.pop_back();
        }
        EXPECT_EQ(JsonString(json.out, field), written) << json.out;
    };
    for (const char* clear : {"41420A", "41420D0A", "414200", "4142", "0A"}) {
        SCOPED_TRACE(clear);
        // The cleartext is given in hex so that line breaks and the zero byte reach the cipher
        // exactly as listed.
        const CliResult sealed = RunArgs(Join({"encrypt", "--in-form", "hex", "--data", clear}, Cbc()));
        ASSERT_EQ(sealed.code, 0) << sealed.err;
        for (const char* form : {"text", "hex", "base64"}) {
            SCOPED_TRACE(form);
            same(Join({"decrypt", "--out-form", form, "--data", sealed.out}, Cbc()), "cleartext");
        }
    }
    // 48 bytes are exactly 64 Base64 characters with no padding sign, so a stray line break after
    // a full line would show up as a difference.
    same({"derive", "--length", "48", "--method", "pbkdf2", "--pass", "x", "--out-form", "base64"}, "bytes");
    // "Salted__", the salt and 32 bytes of ciphertext: 48 bytes, one full line of 64 characters.
    same({"encrypt", "--cipher", "aes-128-cbc", "--salted", "--pass", "x", "--salt", "0102030405060708",
          "--data", "seventeen bytes.."},
         "ciphertext");
}

} // namespace
