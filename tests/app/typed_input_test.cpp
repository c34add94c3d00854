// The window never loses what the user typed: the keys that used to end it, commands with an empty
// box, pastes at a box's limit, the exact bytes of line breaks, and where the focus stays. All on
// the real main window, headless.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MainWindowFixture.h"
#include "ScriptedMainDlg.h"
#include "buffer/AutoBuff.h"
#include "crypto/mac/Authentication.h"
#include "dialog/BalloonTip.h"
#include "tests/support/NamedRows.h"

using namespace MainIds;
namespace driver = platform::testing;

namespace {

// --- Keys that end the window -----------------------------------------------------------------

struct KeyCase {
    const char* name;
    int control;  // where the focus is
    uint32_t key; // pressed there
    bool alt;     // with Alt held
    int endsWith; // what RunModal gives
};

class EndingKeyTest : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(EndingKeyTest, OnlyTheCloseCommandEndsTheWindow)
{
    ASSERT_TRUE(StartProgramOnce());
    const KeyCase& c = GetParam();
    ScriptedMainDlg dlg([&c](platform::Window dialog) {
        const platform::Window control = platform::GetDlgItem(dialog, c.control);
        driver::FocusControl(control);
        if (c.alt)
            driver::PressKeyWithAlt(c.key, control);
        else
            driver::PressKey(c.key, control);
    });
    EXPECT_EQ(dlg.RunModal(g_instance, static_cast<uint32_t>(kMainTemplateId), nullptr), c.endsWith);
}

constexpr uint32_t kVkF4 = platform::kVkF1 + 3;

// Enter in every kind of control the window has; only Alt+F4 (the close command) ends it.
const KeyCase kKeyCases[] = {
    {"EnterInASingleLineBox", kKey, platform::kVkReturn, false, ScriptedMainDlg::kStillOpen},
    {"EnterInANumberBox", kScryptN, platform::kVkReturn, false, ScriptedMainDlg::kStillOpen},
    {"EnterInTheAadBox", kAad, platform::kVkReturn, false, ScriptedMainDlg::kStillOpen},
    {"EnterInTheCleartextBox", kCleartext, platform::kVkReturn, false, ScriptedMainDlg::kStillOpen},
    {"EnterOnACheckBox", kSalt, platform::kVkReturn, false, ScriptedMainDlg::kStillOpen},
    {"EnterOnARadioButton", kCiphertextHex, platform::kVkReturn, false, ScriptedMainDlg::kStillOpen},
    {"EnterOnAList", kCipher, platform::kVkReturn, false, ScriptedMainDlg::kStillOpen},
    {"EscapeInABox", kKey, platform::kVkEscape, false, ScriptedMainDlg::kStillOpen},
    {"AltF4", kKey, kVkF4, true, 1},
};

INSTANTIATE_TEST_SUITE_P(Keys, EndingKeyTest, ::testing::ValuesIn(kKeyCases), RowName());

// --- Fixture for the rest -----------------------------------------------------------------------

class TypedInputTest : public MainWindowFixture
{
public:
    using MainWindowFixture::Choose;
    using MainWindowFixture::Click;
    using MainWindowFixture::SetText;

    // Every box and counter the user sees, to tell whether a command changed any.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (int id : {kPassPhrase, kSaltEdit, kKey, kIv, kAad, kTag, kCleartext, kCleartextCount,
                       kCiphertext, kCiphertextCount})
            texts.push_back(Text(id));
        return texts;
    }

    void ExpectBalloonOn(int id)
    {
        EXPECT_TRUE(driver::IsTooltipVisible());
        EXPECT_EQ(driver::FocusedControl(), Item(id))
            << "focus on control " << driver::ControlId(driver::FocusedControl());
        HideBalloonTip();
    }

    // A user's paste over the whole text of the box.
    void PasteOver(int id, const std::string& text) const
    {
        driver::FocusControl(Item(id));
        platform::EditSetSel(Item(id), 0, -1);
        driver::PasteText(Item(id), text.c_str());
        driver::ProcessEvents();
    }

protected:
    void TearDown() override
    {
        HideBalloonTip();
        MainWindowFixture::TearDown();
    }
};

// --- Commands with an empty box -------------------------------------------------------------------

struct EmptyBoxCase {
    const char* name;
    std::function<void(TypedInputTest&)> prepare; // beyond a full window
    int command;
    int empty; // the box emptied, which gets the balloon
};

class EmptyBoxTest : public TypedInputTest, public ::testing::WithParamInterface<EmptyBoxCase>
{
};

// Every box holds something (a received ciphertext may be the only copy) but one the command needs.
TEST_P(EmptyBoxTest, PointsAtTheEmptyBoxAndChangesNothing)
{
    const EmptyBoxCase& c = GetParam();
    Choose(kAlgorithm, "Random");
    Click(kGenerate);
    SetText(kCleartext, "typed cleartext");
    SetText(kCiphertext, "00112233445566778899AABBCCDDEEFF");
    SetText(kTag, std::string(32, 'A').c_str());
    SetText(kAad, "header");
    c.prepare(*this);
    SetText(c.empty, "");
    const std::vector<std::string> before = Boxes();

    Click(c.command);
    ExpectBalloonOn(c.empty);
    EXPECT_EQ(Boxes(), before);
    EXPECT_FALSE(driver::LastMessageBox().shown);
}

void Nothing(TypedInputTest&) {}

void HexCleartext(TypedInputTest& t)
{
    t.Click(kCleartextHex);
    t.SetText(kCleartext, "00112233");
}

const EmptyBoxCase kEmptyBoxCases[] = {
    {"EncryptWithoutIv", Nothing, kEncrypt, kIv},
    {"EncryptWithoutKey", Nothing, kEncrypt, kKey},
    {"EncryptWithoutCleartext", Nothing, kEncrypt, kCleartext},
    {"EncryptWithoutHexCleartext", HexCleartext, kEncrypt, kCleartext},
    {"DecryptWithoutTag", Nothing, kDecrypt, kTag},
    {"DecryptWithoutIv", Nothing, kDecrypt, kIv},
    {"DecryptWithoutKey", Nothing, kDecrypt, kKey},
    {"DecryptWithoutCiphertext", Nothing, kDecrypt, kCiphertext},
    {"AuthenticateWithoutCleartext", Nothing, kAuthenticate, kCleartext},
    {"AuthenticateWithoutSipHashKey", [](TypedInputTest& t) { t.Choose(kMacDigest, "SipHash"); },
     kAuthenticate, kKey},
    {"VerifyWithoutCleartext", Nothing, kVerify, kCleartext},
    {"VerifyWithoutValue", Nothing, kVerify, kCiphertext},
    {"VerifyWithoutPoly1305Key", [](TypedInputTest& t) { t.Choose(kMacDigest, "Poly1305"); }, kVerify, kKey},
};

INSTANTIATE_TEST_SUITE_P(Commands, EmptyBoxTest, ::testing::ValuesIn(kEmptyBoxCases), RowName());

// A key the command cleans (spaces between the digits) is not rewritten when another box stops it.
TEST_F(TypedInputTest, AStoppedCommandLeavesAKeyAsTyped)
{
    Choose(kMacDigest, "SHA-256");
    SetText(kKey, "00 11 22 33");
    SetText(kCleartext, "");
    Click(kAuthenticate);
    ExpectBalloonOn(kCleartext);
    EXPECT_EQ(Text(kKey), "00 11 22 33");
}

// --- Pastes at and over a box's limit -------------------------------------------------------------

struct LimitCase {
    const char* name;
    int box;
    std::string unit;
    int limit; // in bytes
};

class PasteLimitTest : public TypedInputTest, public ::testing::WithParamInterface<LimitCase>
{
public:
    // The unit repeated, then single letters up to exactly `bytes`.
    static std::string Fill(const std::string& unit, size_t bytes)
    {
        std::string text;
        while (text.size() + unit.size() <= bytes)
            text += unit;
        return text + std::string(bytes - text.size(), 'A');
    }
};

TEST_P(PasteLimitTest, HoldsAPasteAtTheLimitWholeAndRefusesALongerOneWhole)
{
    const LimitCase& c = GetParam();
    Choose(kCipher, "AES-128");
    Choose(kMode, "GCM");
    const std::string atLimit = Fill(c.unit, static_cast<size_t>(c.limit));
    PasteOver(c.box, atLimit);
    EXPECT_TRUE(Text(c.box) == atLimit) << Text(c.box).size() << " bytes";
    EXPECT_FALSE(driver::IsTooltipVisible());

    SetText(c.box, "kept");
    PasteOver(c.box, atLimit + c.unit);
    EXPECT_EQ(Text(c.box), "kept");
    ExpectBalloonOn(c.box);
}

// Typing into a full box is refused the same way.
TEST_P(PasteLimitTest, RefusesACharacterTypedIntoAFullBox)
{
    const LimitCase& c = GetParam();
    Choose(kCipher, "AES-128");
    Choose(kMode, "GCM");
    const std::string full = Fill(c.unit, static_cast<size_t>(c.limit));
    SetText(c.box, full.c_str());
    driver::FocusControl(Item(c.box));
    platform::EditSetSel(Item(c.box), -1, -1);
    driver::TypeText(Item(c.box), "A");
    driver::ProcessEvents();
    EXPECT_TRUE(Text(c.box) == full) << Text(c.box).size() << " bytes";
    ExpectBalloonOn(c.box);
}

const std::string kEuro = "\xE2\x82\xAC";       // three bytes
const std::string kClef = "\xF0\x9D\x84\x9E";   // four bytes, two UTF-16 units
const int kBufferText = AutoBuff::kMaxSize - 1; // 65,534 bytes

// The unit is repeated and filled up with letters to the limit; one more unit passes it.
const LimitCase kLimitCases[] = {
    {"Aad", kAad, "AB", kBufferText},
    {"AadThreeByteCharacters", kAad, kEuro + "AB", kBufferText},
    {"AadFourByteCharacters", kAad, kClef + "AB", kBufferText},
    {"Cleartext", kCleartext, "AB", kBufferText},
    {"CleartextThreeByteCharacters", kCleartext, kEuro + "AB", kBufferText},
    {"Ciphertext", kCiphertext, "AB", kBufferText},
    {"PassPhrase", kPassPhrase, "AB", 512},
    {"PassPhraseThreeByteCharacters", kPassPhrase, kEuro + "A", 512},
    {"Salt", kSaltEdit, "AB", 128},
    {"Key", kKey, "AB", 256},
    {"Iv", kIv, "AB", 64},
    {"Tag", kTag, "AB", 48},
};

INSTANTIATE_TEST_SUITE_P(Boxes, PasteLimitTest, ::testing::ValuesIn(kLimitCases), RowName());

// --- Line breaks: the exact bytes reach the engine --------------------------------------------------

struct BytesCase {
    const char* name;
    std::string bytes;
};

class ExactBytesTest : public TypedInputTest, public ::testing::WithParamInterface<BytesCase>
{
public:
    // The digest the engine makes of these bytes, as the window shows it (SHA3-256, hex).
    static std::string EngineDigest(const std::string& bytes)
    {
        AutoBuff data;
        AutoBuff out;
        const AutoBuff noKey;
        EXPECT_TRUE(data.Assign(bytes.data(), static_cast<int32_t>(bytes.size())));
        EXPECT_TRUE(
            Veltra::AuthenticateBuffer(out, data, noKey, Veltra::kDefaultAuthDigest, Veltra::TextForm::Hex)
                .Ok());
        return std::string(out.Text(), static_cast<size_t>(out.Length()));
    }

    // AES-128 CTR with a fixed key and IV: the ciphertext has the cleartext's length, byte for byte.
    void FixedCipher()
    {
        Choose(kCipher, "AES-128");
        Choose(kMode, "CTR");
        SetText(kKey, "000102030405060708090A0B0C0D0E0F");
        SetText(kIv, "F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF");
    }
};

TEST_P(ExactBytesTest, PastedTextIsReadAsItsBytes)
{
    const std::string& bytes = GetParam().bytes;
    PasteOver(kCleartext, bytes);
    EXPECT_EQ(Text(kCleartext), bytes);
    EXPECT_EQ(Text(kCleartextCount), std::to_string(bytes.size()));
}

TEST_P(ExactBytesTest, AuthenticateDigestsTheBytes)
{
    const std::string& bytes = GetParam().bytes;
    PasteOver(kCleartext, bytes);
    Click(kAuthenticate);
    EXPECT_EQ(Text(kCiphertext), EngineDigest(bytes));
}

TEST_P(ExactBytesTest, EncryptTakesTheBytesAndDecryptGivesThemBack)
{
    const std::string& bytes = GetParam().bytes;
    FixedCipher();
    PasteOver(kCleartext, bytes);
    Click(kEncrypt);
    const std::string ciphertext = Text(kCiphertext);
    EXPECT_EQ(ciphertext.size(), 2 * bytes.size()) << ciphertext;

    SetText(kCleartext, "");
    Click(kDecrypt);
    EXPECT_EQ(Text(kCleartext), bytes);
    // Decrypted and encrypted again: the same bytes, so the same ciphertext.
    SetText(kCiphertext, "");
    Click(kEncrypt);
    EXPECT_EQ(Text(kCiphertext), ciphertext);
    SetText(kKey, ""); // a digest, then
    Click(kAuthenticate);
    EXPECT_EQ(Text(kCiphertext), EngineDigest(bytes));
}

const BytesCase kBytesCases[] = {
    {"LinuxLines", "line1\nline2\n"},
    {"WindowsLines", "line1\r\nline2\r\n"},
    {"LoneCarriageReturns", "line1\rline2\r"},
    {"MixedBreaks", "a\nb\r\nc\rd\n\r\ne"},
    {"CarriageReturnBeforeBreak", "a\r\r\nb"},
    {"ParagraphSeparator", "a\xE2\x80\xA9"
                           "b"},
    {"LineSeparator", "a\xE2\x80\xA8"
                      "b"},
    {"ByteOrderMark", "\xEF\xBB\xBF"
                      "text"},
    {"OnlyBreaks", "\n\r\n\r"},
    {"PlaneSixteenCharacterBeforeBreak", "a\xF4\x8F\xBF\xBD\r\nb"},
};

INSTANTIATE_TEST_SUITE_P(Breaks, ExactBytesTest, ::testing::ValuesIn(kBytesCases), RowName());

// The AAD box is one line, yet it takes pasted line breaks as they are, as the cleartext box does.
TEST_F(TypedInputTest, AadKeepsPastedLineBreaks)
{
    PasteOver(kAad, "a\nb\r\nc");
    EXPECT_EQ(Text(kAad), "a\nb\r\nc");
}

// Enter typed gives the Linux line break, also in the middle of pasted Windows lines, which keep theirs.
TEST_F(TypedInputTest, EnterTypedGivesALinuxLineBreak)
{
    PasteOver(kCleartext, "ab\r\ncd");
    platform::EditSetSel(Item(kCleartext), 1, 1);
    driver::PressKey(platform::kVkReturn, Item(kCleartext));
    driver::ProcessEvents();
    EXPECT_EQ(Text(kCleartext), "a\nb\r\ncd");
    EXPECT_EQ(Text(kCleartextCount), "7");
}

// --- Focus ------------------------------------------------------------------------------------------

// Generate is disabled while it works; the focus comes back to it, and an arrow key then changes
// nothing the user did not choose.
TEST_F(TypedInputTest, FocusStaysOnGenerate)
{
    const int digest = Selection(kMacDigest);
    driver::FocusControl(Item(kGenerate));
    driver::PressKey(platform::kVkSpace, Item(kGenerate));
    driver::ProcessEvents();
    EXPECT_EQ(Text(kKey).size(), 64u);
    EXPECT_EQ(driver::FocusedControl(), Item(kGenerate))
        << "focus on control " << driver::ControlId(driver::FocusedControl());
    driver::PressKey(platform::kVkDown, driver::FocusedControl());
    driver::ProcessEvents();
    EXPECT_EQ(Selection(kMacDigest), digest);
}

} // namespace
