// The control-state rules of the main window: the Mode list following the cipher, the controls
// following the mode and the derivation method, the number boxes, the salt, the counters, Clear.
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "tests/support/NamedRows.h"

using namespace MainIds;
namespace driver = platform::testing;

namespace {

// --- The Mode list follows the cipher ----------------------------------------------------------

struct ModeFollowCase {
    const char* name;
    const char* fromCipher;
    const char* fromMode; // null: the mode the first cipher starts with
    const char* toCipher;
    const char* expectedMode;
    std::vector<std::string> expectedModes; // empty: not checked
};

// Adds no state of its own: it joins the window fixture to the row type, so that gtest builds a
// separate fixture object for each row and no row depends on the cipher or mode an earlier one
// left behind.
class ModeListTest : public MainWindowFixture, public ::testing::WithParamInterface<ModeFollowCase>
{
};

TEST_P(ModeListTest, KeepsThePreviousModeOrFallsBackToTheLowest)
{
    const ModeFollowCase& row = GetParam();
    Choose(kCipher, row.fromCipher);
    if (row.fromMode != nullptr)
        Choose(kMode, row.fromMode);
    // This second choice is the step under test. The starting mode has to be selected by now,
    // because the expected result depends on whether the new cipher also offers it.
    Choose(kCipher, row.toCipher);
    EXPECT_EQ(SelectedText(kMode), row.expectedMode);
    if (!row.expectedModes.empty()) {
        EXPECT_EQ(Items(kMode), row.expectedModes);
    }
}

// The rows cover both outcomes. CBC is in the lists of both AES-128 and AES-256, so it stays. XTS
// is absent from the AES-192 list, so the selection falls to OCB, the first entry there. The
// comparison with the full list also pins its order, so adding or moving a catalogue mode for
// these ciphers means changing the row.
const ModeFollowCase kModeFollowCases[] = {
    {"Aes128CbcToAes256StaysCbc", "AES-128", "CBC", "AES-256", "CBC", {}},
    {"Aes128XtsToAes192TakesOcb",
     "AES-128",
     "XTS",
     "AES-192",
     "OCB",
     {"OCB", "GCM", "CCM", "OFB", "CFB", "CFB1", "CFB8", "CTR", "CBC", "ECB", "Wrap", "Wrap Pad"}},
    {"DesxOffersOnlyCbc", "AES-128", "ECB", "DESX", "CBC", {"CBC"}},
    {"ChaCha20OffersPoly1305AndStream", "AES-128", "GCM", "ChaCha20", "Poly1305", {"Poly1305", "-"}},
    {"ChaCha20StreamToAesTakesOcb", "ChaCha20", "-", "AES-128", "OCB", {}},
};

INSTANTIATE_TEST_SUITE_P(MainWindow, ModeListTest, ::testing::ValuesIn(kModeFollowCases), RowName());

// --- The AEAD, IV and text-form controls follow the mode ----------------------------------------

using ModeControlsTest = MainWindowFixture;

// All rows run in one window, so each also tests the change from the row before: OCB to CBC must
// turn the four controls off, and the last row must turn them on again after the stream mode.
TEST_F(ModeControlsTest, AeadModesEnableAadAndTag)
{
    const struct {
        const char* cipher;
        const char* mode;
        bool aead;
    } kRows[] = {
        {"AES-128", "GCM", true},  {"AES-128", "CCM", true}, {"AES-128", "OCB", true},
        {"AES-128", "CBC", false}, {"ChaCha20", "-", false}, {"ChaCha20", "Poly1305", true},
    };
    for (const auto& row : kRows) {
        // The cipher goes first because choosing it refills the Mode list; "Poly1305", for
        // instance, can't be picked while the list still holds the AES modes.
        Choose(kCipher, row.cipher);
        Choose(kMode, row.mode);
        for (int id : {kAadLabel, kAad, kTagLabel, kTag})
            EXPECT_EQ(Enabled(id), row.aead) << row.cipher << " " << row.mode << " control " << id;
    }
}

TEST_F(ModeControlsTest, WrapMovesTextToHexaAndTakesTheIvAway)
{
    Choose(kCipher, "AES-128");
    Choose(kMode, "Wrap");
    EXPECT_FALSE(Enabled(kCleartextText));
    EXPECT_FALSE(Checked(kCleartextText));
    EXPECT_TRUE(Checked(kCleartextHex));
    EXPECT_FALSE(Enabled(kIvLabel));
    EXPECT_FALSE(Enabled(kIv));

    // Leaving Wrap undoes the disabling but not the move of the selection, so the two are checked
    // separately from here on.
    Choose(kMode, "CBC");
    EXPECT_TRUE(Enabled(kCleartextText));
    EXPECT_FALSE(Checked(kCleartextText)) << "going back enables Text but leaves Hexa selected";
    EXPECT_TRUE(Checked(kCleartextHex));
    EXPECT_TRUE(Enabled(kIv));
}

// Counterpart of the test above: only a selected Text button is moved to Hexa. Base64 is still
// allowed for key wrap and has to survive the mode change.
TEST_F(ModeControlsTest, WrapLeavesBase64Selected)
{
    Click(kCleartextBase64);
    // An assertion rather than an expectation, since the checks after the mode change prove
    // nothing if Base64 was not selected beforehand.
    ASSERT_TRUE(Checked(kCleartextBase64));
    Choose(kCipher, "AES-256");
    Choose(kMode, "Wrap Pad");
    EXPECT_TRUE(Checked(kCleartextBase64));
    EXPECT_FALSE(Checked(kCleartextHex));
}

TEST_F(ModeControlsTest, EcbDisablesTheIvButKeepsItsText)
{
    Choose(kCipher, "AES-128");
    Choose(kMode, "CBC");
    // 32 hex digits, the 16 bytes of an AES block, entered while CBC has the box enabled. The
    // later comparison shows that ECB only disables the box and doesn't empty it.
    SetText(kIv, "00112233445566778899AABBCCDDEEFF");
    Choose(kMode, "ECB");
    EXPECT_FALSE(Enabled(kIvLabel));
    EXPECT_FALSE(Enabled(kIv));
    EXPECT_EQ(Text(kIv), "00112233445566778899AABBCCDDEEFF");
    EXPECT_TRUE(Enabled(kCleartextText));
}

// --- The derivation controls follow the method --------------------------------------------------

struct MethodCase {
    // Also passed to Choose as the item to select, so it must match the list's text exactly.
    const char* name; // the method, as its list shows it
    // One flag for each group of controls. saltCheck is the Salt tick box itself; salt is the box,
    // Hexa and Rand behind it, as expected while Salt is ticked.
    bool passPhrase, digest, saltCheck, salt, scrypt, pkcs12Id;
};

class MethodControlsTest : public MainWindowFixture, public ::testing::WithParamInterface<MethodCase>
{
protected:
    // Puts the method and the group into the failure message, because a control number alone would
    // not tell which row or rule broke.
    void ExpectGroup(std::initializer_list<int> ids, bool enabled, const char* group)
    {
        for (int id : ids)
            EXPECT_EQ(Enabled(id), enabled) << GetParam().name << ": " << group << " control " << id;
    }
};

TEST_P(MethodControlsTest, EnablesTheControlsTheMethodReads)
{
    const MethodCase& row = GetParam();
    Choose(kAlgorithm, row.name);
    ExpectGroup({kPassPhraseLabel, kPassPhrase}, row.passPhrase, "pass phrase");
    ExpectGroup({kKdfDigestLabel, kKdfDigest, kIterationLabel, kIteration}, row.digest, "digest");
    ExpectGroup({kSalt}, row.saltCheck, "salt check");
    // Holds only with Salt ticked, as it is when the window opens; the next test covers the
    // unticked case.
    ExpectGroup({kSaltEdit, kSaltHex, kRand}, row.salt, "salt");
    ExpectGroup({kScryptNLabel, kScryptN, kScryptNSpin, kScryptRLabel, kScryptR, kScryptRSpin, kScryptPLabel,
                 kScryptP, kScryptPSpin},
                row.scrypt, "scrypt");
    ExpectGroup({kPkcs12IdLabel, kPkcs12Id, kPkcs12IdSpin}, row.pkcs12Id, "id");
    // Never touched by the method: the pass phrase's Hexa box and the iteration up-down.
    ExpectGroup({kPassPhraseHex, kIterationSpin, kGenerate}, true, "always");
}

TEST_P(MethodControlsTest, SaltControlsFollowTheSaltTick)
{
    const MethodCase& row = GetParam();
    // Has to come before the method is chosen: Random and Simple disable the Salt box, so it could
    // no longer be unticked there. The unticked state must then outlast the change of method.
    Click(kSalt); // untick
    Choose(kAlgorithm, row.name);
    ExpectGroup({kSaltEdit, kSaltHex, kRand}, false, "salt unticked");
    EXPECT_EQ(Enabled(kSalt), row.saltCheck);
}

// PBKDF2 and BytesToKey expect the same controls, and PKCS12 adds the id to them. Random turns
// every group off, while Simple keeps just the pass phrase.
const MethodCase kMethodCases[] = {
    // method        pass   digest salt?  salt   scrypt id
    {"SCrypt", true, false, true, true, true, false},
    {"PBKDF2", true, true, true, true, false, false},
    {"PKCS12", true, true, true, true, false, true},
    {"BytesToKey", true, true, true, true, false, false},
    {"Random", false, false, false, false, false, false},
    {"Simple", true, false, false, false, false, false},
};

INSTANTIATE_TEST_SUITE_P(MainWindow, MethodControlsTest, ::testing::ValuesIn(kMethodCases), RowName());

// --- Generate follows the pass phrase ------------------------------------------------------------

using GenerateButtonTest = MainWindowFixture;

TEST_F(GenerateButtonTest, NeedsAPassPhraseExceptForRandom)
{
    SetText(kPassPhrase, "");
    EXPECT_FALSE(Enabled(kGenerate));
    Type(kPassPhrase, "x");
    EXPECT_TRUE(Enabled(kGenerate));
    // Emptied again so that Random alone can account for Generate being enabled in the next check.
    SetText(kPassPhrase, "");
    Choose(kAlgorithm, "Random");
    EXPECT_TRUE(Enabled(kGenerate));
    // The pass phrase is still empty, so leaving Random must bring the old rule back without any
    // edit to the box.
    Choose(kAlgorithm, "PBKDF2");
    EXPECT_FALSE(Enabled(kGenerate));
}

// --- Number boxes get their default back when left empty -----------------------------------------

using NumberBoxTest = MainWindowFixture;

TEST_F(NumberBoxTest, EmptyBoxGetsItsDefaultOnLeaving)
{
    const struct {
        int id;
        const char* defaultText;
        const char* method; // one that enables the box
    } kRows[] = {{kScryptN, "14", "SCrypt"},
                 {kScryptR, "8", "SCrypt"},
                 {kScryptP, "1", "SCrypt"},
                 {kPkcs12Id, "1", "PKCS12"},
                 {kIteration, "1000", "PKCS12"}};
    for (const auto& row : kRows) {
        // The box must be enabled before it can be edited and left, hence a method for each row.
        Choose(kAlgorithm, row.method);
        SetText(row.id, "");
        Leave(row.id);
        EXPECT_EQ(Text(row.id), row.defaultText) << "control " << row.id;

        // 5 differs from all the defaults in the table, so a handler that always restored the
        // default would fail here.
        Type(row.id, "5");
        Leave(row.id);
        EXPECT_EQ(Text(row.id), "5") << "a number typed stays; control " << row.id;
    }
}

// --- Hex boxes are cleaned when the focus leaves them ---------------------------------------------

using HexBoxTest = MainWindowFixture;

TEST_F(HexBoxTest, LeavingKeepsOnlyTheHexDigits)
{
    for (int id : {kKey, kIv, kTag}) {
        // Spaces, dashes, colons and line breaks are dropped and the case of the letters is kept,
        // which leaves eight digits, or four bytes.
        SetText(id, "12 ab-CD:9F\r\n");
        Leave(id);
        EXPECT_EQ(Text(id), "12abCD9F") << "control " << id;
        // Text that is not hex stays as typed, for the user to mend, rather than becoming other digits.
        for (const char* notHex : {"12 ab-CD:9", "pepper", "0x12", "xyz"}) {
            // Cleaning is all or nothing. "12 ab-CD:9" has seven digits, an odd number, so even
            // its separators stay.
            SetText(id, notHex);
            Leave(id);
            EXPECT_EQ(Text(id), notHex) << "control " << id;
        }
        // Unlike a number box, an empty hex box has no default to return to.
        SetText(id, "");
        Leave(id);
        EXPECT_EQ(Text(id), "") << "control " << id;
    }
}

// --- Salt ------------------------------------------------------------------------------------------

using SaltTest = MainWindowFixture;

TEST_F(SaltTest, LeavingAnEmptySaltBoxDropsTheSalt)
{
    SetText(kSaltEdit, "");
    Leave(kSaltEdit);
    EXPECT_FALSE(Checked(kSalt));
    EXPECT_FALSE(Checked(kSaltHex));
    EXPECT_FALSE(Enabled(kSaltEdit));
    EXPECT_FALSE(Enabled(kRand));
    // The exception to the rule: Hexa loses its tick but stays enabled, although the box and Rand
    // are disabled.
    EXPECT_TRUE(Enabled(kSaltHex));

    Click(kSalt);
    EXPECT_TRUE(Checked(kSalt));
    EXPECT_TRUE(Enabled(kSaltEdit));
    EXPECT_TRUE(Enabled(kRand));
    EXPECT_TRUE(Enabled(kSaltHex));
}

TEST_F(SaltTest, LeavingASaltBoxWithTextChangesNothing)
{
    // Relies on the window opening with a salt in the box; with an empty one, leaving would untick
    // Salt as in the test above.
    const std::string salt = Text(kSaltEdit);
    Leave(kSaltEdit);
    EXPECT_EQ(Text(kSaltEdit), salt);
    EXPECT_TRUE(Checked(kSalt));
    EXPECT_TRUE(Checked(kSaltHex));
    EXPECT_TRUE(Enabled(kRand));
}

// --- Counters and Clear ------------------------------------------------------------------------

using CounterTest = MainWindowFixture;

// A counter counts the bytes the box holds; Enter gives one, "\n".
TEST_F(CounterTest, CountersFollowTypingInBytes)
{
    const struct {
        int box, counter;
    } kRows[] = {{kCleartext, kCleartextCount}, {kCiphertext, kCiphertextCount}};
    for (const auto& row : kRows) {
        SetText(row.box, "");
        Type(row.box, "abc");
        EXPECT_EQ(Text(row.counter), "3");
        // Enter must add one byte, taking the count from 3 to 4; a line break held as "\r\n" would
        // give 5.
        driver::PressKey(platform::kVkReturn, Item(row.box));
        driver::ProcessEvents();
        EXPECT_EQ(Text(row.counter), "4");
    }
}

TEST_F(CounterTest, ClearEmptiesTheWorkBoxesAndKeepsTheRest)
{
    Choose(kCipher, "AES-128");
    // An AEAD mode, so that the AAD and tag boxes are enabled and Clear has contents to remove
    // from them too.
    Choose(kMode, "GCM");
    for (int id : {kKey, kIv, kAad, kTag, kCiphertext})
        SetText(id, "AB");
    const std::string salt = Text(kSaltEdit);

    Click(kClear);

    for (int id : {kPassPhrase, kAad, kTag, kKey, kIv, kCleartext, kCiphertext})
        EXPECT_EQ(Text(id), "") << "control " << id;
    // After Clear the counters are blank rather than "0".
    EXPECT_EQ(Text(kCleartextCount), "");
    EXPECT_EQ(Text(kCiphertextCount), "");
    EXPECT_EQ(Text(kSaltEdit), salt);
    EXPECT_EQ(SelectedText(kCipher), "AES-128");
    EXPECT_EQ(SelectedText(kMode), "GCM");
    EXPECT_TRUE(Checked(kSalt));
    EXPECT_TRUE(Checked(kCleartextText));
    // Follows from the emptied pass phrase, as the method here is not Random.
    EXPECT_FALSE(Enabled(kGenerate));

    // Checks that a blanked counter starts again from the text alone: "hello" is five bytes.
    Type(kCleartext, "hello");
    EXPECT_EQ(Text(kCleartextCount), "5");
}

TEST_F(CounterTest, GenerateAfterClearWithRandom)
{
    Choose(kAlgorithm, "Random");
    Click(kClear);
    // Emptying the pass phrase disables Generate whatever the method, until the method is chosen
    // again.
    EXPECT_FALSE(Enabled(kGenerate));
    // The detour makes the second choice of Random a real change of method. The pass phrase is
    // still empty, so only that change can enable Generate again.
    Choose(kAlgorithm, "PBKDF2");
    Choose(kAlgorithm, "Random");
    ASSERT_TRUE(Enabled(kGenerate));
    Click(kGenerate);
    // Each byte shows as two hex digits, so 32 bytes give 64 and 12 give 24. The test chooses no
    // cipher or mode, so both sizes depend on the cell the window opens with.
    EXPECT_EQ(Text(kKey).size(), 64u); // ChaCha20: 32-byte key
    EXPECT_EQ(Text(kIv).size(), 24u);  // Poly1305: 12-byte nonce
}

} // namespace
