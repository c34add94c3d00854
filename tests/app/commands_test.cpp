// The main window's commands (Generate, Encrypt, Decrypt, Authenticate, Verify) driven headless
// through the real dialog, as a user would use them.

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "MainWindowFixture.h"
#include "TextShapes.h"
#include "dialog/BalloonTip.h"
#include "tests/support/NamedRows.h"

using namespace MainIds;

namespace {

// Shown in the Cleartext box in place of a result. The line break counts as two characters, so the
// counter beside the box reads 26 for it: 21 + 2 + 3.
const char* const kDecryptionFailed = "--- Decryption failed\r\n:-(";

// Adds the steps the tests share to the main window fixture. The helpers the table rows call are
// public, because their lambdas work on the fixture from outside; the rest stays protected.
class CommandsTest : public MainWindowFixture
{
public:
    // The table rows below prepare the window through these.
    using MainWindowFixture::Choose;
    using MainWindowFixture::Click;
    using MainWindowFixture::SetText;

    // The quick way to a key and IV: the Random method.
    void GenerateRandomKey()
    {
        // Random needs neither pass phrase nor salt. The choice outlasts this call, so a later
        // Generate in the same test draws a random key too.
        Choose(kAlgorithm, "Random");
        Click(kGenerate);
    }

    // The cipher goes first, because not every mode is offered for every cipher. Both names must
    // match the list texts.
    void SelectCell(const char* cipher, const char* mode)
    {
        Choose(kCipher, cipher);
        Choose(kMode, mode);
    }

protected:
    // A test that stops at a failed assertion can leave its balloon up, so it is hidden here,
    // ahead of the base class's own clean-up.
    void TearDown() override
    {
        HideBalloonTip();
        MainWindowFixture::TearDown();
    }

    // Checks that a balloon is up, that it has the given title, and that the focus went to the box
    // it is about. It hides the balloon at the end, so a test that also wants the balloon's text
    // must read it before calling this. The default title is the one for malformed input; commands
    // that fail for another reason pass their own.
    void ExpectBalloonOn(int id, const char* title = "Unexpected data")
    {
        EXPECT_TRUE(platform::testing::IsTooltipVisible());
        EXPECT_EQ(platform::testing::TooltipTitle(), title);
        EXPECT_EQ(platform::testing::FocusedControl(), Item(id))
            << "focus on control " << platform::testing::ControlId(platform::testing::FocusedControl());
        HideBalloonTip();
    }
};

// --- Encrypt and Decrypt ----------------------------------------------------------------------

TEST_F(CommandsTest, StartUpScenarioRoundTripsTheTestMessage)
{
    Click(kGenerate);
    const std::string key = Text(kKey);
    EXPECT_EQ(key.size(), 64u);
    EXPECT_TRUE(IsUpperHex(key)) << key;
    // 24 digits are the 12-byte nonce of ChaCha20-Poly1305.
    EXPECT_EQ(Text(kIv).size(), 24u);
    EXPECT_TRUE(IsUpperHex(Text(kIv)));

    Click(kEncrypt);
    // The 12 bytes of "Test message" give 12 bytes of ciphertext, 24 digits, since a stream cipher
    // adds no padding. The 16-byte tag goes to its own box as 32 digits.
    EXPECT_EQ(Text(kCiphertext).size(), 24u);
    EXPECT_TRUE(IsUpperHex(Text(kCiphertext))) << Text(kCiphertext);
    EXPECT_EQ(Text(kTag).size(), 32u);
    EXPECT_TRUE(IsUpperHex(Text(kTag)));
    EXPECT_EQ(Text(kCiphertextCount), "24");
    // The ChaCha20 key of 32 bytes is shown on two lines of 32 digits.
    EXPECT_EQ(Text(kKey), key.substr(0, 32) + "\r\n" + key.substr(32));

    Click(kDecrypt);
    EXPECT_EQ(Text(kCleartext), "Test message");
    EXPECT_EQ(Text(kCleartextCount), "12");
}

// With the start-up method only the key depends on the inputs; the IV is drawn afresh by each
// Generate. BytesToKey, tested further down, derives both.
TEST_F(CommandsTest, GenerateWithTheSameInputsGivesTheSameKeyAndAnotherIv)
{
    Click(kGenerate);
    const std::string key = Text(kKey), iv = Text(kIv);
    Click(kGenerate);
    EXPECT_EQ(Text(kKey), key);
    EXPECT_NE(Text(kIv), iv);
}

TEST_F(CommandsTest, DecryptWithAChangedTagDigitFails)
{
    GenerateRandomKey();
    Click(kEncrypt);
    std::string tag = Text(kTag);
    // Stops here if the tag is missing, since the next line indexes into it.
    ASSERT_EQ(tag.size(), 32u);
    // The replacement is still a hex digit and the length stays 32, so the tag passes the input
    // checks and Decrypt gets as far as comparing it. A malformed tag would raise a balloon
    // instead.
    tag[5] = tag[5] == '0' ? '1' : '0';
    SetText(kTag, tag.c_str());

    Click(kDecrypt);
    EXPECT_EQ(Text(kCleartext), kDecryptionFailed);
    EXPECT_EQ(Text(kCleartextCount), std::to_string(std::strlen(kDecryptionFailed)));
}

TEST_F(CommandsTest, DecryptShowsHexCleartextButAPlainFailureText)
{
    SelectCell("AES-128", "CBC");
    GenerateRandomKey();
    Click(kEncrypt);
    Click(kCleartextHex);
    ASSERT_TRUE(Checked(kCleartextHex));

    Click(kDecrypt);
    // Two digits for each of the 12 bytes; the counter counts the characters shown, not the bytes
    // behind them.
    EXPECT_EQ(Text(kCleartext), "54657374206D657373616765");
    EXPECT_EQ(Text(kCleartextCount), "24");

    SetText(kCiphertext, "00112233445566778899AABBCCDDEEFF");
    Click(kDecrypt);
    // Hexa is still ticked, but the failure message is written as it reads and not turned into
    // digits.
    EXPECT_EQ(Text(kCleartext), kDecryptionFailed);
}

// A cleartext whose hex form its box cannot hold leaves the box as it was, and says so.
TEST_F(CommandsTest, CleartextTooLongForHexSaysSoAndChangesNothing)
{
    // 40000 bytes fit as Base64 ciphertext, but their hex form would pass the buffer limit.
    SelectCell("AES-128", "CTR");
    // CTR adds no padding and has no tag, so the sizes are simple: 40000 bytes make 53336 Base64
    // characters (4 for each started group of 3), but 80000 hex digits.
    GenerateRandomKey();
    Click(kCiphertextBase64);
    const std::string cleartext = Repeat("a", 40000);
    SetText(kCleartext, cleartext.c_str());
    Click(kEncrypt);
    ASSERT_FALSE(Text(kCiphertext).empty());

    Click(kCleartextHex);
    // A marker that no decryption here would produce: finding it afterwards shows that the box was
    // not written. Decrypt does not read this box, so it need not be hex.
    SetText(kCleartext, "typed");
    Click(kDecrypt);
    ExpectBalloonOn(kCleartext, "Cleartext too long");
    EXPECT_EQ(Text(kCleartext), "typed");

    // With the text form chosen the same ciphertext decrypts in full, which shows that the refused
    // attempt left ciphertext, key and IV usable.
    Click(kCleartextText);
    Click(kDecrypt);
    EXPECT_EQ(Text(kCleartext), cleartext);
}

// Encrypt knows the ciphertext's length before it encrypts: one its box cannot hold in the chosen
// form changes no box, and the balloon on the cleartext says which form would do.
TEST_F(CommandsTest, CiphertextTooLongForHexSaysSoAndChangesNothing)
{
    // 40000 bytes of GCM ciphertext fit as Base64 but not as hex.
    SelectCell("AES-128", "GCM");
    GenerateRandomKey();
    SetText(kCleartext, Repeat("a", 40000).c_str());
    // Tag and ciphertext get recognisable contents first, so that a partly finished Encrypt, one
    // that wrote only the tag for example, would be noticed.
    SetText(kTag, Repeat("0", 32).c_str());
    SetText(kCiphertext, "C0FFEE");
    Click(kEncrypt);
    // Read before ExpectBalloonOn, which hides the balloon.
    EXPECT_NE(platform::testing::TooltipText().find("choose Base 64"), std::string::npos)
        << platform::testing::TooltipText();
    ExpectBalloonOn(kCleartext, "Ciphertext too long");
    EXPECT_EQ(Text(kCiphertext), "C0FFEE");
    EXPECT_EQ(Text(kTag), Repeat("0", 32));

    Click(kCiphertextBase64);
    Click(kEncrypt);
    // 40000 bytes are 13334 groups of up to 3 bytes, at 4 characters each: 53336.
    EXPECT_EQ(Text(kCiphertext).size(), 53336u);
    EXPECT_EQ(Text(kTag).size(), 32u);
}

// `printf '' | openssl enc -aes-128-cbc -K 000102030405060708090A0B0C0D0E0F -iv <same>`: the
// padding block alone, which is what an empty cleartext encrypts to.
TEST_F(CommandsTest, PaddingBlockAloneDecryptsToAnEmptyCleartext)
{
    SelectCell("AES-128", "CBC");
    SetText(kKey, "000102030405060708090A0B0C0D0E0F");
    SetText(kIv, "000102030405060708090A0B0C0D0E0F");
    SetText(kCiphertext, "07FEEF74E1D5036E900EEE118E949293");
    // An empty result is a success and must not be mistaken for a failed decryption, whether the
    // cleartext is shown as text or as hex.
    for (int form : {kCleartextText, kCleartextHex}) {
        Click(form);
        Click(kDecrypt);
        EXPECT_EQ(Text(kCleartext), "");
        EXPECT_EQ(Text(kCleartextCount), "0");
    }
}

TEST_F(CommandsTest, ClearWipesTheKeyAndIvBehindTheBoxes)
{
    GenerateRandomKey();
    Click(kEncrypt);
    ASSERT_FALSE(Text(kCiphertext).empty());
    Click(kClear);
    // Looks into the cipher context itself, because empty boxes alone would not prove that the
    // bytes were wiped. The checks below run over kKeySize and kIvSize bytes, not just the lengths
    // the current cipher uses.
    const uint8_t* key = dlg.CipherContext().KeyBytes();
    const uint8_t* iv = dlg.CipherContext().IvBytes();
    EXPECT_TRUE(std::all_of(key, key + Veltra::SymCryptoCtx::kKeySize, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(iv, iv + Veltra::SymCryptoCtx::kIvSize, [](uint8_t b) { return b == 0; }));
}

TEST_F(CommandsTest, CiphertextWithSpacesAndLineBreaksDecrypts)
{
    SelectCell("AES-256", "CBC");
    GenerateRandomKey();
    for (const int form : {kCiphertextHex, kCiphertextBase64}) {
        SCOPED_TRACE(form);
        Click(form);
        SetText(kCleartext, "Test message");
        Click(kEncrypt);
        std::string pasted;
        const std::string ciphertext = Text(kCiphertext);
        // Puts a space, a line break and another space after each eighth character, the last one
        // included. The 16-byte ciphertext is 32 hex digits, so four groups, or 24 Base64
        // characters, so three.
        for (size_t i = 0; i < ciphertext.size(); ++i)
            pasted += (i % 8 == 7 ? std::string(1, ciphertext[i]) + " \r\n " : std::string(1, ciphertext[i]));
        SetText(kCiphertext, pasted.c_str());

        Click(kDecrypt);
        EXPECT_EQ(Text(kCleartext), "Test message");
        EXPECT_EQ(Text(kCiphertext), pasted) << "the filtered text is not written back";
    }
}

TEST_F(CommandsTest, WrapNeedsLongerInputAndSaysSo)
{
    SelectCell("AES-128", "Wrap");
    // Choosing Wrap ticks Hexa for the cleartext by itself, as it takes key material and not text.
    ASSERT_TRUE(Checked(kCleartextHex));
    GenerateRandomKey();

    // Repeat takes the length of the result, not a number of copies: 30 digits here, which is 15
    // bytes. That is valid hex, so the input check passes and it is the encryption that refuses
    // it.
    SetText(kCleartext, Repeat("0123456789ABCDEF", 30).c_str());
    SetText(kCiphertext, "C0FFEE");
    Click(kEncrypt);
    EXPECT_EQ(platform::testing::TooltipText(), "Try with a longer message (> 16 octets).");
    ExpectBalloonOn(kCleartext, "Encryption failed");
    EXPECT_EQ(Text(kCiphertext), "C0FFEE");

    // 48 digits are 24 bytes, three blocks of 8. Key wrap adds one more block, which gives 32
    // bytes or 64 digits.
    const std::string cleartext = Repeat("0123456789ABCDEF", 48);
    SetText(kCleartext, cleartext.c_str());
    Click(kEncrypt);
    EXPECT_EQ(Text(kCiphertext).size(), 64u);
    EXPECT_TRUE(IsUpperHex(Text(kCiphertext)));
    Click(kDecrypt);
    EXPECT_EQ(Text(kCleartext), cleartext);
}

// --- The Key and IV boxes ---------------------------------------------------------------------

TEST_F(CommandsTest, KeyIsCleanedAndBroughtToTheCipherLength)
{
    SelectCell("AES-128", "CBC");
    // 32 digits, the 16-byte IV that CBC needs. The IV must be valid, since it is read before the
    // key and would get the balloon first.
    SetText(kIv, Repeat("00", 32).c_str());
    SetText(kKey, " 0a-1B 2c ");
    Click(kEncrypt);
    // Spaces and the dash are dropped and letters become capitals. The six digits left are filled
    // with 26 zeros to the 32 that a 16-byte key takes.
    EXPECT_EQ(Text(kKey), "0A1B2C" + std::string(26, '0'));
    EXPECT_EQ(Text(kCiphertext).size(), 32u);
}

TEST_F(CommandsTest, LongKeyBreaksAfter32DigitsAndReadsBackWhole)
{
    SelectCell("AES-256", "CBC");
    GenerateRandomKey();
    const std::string key = Text(kKey);
    ASSERT_EQ(key.size(), 64u);

    Click(kEncrypt);
    EXPECT_EQ(Text(kKey), key.substr(0, 32) + "\r\n" + key.substr(32));
    const std::string ciphertext = Text(kCiphertext);

    // The break is no digit: the next command uses the same key.
    Click(kEncrypt);
    EXPECT_EQ(Text(kCiphertext), ciphertext);
    // Leaving the box puts the key back on one line, so the break is only a matter of display
    // after a command.
    Leave(kKey);
    EXPECT_EQ(Text(kKey), key);
}

// --- Generate ----------------------------------------------------------------------------------

struct NoIvCase {
    const char* name;
    const char* cipher;
    const char* mode;
    // Two digits for each key byte: 32 for AES-128, 64 for AES-256 and 48 for the 24 bytes of
    // three-key Triple-DES.
    size_t keyDigits;
};

class GenerateWithoutIvTest : public CommandsTest, public ::testing::WithParamInterface<NoIvCase>
{
};

TEST_P(GenerateWithoutIvTest, EmptiesTheIvBox)
{
    // Filled beforehand, so that the check for an empty box shows that an old IV does not stay
    // beside a new key it has no use for.
    SetText(kIv, "00112233");
    SelectCell(GetParam().cipher, GetParam().mode);
    Click(kGenerate);
    EXPECT_EQ(Text(kKey).size(), GetParam().keyDigits);
    EXPECT_EQ(Text(kIv), "");
}

const NoIvCase kNoIvCases[] = {
    {"AesEcb", "AES-128", "ECB", 32},
    {"AesWrap", "AES-256", "Wrap", 64},
    {"TripleDesWrap", "3 Keys Triple-DES", "Wrap", 48},
};

INSTANTIATE_TEST_SUITE_P(Modes, GenerateWithoutIvTest, ::testing::ValuesIn(kNoIvCases), RowName());

TEST_F(CommandsTest, BytesToKeyDerivesKeyAndIvTheSameEveryTime)
{
    Choose(kAlgorithm, "BytesToKey");
    SetText(kSaltEdit, "0102030405060708");
    Click(kGenerate);
    const std::string key = Text(kKey), iv = Text(kIv);
    EXPECT_EQ(key.size(), 64u);
    EXPECT_EQ(iv.size(), 24u);
    Click(kGenerate);
    EXPECT_EQ(Text(kKey), key);
    EXPECT_EQ(Text(kIv), iv);

    // A short salt counts as padded with zero bytes; no salt differs from both.
    SetText(kSaltEdit, "0102");
    Click(kGenerate);
    const std::string shortSaltKey = Text(kKey);
    SetText(kSaltEdit, "0102000000000000");
    Click(kGenerate);
    EXPECT_EQ(Text(kKey), shortSaltKey);
    // Shows that the salt really enters the derivation; without this, the equal keys above could
    // come from a salt that is ignored.
    EXPECT_NE(shortSaltKey, key);
    Click(kSalt);
    ASSERT_FALSE(Checked(kSalt));
    Click(kGenerate);
    EXPECT_NE(Text(kKey), shortSaltKey);
    EXPECT_NE(Text(kKey), key);
}

TEST_F(CommandsTest, RandomGivesANewKeyEachTimeWithoutAPassPhrase)
{
    SetText(kPassPhrase, "");
    Choose(kAlgorithm, "Random");
    // The empty pass phrase must not disable Generate for this method, or the click below would do
    // nothing.
    ASSERT_TRUE(Enabled(kGenerate));
    Click(kGenerate);
    const std::string key = Text(kKey), iv = Text(kIv);
    EXPECT_EQ(key.size(), 64u);
    EXPECT_EQ(iv.size(), 24u);
    Click(kGenerate);
    EXPECT_NE(Text(kKey), key);
    EXPECT_NE(Text(kIv), iv);
}

TEST_F(CommandsTest, Pkcs12WithNothingToHashPointsAtThePassPhrase)
{
    // A pass phrase of odd hex decodes to nothing; with Salt unticked both inputs are empty.
    Choose(kAlgorithm, "PKCS12");
    Click(kPassPhraseHex);
    SetText(kPassPhrase, "abc");
    Click(kSalt);
    ASSERT_FALSE(Checked(kSalt));

    Click(kGenerate);
    // The box starts empty, so this says that no key was shown.
    EXPECT_EQ(Text(kKey), "");
    ExpectBalloonOn(kPassPhrase);
}

struct FailedDerivationCase {
    const char* name;
    const char* method;
    // The exponent as typed, not N itself: "14" means N = 2^14.
    const char* n;
    const char* r;
    const char* p;
    const char* iterations;
    int blamed; // the box that gets the balloon
};

class FailedDerivationTest : public CommandsTest, public ::testing::WithParamInterface<FailedDerivationCase>
{
};

// A derivation the library refuses shows no key of its own (not the zeroed key storage) and
// throws away none the boxes held.
TEST_P(FailedDerivationTest, PointsAtTheCauseAndKeepsKeyAndIv)
{
    const FailedDerivationCase& c = GetParam();
    // Both values are far shorter than a ChaCha20 key or IV, so they cannot be confused with a
    // derived one.
    SetText(kKey, "00112233");
    SetText(kIv, "44556677");
    Choose(kAlgorithm, c.method);
    SetText(kScryptN, c.n);
    SetText(kScryptR, c.r);
    SetText(kScryptP, c.p);
    SetText(kIteration, c.iterations);

    Click(kGenerate);
    EXPECT_EQ(Text(kKey), "00112233");
    EXPECT_EQ(Text(kIv), "44556677");
    EXPECT_TRUE(Enabled(kGenerate));
    // SetCursor returns the cursor that was set before, so getting Arrow back means the command
    // left no wait cursor behind.
    EXPECT_EQ(platform::SetCursor(platform::Cursor::Arrow), platform::Cursor::Arrow) << "cursor restored";
    ExpectBalloonOn(c.blamed);
}

// Each row spoils one value for its method. The first has N = 2^19 and r = 8: 1024 * (524288 + 2)
// + 1024 * 1 is 3072 bytes above 512 MiB. In the second, N = 2^16 equals the bound for r = 1 and
// must be strictly below it. Exponent 0 would make N = 1, while scrypt needs more than 1.
const FailedDerivationCase kFailedDerivations[] = {
    // 128 * r * (N + 2) + 128 * r * p is just above the 512 MiB limit.
    {"ScryptBeyondMemoryLimit", "SCrypt", "19", "8", "1", "1000", kScryptN},
    // RFC 7914 needs N < 2^(128 * r / 8).
    {"ScryptNTooLargeForR1", "SCrypt", "16", "1", "1", "1000", kScryptN},
    {"ScryptExponentBeyond32Bits", "SCrypt", "31", "8", "1", "1000", kScryptN},
    {"ScryptExponentZero", "SCrypt", "0", "8", "1", "1000", kScryptN},
    {"ScryptRZero", "SCrypt", "14", "0", "1", "1000", kScryptR},
    {"ScryptPZero", "SCrypt", "14", "8", "0", "1000", kScryptP},
    {"Pbkdf2ZeroIterations", "PBKDF2", "14", "8", "1", "0", kIteration},
};

INSTANTIATE_TEST_SUITE_P(Parameters, FailedDerivationTest, ::testing::ValuesIn(kFailedDerivations),
                         RowName());

// The accepted side of the r = 1 bound: 2^15 is below 2^16, while exponent 16 is refused in the
// table above. No method is chosen, so the test relies on the start-up one being scrypt.
TEST_F(CommandsTest, ScryptWithR1DerivesUpToExponent15)
{
    SetText(kScryptN, "15");
    SetText(kScryptR, "1");
    Click(kGenerate);
    EXPECT_EQ(Text(kKey).size(), 64u);
    EXPECT_FALSE(platform::testing::IsTooltipVisible());
}

// --- Input errors ------------------------------------------------------------------------------

struct BalloonCase {
    const char* name;
    // Brings the window from its start-up state to the bad input. An empty body tests the start-up
    // state itself.
    std::function<void(CommandsTest&)> prepare;
    int command;
    int blamed;
};

class BalloonTest : public CommandsTest, public ::testing::WithParamInterface<BalloonCase>
{
};

TEST_P(BalloonTest, PointsAtTheBoxAndStops)
{
    GetParam().prepare(*this);
    const int command = GetParam().command;
    // The box the command would write: Key for Generate, Cleartext for Decrypt, and Ciphertext for
    // Encrypt, Authenticate and Verify. Its text must be taken before the click to be compared
    // afterwards.
    const int output = command == kGenerate ? kKey : command == kDecrypt ? kCleartext : kCiphertext;
    const std::string before = Text(output);
    Click(command);
    ExpectBalloonOn(GetParam().blamed);
    // Nothing ran on the input: the output box as it was, no answer box.
    EXPECT_TRUE(Text(output) == before) << Text(output).size() << " bytes";
    EXPECT_FALSE(platform::testing::LastMessageBox().shown);
}

const BalloonCase kBalloonCases[] = {
    // The IV box is read before the Key box, and both are empty at start-up.
    {"EncryptAtStartUp", [](CommandsTest&) {}, kEncrypt, kIv},
    {"IvWith31Digits",
     [](CommandsTest& t) {
         t.SetText(kIv, Repeat("A", 31).c_str());
         // The key is odd as well, but the IV is read first and so gets the blame.
         t.SetText(kKey, "ABC");
     },
     kEncrypt, kIv},
    {"OddKey",
     [](CommandsTest& t) {
         // 24 digits are a whole 12-byte IV, so reading goes on to the key, whose 63 digits leave
         // half a byte.
         t.SetText(kIv, Repeat("A", 24).c_str());
         t.SetText(kKey, Repeat("B", 63).c_str());
     },
     kEncrypt, kKey},
    {"OddTag",
     [](CommandsTest& t) {
         t.GenerateRandomKey();
         t.SetText(kCiphertext, "00112233");
         t.SetText(kTag, "ABC");
     },
     kDecrypt, kTag},
    {"BadBase64Ciphertext",
     [](CommandsTest& t) {
         t.GenerateRandomKey();
         t.Click(kCiphertextBase64);
         // A well-formed tag, so that the ciphertext is the only thing to blame. One Base64
         // character holds 6 bits, less than a byte.
         t.SetText(kTag, Repeat("0", 32).c_str());
         t.SetText(kCiphertext, "A");
     },
     kDecrypt, kCiphertext},
    {"BadHexCleartext",
     [](CommandsTest& t) {
         // ECB uses no IV and no tag, which leaves the cleartext as the only box that can be
         // wrong.
         t.SelectCell("AES-128", "ECB");
         t.GenerateRandomKey();
         t.Click(kCleartextHex);
         t.SetText(kCleartext, "xyz");
     },
     kEncrypt, kCleartext},
    {"HexCleartextHidingDigits",
     [](CommandsTest& t) {
         t.SelectCell("AES-128", "ECB");
         t.GenerateRandomKey();
         t.Click(kCleartextHex);
         // Dropping the non-digits would leave "ee", a valid byte, and the wrong data would be
         // encrypted without a word. The box must be refused instead.
         t.SetText(kCleartext, "pepper");
     },
     kEncrypt, kCleartext},
    {"Base64CiphertextWithStrayCharacters",
     [](CommandsTest& t) {
         t.SelectCell("AES-128", "ECB");
         t.GenerateRandomKey();
         t.Click(kCiphertextBase64);
         // Without the dash and the underscore these would be 12 valid Base64 characters. Only
         // white space is skipped in a ciphertext; other strays are an error.
         t.SetText(kCiphertext, "AAAA-AAAA_AAAA");
     },
     kDecrypt, kCiphertext},
    // Decrypt takes exactly the 16-byte tag Encrypt writes.
    {"ShortTag",
     [](CommandsTest& t) {
         t.GenerateRandomKey();
         t.SetText(kCiphertext, "00112233");
         t.SetText(kTag, "00112233");
     },
     kDecrypt, kTag},
    {"LongTag",
     [](CommandsTest& t) {
         t.GenerateRandomKey();
         t.SetText(kCiphertext, "00112233");
         // 34 digits are 17 bytes, one too many; the extra byte is not cut off.
         t.SetText(kTag, Repeat("0", 34).c_str());
     },
     kDecrypt, kTag},
    // Text in a box whose Hexa is ticked is not hex: no derivation runs on the digits it hides.
    {"SaltTextWhileHexaTicked", [](CommandsTest& t) { t.SetText(kSaltEdit, "pepper"); }, kGenerate,
     kSaltEdit},
    {"PassPhraseTextWhileHexaTicked",
     [](CommandsTest& t) {
         t.Click(kPassPhraseHex);
         t.SetText(kPassPhrase, "xyz");
     },
     kGenerate, kPassPhrase},
    // A digest runs without a key, but a key that is not hex is no reason to drop it.
    {"DigestKeyThatIsNotHex", [](CommandsTest& t) { t.SetText(kKey, "zz"); }, kAuthenticate, kKey},
    // Texts the buffers cannot hold are refused, never read as empty.
    {"AadOverTheBuffers",
     [](CommandsTest& t) {
         t.GenerateRandomKey();
         // The euro sign takes three bytes in UTF-8, so these are 30000 characters but 90000
         // bytes. The limit has to be applied to the bytes.
         t.SetText(kAad, Repeat("\xE2\x82\xAC", 3 * 30000).c_str());
     },
     kEncrypt, kAad},
    {"Utf8CleartextOverTheBuffers",
     [](CommandsTest& t) {
         t.SelectCell("AES-128", "CTR");
         t.GenerateRandomKey();
         t.SetText(kCleartext, Repeat("\xE2\x82\xAC", 3 * 30000).c_str());
     },
     kEncrypt, kCleartext},
    {"SipHashWithoutKey", [](CommandsTest& t) { t.Choose(kMacDigest, "SipHash"); }, kAuthenticate, kKey},
    {"Poly1305WithoutKey", [](CommandsTest& t) { t.Choose(kMacDigest, "Poly1305"); }, kVerify, kKey},
    {"OddHmacKey", [](CommandsTest& t) { t.SetText(kKey, "ABC"); }, kAuthenticate, kKey},
};

INSTANTIATE_TEST_SUITE_P(Inputs, BalloonTest, ::testing::ValuesIn(kBalloonCases), RowName());

// --- Authenticate and Verify -------------------------------------------------------------------

// Expected values computed outside the program: SHA3-256 and HMAC with Python's hashlib and hmac,
// Poly1305 with pyca/cryptography, SipHash-2-4 with 128-bit output from the reference algorithm.
struct MacCase {
    const char* name;
    const char* algorithm;
    // What is typed in the Key box. With a hash algorithm, an empty key gives the plain digest and
    // any other gives the HMAC.
    std::string key;
    bool base64;
    std::string shownKey; // the Key box after the command
    std::string mac;
};

class MacTest : public CommandsTest, public ::testing::WithParamInterface<MacCase>
{
};

TEST_P(MacTest, AuthenticateWritesTheValueAndVerifyAcceptsIt)
{
    const MacCase& c = GetParam();
    Choose(kMacDigest, c.algorithm);
    SetText(kKey, c.key.c_str());
    if (c.base64)
        Click(kCiphertextBase64);

    Click(kAuthenticate);
    EXPECT_EQ(Text(kKey), c.shownKey);
    EXPECT_EQ(Text(kCiphertext), c.mac);
    EXPECT_EQ(Text(kCiphertextCount), std::to_string(c.mac.size()));

    Click(kVerify);
    platform::testing::ShownMessageBox box = platform::testing::LastMessageBox();
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.text, "HMAC matches data");
    EXPECT_EQ(box.caption, "Verification succeeded !");
    // The mask keeps the icon bits of the style and leaves out those for the buttons.
    EXPECT_EQ(box.style & 0xF0, platform::kMbIconInformation);

    // One changed character: Verify fails and leaves the box as it was.
    std::string changed = c.mac;
    // A and B are valid in both hex and Base64, so the changed value is still well formed and
    // Verify has to compare it. "ACBC..." becomes "AABC...", for example.
    changed[1] = changed[1] == 'A' ? 'B' : 'A';
    SetText(kCiphertext, changed.c_str());
    // Without this, the box from the successful Verify would still be on record and could stand in
    // for one that never appeared.
    platform::testing::ForgetLastMessageBox();
    Click(kVerify);
    box = platform::testing::LastMessageBox();
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.text, "HMAC does NOT match data");
    EXPECT_EQ(box.caption, "Verification failed !");
    EXPECT_EQ(box.style & 0xF0, platform::kMbIconError);
    EXPECT_EQ(Text(kCiphertext), changed);
}

// This and kPattern must stay above kMacCases: objects of one source file are initialised in
// order, and the table copies from both strings.
const std::string kKey16 = "000102030405060708090A0B0C0D0E0F";
const std::string kPattern = "0123456789ABCDEF";

// SipHash keys are brought to 32 digits and Poly1305 keys to 64, by cutting or by adding zeros.
// The two digest rows hold the same 32 bytes, as 64 digits and as 44 Base64 characters. In the
// last row the multiplier is just 0xAB and the added half of the key is zero, so the product fills
// 13 bytes and the value ends in three zero bytes.
const MacCase kMacCases[] = {
    {"Sha3_256Digest", "SHA3-256", "", false, "",
     "ACBC96654FD7850A11CEB965A4A9E3544D572047FA71EEF5C864F7195D5A85C2"},
    {"Sha3_256DigestBase64", "SHA3-256", "", true, "", "rLyWZU/XhQoRzrllpKnjVE1XIEf6ce71yGT3GV1ahcI="},
    {"HmacSha3_256", "SHA3-256", kKey16, false, kKey16,
     "158533AE50E49A11193758972154326172EB276AEAC55936E07B24DB751803FE"},
    {"HmacSha256", "SHA-256", kKey16, false, kKey16,
     "72E851A416C775928F5D0BC8DF0054BD7FEC0695645CCEEC71FD3EACDB0A2364"},
    {"SipHashShortKeyGetsZeros", "SipHash", kPattern, false, kPattern + std::string(16, '0'),
     "CBB2352FEBD81170C7AA9E2ABD762224"},
    {"SipHashLongKeyIsCut", "SipHash", Repeat(kPattern, 40), false, Repeat(kPattern, 32),
     "6015016FA35345345D1ABE929B72FC2D"},
    {"Poly1305LongKeyIsCut", "Poly1305", Repeat(kPattern, 70), false, Repeat(kPattern, 64),
     "216B86391CC0C6856492EE30622D49E1"},
    {"Poly1305TwoDigitsGetZeros", "Poly1305", "AB", false, "AB" + std::string(62, '0'),
     "1CAF14C9ADE4BF141E180EBCEE000000"},
};

INSTANTIATE_TEST_SUITE_P(Algorithms, MacTest, ::testing::ValuesIn(kMacCases), RowName());

TEST_F(CommandsTest, AuthenticateWithEmptyCleartextPointsAtItAndKeepsTheOutput)
{
    SetText(kCiphertext, "kept");
    SetText(kCleartext, "");
    // Taken after the boxes are set, so it belongs to "kept"; the command must leave text and
    // counter alike.
    const std::string count = Text(kCiphertextCount);
    Click(kAuthenticate);
    EXPECT_EQ(Text(kCiphertext), "kept");
    EXPECT_EQ(Text(kCiphertextCount), count);
    ExpectBalloonOn(kCleartext);
}

} // namespace
