// The command line gives what the window's code paths give for the same inputs: the buffer-level
// cipher operations over every catalogue cell, the derivations, and the MAC and digest functions.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/CliRun.h"
#include "cli/options/Choices.h"
#include "buffer/AutoBuff.h"
#include "buffer/Base64Codec.h"
#include "buffer/HexCodec.h"
#include "crypto/ciphers/BufferCipher.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/mac/Mac.h"
#include "tests/support/OfferedCells.h"
#include "tests/support/Hex.h"
#include "tests/support/Patterns.h"

namespace Veltra {

// Names the cell a parameterized test runs with.
void PrintTo(Cell cell, std::ostream* out)
{
    *out << DisplayName(cell.cipher) << " " << DisplayName(cell.mode);
}

} // namespace Veltra

namespace {

using Veltra::Cell;

// The tests compare this text as plain strings with what the command prints, so letter case
// counts: ToHex must write hex digits in the same case as the command.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    return ToHex(bytes);
}

// Builds the suffix googletest gives each parameterized test. Such names may hold only letters,
// digits and underscores and must be unique, so all other characters become underscores: AES-128
// with CBC gives AES_128_CBC. Two cells whose names differ only in punctuation would collide.
std::string CellName(const testing::TestParamInfo<Cell>& info)
{
    const Cell cell = info.param;
    // Stream is spelled "none" in the test name only; the --mode argument further down still
    // passes the mode's own display name.
    std::string name = std::string(Veltra::DisplayName(cell.cipher)) + "_" +
                       (cell.mode == Veltra::ModeId::Stream ? "none" : Veltra::DisplayName(cell.mode));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class CellAgreement : public testing::TestWithParam<Cell>
{
};

// What the window's Encrypt shows for this cell, key, IV and cleartext: the ciphertext in hex and,
// for AEAD cells, the tag in hex.
void WindowEncrypt(Cell cell, const std::vector<uint8_t>& key, const std::vector<uint8_t>& iv,
                   const std::vector<uint8_t>& clear, const std::string& aadText, std::string& ciphertext,
                   std::string& tag)
{
    // The googletest ASSERT macros return from the function they stand in and need it to be void,
    // so the results go out through the two string parameters. A failure here ends this helper
    // alone: the calling test carries on with whatever the strings then hold.
    Veltra::SymCryptoCtx ctx;
    ASSERT_TRUE(ctx.SelectCipher(cell));
    // An empty vector stands for a cell that takes no IV, so the context is then left without one.
    if (!iv.empty())
        ctx.SetIv(iv);
    ctx.SetKey(key);
    AutoBuff in;
    AutoBuff out;
    ASSERT_TRUE(in.Assign(clear.data(), static_cast<int32_t>(clear.size())));
    if (Veltra::IsAeadCell(cell)) {
        AutoBuff tagBuff;
        AutoBuff aad;
        aad.AssignText(aadText.c_str());
        ASSERT_EQ(Veltra::AeadEncryptBuffer(ctx, in, out, tagBuff, aad, 0), Veltra::CipherResult::Ok);
        // AeadEncryptBuffer is given no text form, so ciphertext and tag are turned into hex in
        // place here, while EncryptBuffer below is asked for hex directly. In that other branch
        // the tag parameter is not touched.
        HexEncode(out);
        HexEncode(tagBuff);
        tag = tagBuff.Text();
    } else {
        ASSERT_EQ(Veltra::EncryptBuffer(ctx, in, out, Veltra::TextForm::Hex), Veltra::CipherResult::Ok);
    }
    ciphertext = out.Text();
}

// Runs one cell through both paths with the same inputs. The window's result is made first and is
// then the yardstick three times: for encryption by cipher and mode, for encryption by library
// name, and as the input to the command's decryption.
TEST_P(CellAgreement, EncryptGivesTheWindowsCiphertextAndDecryptReturnsTheCleartext)
{
    const Cell cell = GetParam();
    const bool aead = Veltra::IsAeadCell(cell);
    // Key and IV depend only on the cell's cipher and mode indexes, so a failing cell fails again
    // with the same bytes. Lengths come from the cell itself, since they differ from cipher to
    // cipher and mode to mode.
    const std::vector<uint8_t> key = Pattern(Veltra::CellKeyLength(cell), Veltra::Index(cell.cipher));
    const std::vector<uint8_t> iv = Veltra::CellTakesIv(cell)
                                        ? Pattern(Veltra::CellIvLength(cell), Veltra::Index(cell.mode) + 40)
                                        : std::vector<uint8_t>();
    const std::string keyHex = Hex(key);
    const std::string ivHex = Hex(iv);
    // 32 bytes suit every cell: whole 8-byte blocks for the wraps, over one block for XTS.
    const std::vector<uint8_t> clear = Pattern(32, 99);
    const std::string aadText = "header v1";

    std::string windowCiphertext;
    std::string windowTag;
    WindowEncrypt(cell, key, iv, clear, aadText, windowCiphertext, windowTag);

    // The order matters: --cipher and --mode with their values must stay the first four elements,
    // because the run by library name below skips exactly those four and reuses the rest.
    std::vector<std::string> args = {"--cipher", Veltra::DisplayName(cell.cipher),
                                     "--mode",   Veltra::DisplayName(cell.mode),
                                     "--key",    keyHex};
    if (!ivHex.empty())
        args.insert(args.end(), {"--iv", ivHex});
    if (aead)
        args.insert(args.end(), {"--aad", aadText});

    std::vector<std::string> encrypt = {"encrypt", "--json", "--in-form", "hex", "--data", Hex(clear)};
    encrypt.insert(encrypt.end(), args.begin(), args.end());
    const CliResult encrypted = RunArgs(encrypt);
    ASSERT_EQ(encrypted.code, 0) << encrypted.out << encrypted.err;
    // The triple-DES wrap (RFC 3217) draws a random IV for every wrap: only its length can agree.
    const bool randomised = cell == Cell{Veltra::CipherId::TripleDes3Keys, Veltra::ModeId::Wrap};
    if (randomised) {
        // Both sizes count hex digits. The wrap adds an 8-byte IV and an 8-byte checksum to the 32
        // bytes of cleartext, which makes 48 bytes or 96 digits whatever IV was drawn.
        EXPECT_EQ(JsonField(encrypted.out, "ciphertext").size(), windowCiphertext.size());
        // Its own wrap, then, unwraps to the cleartext.
        std::vector<std::string> unwrap = {"decrypt", "--out-form", "hex", "--data",
                                           JsonField(encrypted.out, "ciphertext")};
        unwrap.insert(unwrap.end(), args.begin(), args.end());
        const CliResult unwrapped = RunArgs(unwrap);
        EXPECT_EQ(unwrapped.code, 0) << unwrapped.err;
        EXPECT_EQ(unwrapped.out, Hex(clear) + "\n");
    } else {
        EXPECT_EQ(JsonField(encrypted.out, "ciphertext"), windowCiphertext);
    }
    // This runs for cells without a tag too: windowTag is then still empty, so JsonField must also
    // give an empty string for them.
    EXPECT_EQ(JsonField(encrypted.out, "tag"), windowTag);

    // The same cell by its library name gives the same bytes, unless that name is also the
    // window's name of a cipher with several modes ("chacha20"), which then needs --mode.
    const std::string library = Veltra::CellLibraryName(cell);
    if (!SameName(library, Veltra::DisplayName(cell.cipher)) && !randomised) {
        std::vector<std::string> byName = {"encrypt", "--json",   "--in-form", "hex",
                                           "--data",  Hex(clear), "--cipher",  library};
        // Starting at element 4 drops --cipher and --mode with their values, since the library
        // name stands for both; the key, and the IV and associated data where present, are kept.
        byName.insert(byName.end(), args.begin() + 4, args.end());
        const CliResult named = RunArgs(byName);
        ASSERT_EQ(named.code, 0) << named.err;
        EXPECT_EQ(JsonField(named.out, "ciphertext"), windowCiphertext);
    }

    // The input is the window's ciphertext, not the command's own, so this proves that one side
    // reads what the other wrote. It holds for the triple-DES wrap as well, because the random IV
    // travels inside the wrapped data.
    std::vector<std::string> decrypt = {"decrypt", "--out-form", "hex", "--data", windowCiphertext};
    if (aead)
        decrypt.insert(decrypt.end(), {"--tag", windowTag});
    decrypt.insert(decrypt.end(), args.begin(), args.end());
    const CliResult decrypted = RunArgs(decrypt);
    ASSERT_EQ(decrypted.code, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, Hex(clear) + "\n");
}

// Googletest calls OfferedCells() while it registers the tests, before any test body runs, so the
// list cannot rely on a BuildCipherTable call made inside one of the tests below.
INSTANTIATE_TEST_SUITE_P(EveryCell, CellAgreement, testing::ValuesIn(OfferedCells()), CellName);

TEST(CipherAgreement, Base64OutputIsTheWindowsBase64AndReadsBack)
{
    // Each test that sets up its own context builds the table itself, so that it also works when
    // run alone through a filter. Several of them can run in one process, so a repeated call must
    // succeed too.
    ASSERT_TRUE(Veltra::BuildCipherTable());
    const std::string key = Hex(Pattern(16, 1));
    const std::string iv = Hex(Pattern(16, 2));
    Veltra::SymCryptoCtx ctx;
    ASSERT_TRUE(ctx.SelectCipher({Veltra::CipherId::Aes128, Veltra::ModeId::Cbc}));
    ctx.SetIv(Pattern(16, 2));
    ctx.SetKey(Pattern(16, 1));
    AutoBuff in;
    AutoBuff out;
    in.AssignText("Test message");
    ASSERT_EQ(Veltra::EncryptBuffer(ctx, in, out, Veltra::TextForm::Base64), Veltra::CipherResult::Ok);

    const std::vector<std::string> cell = {"--cipher", "AES-128", "--mode", "CBC", "--key", key, "--iv", iv};
    std::vector<std::string> encrypt = {"encrypt", "--out-form", "base64"};
    encrypt.insert(encrypt.end(), cell.begin(), cell.end());
    // With no --data argument the cleartext is the second argument of RunArgs, which the command
    // reads as its standard input.
    const CliResult encrypted = RunArgs(encrypt, "Test message");
    ASSERT_EQ(encrypted.code, 0) << encrypted.err;
    EXPECT_EQ(encrypted.out, std::string(out.Text()) + "\n");

    std::vector<std::string> decrypt = {"decrypt", "--in-form", "base64"};
    decrypt.insert(decrypt.end(), cell.begin(), cell.end());
    // Line breaks inside Base64 are white space, as in the window's box.
    std::string wrapped = out.Text();
    // The 12-byte message is padded to one 16-byte block, which is 24 Base64 characters, so offset
    // 8 falls inside the text, after two whole groups of four.
    wrapped.insert(8, "\r\n");
    const CliResult decrypted = RunArgs(decrypt, wrapped);
    ASSERT_EQ(decrypted.code, 0) << decrypted.err;
    // Decrypted text comes out exactly as it was, with no newline added, unlike the hex and Base64
    // results, which end with one.
    EXPECT_EQ(decrypted.out, "Test message");
}

// The short form of each derivation, beside the context's own derivation called as the window
// calls it.
TEST(DeriveAgreement, KeysAreTheDerivationsOfTheWindowsDefaults)
{
    ASSERT_TRUE(Veltra::BuildCipherTable());
    const Cell cell{Veltra::CipherId::Aes256, Veltra::ModeId::Cbc};
    AutoBuff pass;
    AutoBuff salt;
    pass.AssignText("Wow, a demo pass phrase for trials!");
    // The same eight bytes are passed to the command below as a1b2c3d4e5f60718, so the two must be
    // changed together.
    const uint8_t saltBytes[] = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18};
    salt.Assign(saltBytes, sizeof saltBytes);
    const EVP_MD* blake2s = Veltra::FindDigest(Veltra::DigestId::Blake2s);

    struct Row {
        const char* method;
        bool salted;
    };
    for (const Row row :
         {Row{"scrypt", true}, Row{"pbkdf2", true}, Row{"pkcs12", true}, Row{"bytestokey", true},
          Row{"simple", false}, Row{"pbkdf2", false}, Row{"bytestokey", false}}) {
        SCOPED_TRACE(std::string(row.method) + (row.salted ? " salted" : " unsalted"));
        // A new context for each row keeps the key and IV of one derivation from being taken for
        // the result of the next.
        Veltra::SymCryptoCtx ctx;
        ASSERT_TRUE(ctx.SelectCipher(cell));
        AutoBuff noSalt;
        const AutoBuff& useSalt = row.salted ? salt : noSalt;
        const std::string m = row.method;
        // The costs written out here are those the command must use when given none. 16384 is 2 to
        // the power 14, which the command's --n option writes as 14.
        if (m == "scrypt")
            ASSERT_TRUE(ctx.DeriveScrypt(pass, useSalt, 16384, 8, 1, 0x20000000));
        else if (m == "pbkdf2")
            ASSERT_TRUE(ctx.DerivePbkdf2(pass, useSalt, blake2s, 1000));
        else if (m == "pkcs12")
            ASSERT_TRUE(ctx.DerivePkcs12(pass, useSalt, blake2s, 1000, 1));
        else if (m == "bytestokey")
            ASSERT_TRUE(ctx.DeriveBytesToKey(pass, blake2s, row.salted ? saltBytes : nullptr,
                                             row.salted ? 8 : 0, 1000));
        else
            ASSERT_TRUE(ctx.DeriveSimple(pass, noSalt));
        AutoBuff key;
        AutoBuff iv;
        ctx.KeyToHex(key);
        ctx.IvToHex(iv);

        std::vector<std::string> args = {"derive",   "--json", "--cipher", "aes-256-cbc",
                                         "--method", m,        "--pass",   pass.Text()};
        // An unsalted row passes no --salt at all, so the command has to derive without one: a
        // salt drawn in its place would change the key and fail the comparison.
        if (row.salted)
            args.insert(args.end(), {"--salt", "a1b2c3d4e5f60718"});
        const CliResult result = RunArgs(args);
        ASSERT_EQ(result.code, 0) << result.err;
        EXPECT_EQ(JsonField(result.out, "key"), key.Text());
        // Only BytesToKey derives its IV; the others draw one at random, of the mode's length.
        if (m == "bytestokey")
            EXPECT_EQ(JsonField(result.out, "iv"), iv.Text());
        else
            EXPECT_EQ(JsonField(result.out, "iv").size(), 32U);
    }
}

// Published vectors, with the 64-byte key of AES-256 XTS as the output length.
TEST(DeriveAgreement, KnownAnswersOfRfc7914)
{
    // RFC 7914 section 11: PBKDF2-HMAC-SHA256, P "passwd", S "salt", c 1, dkLen 64.
    const CliResult pbkdf2 =
        RunArgs({"derive", "--cipher", "aes-256-xts", "--method", "pbkdf2", "--pass", "passwd", "--salt",
                 "salt", "--salt-form", "text", "--iterations", "1", "--digest", "sha256"});
    ASSERT_EQ(pbkdf2.code, 0) << pbkdf2.err;
    // Only the start of the output is compared: "key " is 4 characters and 64 bytes of key are 128
    // hex digits. XTS also takes an IV, which this method draws at random, so what follows the key
    // cannot be fixed.
    EXPECT_EQ(pbkdf2.out.substr(0, 4 + 128),
              "key 55AC046E56E3089FEC1691C22544B605F94185216DDE0465E68B9D57C20DACBC"
              "49CA9CCCF179B645991664B39D77EF317C71B845B1E30BD509112041D3A19783");
    // RFC 7914 section 12: scrypt, P "password", S "NaCl", N 1024, r 8, p 16, dkLen 64.
    const CliResult scrypt = RunArgs({"derive", "--cipher", "aes-256-xts", "--pass", "password", "--salt",
                                      "NaCl", "--salt-form", "text", "--n", "10", "--r", "8", "--p", "16"});
    // No --method is given, so this run also relies on scrypt being the default, and --n 10 is the
    // exponent for N 1024.
    ASSERT_EQ(scrypt.code, 0) << scrypt.err;
    EXPECT_EQ(scrypt.out.substr(0, 4 + 128),
              "key FDBABE1C9D3472007856E7190D01E9FE7C6AD7CBC8237830E77376634B373162"
              "2EAF30D92E22A3886FF109279D9830DAC727AFB94A83EE6D8360CBDFA2CC0640");
}

TEST(DeriveAgreement, DefaultsAreTheWindowsBoxes)
{
    // ECB is chosen because it has no IV: with a fixed salt and no random IV in the output, two
    // runs can be compared as whole strings.
    const std::vector<std::string> cell = {"--cipher", "aes-128-ecb", "--pass", "pw", "--salt", "0011"};
    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"derive"};
        args.insert(args.end(), cell.begin(), cell.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return RunArgs(args).out;
    };
    // Besides the default costs, this shows that the method name is matched without regard to
    // case, as SCrypt here and scrypt elsewhere.
    EXPECT_EQ(run({}), run({"--method", "SCrypt", "--n", "14", "--r", "8", "--p", "1"}));
    EXPECT_EQ(run({"--method", "pbkdf2"}),
              run({"--method", "pbkdf2", "--iterations", "1000", "--digest", "Blake2-S"}));
    EXPECT_EQ(run({"--method", "pkcs12"}),
              run({"--method", "pkcs12", "--id", "1", "--digest", "blake2s256"}));
    // ECB takes no IV, so none is printed.
    EXPECT_EQ(run({}).find("iv"), std::string::npos);
}

// Every entry of the MAC box, with a key and (for the digests) without, beside MacBuffer and
// DigestBuffer called as the window calls them.
TEST(MacAgreement, EveryAlgorithmGivesTheWindowsValue)
{
    ASSERT_TRUE(Veltra::BuildCipherTable());
    AutoBuff data;
    data.AssignText("Test message");
    const std::string keyHex = Hex(Pattern(32, 5));
    AutoBuff key;
    key.AssignText(keyHex.c_str());
    HexDecode(key);
    AutoBuff noKey;

    using Veltra::DigestId;
    using Veltra::MacType;
    for (const DigestId d : Veltra::AllDigests) {
        SCOPED_TRACE(Veltra::DisplayName(d));
        const MacType type = d == DigestId::SipHash    ? MacType::SipHash
                             : d == DigestId::Poly1305 ? MacType::Poly1305
                                                       : MacType::Hmac;
        AutoBuff sized;
        // SipHash takes the first 16 bytes of the key, as the window cuts it.
        sized.Assign(key.Data(), d == DigestId::SipHash ? 16 : 32);
        AutoBuff expected;
        ASSERT_EQ(
            Veltra::MacBuffer(expected, data, sized, type, Veltra::FindDigest(d), Veltra::TextForm::Hex),
            Veltra::MacResult::Ok);
        // The command is given all 32 bytes of the key for every algorithm, so for SipHash it must
        // make the cut to 16 bytes itself to agree.
        const CliResult mac =
            RunArgs({"mac", "--digest", Veltra::DisplayName(d), "--key", keyHex}, "Test message");
        ASSERT_EQ(mac.code, 0) << mac.err;
        EXPECT_EQ(mac.out, std::string(expected.Text()) + "\n");

        // SipHash and Poly1305 exist only with a key, so the plain digest and verify steps are
        // left out for them.
        if (d == DigestId::SipHash || d == DigestId::Poly1305)
            continue;
        AutoBuff digest;
        ASSERT_EQ(Veltra::DigestBuffer(digest, data, Veltra::FindDigest(d), Veltra::TextForm::Base64, 0),
                  Veltra::DigestResult::Ok);
        // Leaving out --key makes the mac command give the plain digest. The library name is used
        // here and the display name above, so both spellings of each digest are tried.
        const CliResult plain = RunArgs(
            {"mac", "--digest", Veltra::LibraryName(d), "--out-form", "base64", "--data", "Test message"});
        ASSERT_EQ(plain.code, 0) << plain.err;
        EXPECT_EQ(plain.out, std::string(digest.Text()) + "\n");
        const CliResult verified = RunArgs({"verify", "--digest", Veltra::LibraryName(d), "--form", "base64",
                                            "--expected", digest.Text(), "--data", "Test message"});
        EXPECT_EQ(verified.code, 0) << verified.out;
    }
}

// A published answer catches an error that the window and the command share, which comparing the
// two with each other cannot show.
TEST(MacAgreement, KnownAnswerOfRfc4231)
{
    // RFC 4231 test case 2: HMAC-SHA-256 with key "Jefe".
    const CliResult result = RunArgs(
        {"mac", "--digest", "SHA-256", "--key", "4a656665", "--data", "what do ya want for nothing?"});
    ASSERT_EQ(result.code, 0);
    EXPECT_EQ(result.out, "5BDCC146BF60754E6A042426089575C75A003F089D2739839DEC58B964EC3843\n");
}

} // namespace
