// The main window right after start-up, its ways of ending, its system menu, and the program's
// exit when no display can be opened.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/wait.h>

#include "MainWindowFixture.h"
#include "ScriptedMainDlg.h"
#include "TextShapes.h"

using namespace MainIds;
namespace driver = platform::testing;

using StartupTest = MainWindowFixture;

// The cipher and mode lists are compared entry by entry and in order, so an added, dropped or
// moved entry fails. The two digest lists are held to their size, chosen end entries and the
// selected entry.
TEST_F(StartupTest, ListsHoldTheCatalogueWithTheDefaultSelections)
{
    std::vector<std::string> ciphers(std::begin(Veltra::CipherDisplayNames),
                                     std::end(Veltra::CipherDisplayNames));
    EXPECT_EQ(Items(kCipher), ciphers);
    EXPECT_EQ(SelectedText(kCipher), "ChaCha20");
    EXPECT_EQ(Items(kMode), (std::vector<std::string>{"Poly1305", "-"}));
    EXPECT_EQ(SelectedText(kMode), "Poly1305");

    const std::vector<std::string> kdf = Items(kKdfDigest);
    // An assertion, not an expectation: it ends the test on a wrong size, so front() and back()
    // are not called on an empty vector, which would be undefined.
    ASSERT_EQ(kdf.size(), 15u);
    EXPECT_EQ(kdf.front(), "Blake2-S");
    EXPECT_EQ(kdf.back(), "MD5");
    EXPECT_EQ(Selection(kKdfDigest), 0);

    const std::vector<std::string> mac = Items(kMacDigest);
    ASSERT_EQ(mac.size(), 17u);
    EXPECT_EQ(mac.front(), "SipHash");
    EXPECT_EQ(SelectedText(kMacDigest), "SHA3-256");

    EXPECT_EQ(Items(kAlgorithm),
              (std::vector<std::string>{"SCrypt", "PBKDF2", "PKCS12", "BytesToKey", "Random", "Simple"}));
    EXPECT_EQ(SelectedText(kAlgorithm), "SCrypt");
}

TEST_F(StartupTest, BoxesHoldTheirDefaults)
{
    // test.sh points the settings at an empty folder, so the built-in pass phrase applies.
    const struct {
        int id;
        const char* text;
    } kTexts[] = {
        {kPassPhrase, "Wow, a demo pass phrase for trials!"},
        {kScryptN, "14"},
        {kScryptR, "8"},
        {kScryptP, "1"},
        {kPkcs12Id, "1"},
        {kIteration, "1000"},
        {kCleartext, "Test message"},
        {kCleartextCount, "12"},
        {kCiphertextCount, "0"},
        {kKey, ""},
        {kIv, ""},
        {kAad, ""},
        {kTag, ""},
        {kCiphertext, ""},
    };
    // The counts must agree with the texts beside them: "Test message" has 12 characters, and the
    // empty ciphertext gives 0. The control number goes into the message because all rows fail on
    // the same source line.
    for (const auto& row : kTexts)
        EXPECT_EQ(Text(row.id), row.text) << "control " << row.id;

    // The salt differs from one generation to the next, so it has no row in the table and is
    // checked by form: 16 upper-case hex digits, which is 8 bytes.
    const std::string salt = Text(kSaltEdit);
    EXPECT_EQ(salt.size(), 16u);
    EXPECT_TRUE(IsUpperHex(salt)) << salt;

    const struct {
        int id;
        bool checked;
    } kMarks[] = {
        {kSalt, true},          {kSaltHex, true},           {kPassPhraseHex, false},
        {kCleartextText, true}, {kCleartextHex, false},     {kCleartextBase64, false},
        {kCiphertextHex, true}, {kCiphertextBase64, false},
    };
    for (const auto& row : kMarks)
        EXPECT_EQ(Checked(row.id), row.checked) << "control " << row.id;
}

TEST_F(StartupTest, ControlsFollowChaCha20Poly1305AndScrypt)
{
    // The rows follow from the default choices. ChaCha20 with Poly1305 uses an IV, AAD and a tag,
    // and SCrypt uses the pass phrase, the salt and N, r and p. The disabled rows are the digest,
    // iteration and Id controls, which SCrypt does not use.
    const struct {
        int id;
        bool enabled;
    } kRows[] = {
        {kAadLabel, true},
        {kAad, true},
        {kTagLabel, true},
        {kTag, true},
        {kIvLabel, true},
        {kIv, true},
        {kCleartextText, true},
        {kPassPhraseLabel, true},
        {kPassPhrase, true},
        {kPassPhraseHex, true},
        {kSalt, true},
        {kSaltEdit, true},
        {kSaltHex, true},
        {kRand, true},
        {kScryptNLabel, true},
        {kScryptN, true},
        {kScryptNSpin, true},
        {kScryptR, true},
        {kScryptP, true},
        {kGenerate, true},
        {kKdfDigestLabel, false},
        {kKdfDigest, false},
        {kIterationLabel, false},
        {kIteration, false},
        {kPkcs12IdLabel, false},
        {kPkcs12Id, false},
        {kPkcs12IdSpin, false},
    };
    for (const auto& row : kRows)
        EXPECT_EQ(Enabled(row.id), row.enabled) << "control " << row.id;
}

TEST_F(StartupTest, BoxesRefuseTypingBeyondTheirLimits)
{
    // Each limit counts characters, not bytes. Five more than the limit are typed and the first
    // ones must remain: for the tag box 53 sevens go in and 48 stay.
    const struct {
        int id;
        int limit;
    } kLimits[] = {
        {kTag, 48},      {kScryptN, 2},      {kScryptR, 2},    {kScryptP, 2}, {kPkcs12Id, 2},
        {kIteration, 6}, {kPassPhrase, 512}, {kSaltEdit, 128}, {kKey, 256},   {kIv, 64},
    };
    for (const auto& row : kLimits) {
        // The Id and iteration boxes take keys only while PKCS12 enables them.
        const bool pkcs12 = row.id == kPkcs12Id || row.id == kIteration;
        // Chosen anew for each row, because the PKCS12 rows stand in the middle of the table and
        // the rows after them need SCrypt back.
        Choose(kAlgorithm, pkcs12 ? "PKCS12" : "SCrypt");
        // Emptied first, so that a default such as "14" takes up none of the room and the result
        // consists of typed digits alone.
        SetText(row.id, "");
        // The digit 7 is valid in decimal, hex and plain text boxes alike, so only the length can
        // make a box refuse it.
        const std::string typed(static_cast<size_t>(row.limit) + 5, '7');
        Type(row.id, typed.c_str());
        EXPECT_EQ(Text(row.id), typed.substr(0, static_cast<size_t>(row.limit))) << "control " << row.id;
    }
}

TEST_F(StartupTest, UpDownsWrapAroundTheirRanges)
{
    const struct {
        int spin, box;
        const char* top;
    } kRows[] = {
        {kScryptNSpin, kScryptN, "19"},        {kScryptRSpin, kScryptR, "99"},
        {kScryptPSpin, kScryptP, "99"},        {kPkcs12IdSpin, kPkcs12Id, "99"},
        {kIterationSpin, kIteration, "32767"},
    };
    for (const auto& row : kRows) {
        // The top value is written into the box, not into the arrows, so the step has to start
        // from what the box shows. N starts at 14: with 19 written, one step up must give 1, where
        // a position remembered from before would give 15.
        SetText(row.box, row.top);
        platform::testing::StepUpDown(Item(row.spin), 1);
        EXPECT_EQ(Text(row.box), "1") << "spin " << row.spin;
        platform::testing::StepUpDown(Item(row.spin), -1);
        EXPECT_EQ(Text(row.box), row.top) << "spin " << row.spin;
    }
}

TEST_F(StartupTest, RandWritesAFreshHexSaltAndTicksHexa)
{
    std::set<std::string> salts{Text(kSaltEdit)};
    // Both the text and the mark are put wrong, so the first click has to set them itself. The
    // start-up salt was saved before this, to be compared with the new ones.
    SetText(kSaltEdit, "plain");
    platform::ButtonSetCheck(Item(kSaltHex), platform::kBstUnchecked);
    for (int i = 0; i < 3; ++i) {
        Click(kRand);
        const std::string salt = Text(kSaltEdit);
        EXPECT_EQ(salt.size(), 16u);
        EXPECT_TRUE(IsUpperHex(salt)) << salt;
        EXPECT_TRUE(Checked(kSaltHex));
        salts.insert(salt);
    }
    // A set drops duplicates, so four entries mean that the start-up salt and the three new ones
    // all differ.
    EXPECT_EQ(salts.size(), 4u);
}

// The pass phrase shown at start comes from the settings file when it names one.
class DefaultPassPhraseTest : public MainWindowFixture
{
protected:
    // The file must be written and the variable set before the base SetUp builds the window, since
    // the pass phrase is expected there from the start.
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // made.
        char pattern[] = "/tmp/varnel-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        std::filesystem::create_directories(folder + "/varnel");
        FILE* file = std::fopen((folder + "/varnel/varnel.conf").c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("EnableBalloonTips=1\nDefaultPassPhrase=correct horse battery\n", file);
        std::fclose(file);
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        // Copied at once, because the setenv below may invalidate the pointer getenv returned. An
        // empty string stands for "not set", and TearDown then removes the variable.
        saved = previous != nullptr ? previous : "";
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        MainWindowFixture::SetUp();
    }
    // Undoes SetUp in reverse: the base fixture ends while the folder and variable still stand,
    // then the variable is restored for later tests in this process, and the folder goes last.
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        if (saved.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        std::filesystem::remove_all(folder);
    }
    std::string folder, saved;
};

TEST_F(DefaultPassPhraseTest, ComesFromTheSettingsFile)
{
    EXPECT_EQ(Text(kPassPhrase), "correct horse battery");
    EXPECT_TRUE(Enabled(kGenerate));
}

// Enter in the two text boxes breaks the line; elsewhere the layer sends command 1, which the window
// ignores.
class CommandRecorder : public MainDlg
{
public:
    // Counts command 1 and answers it here without passing it on; other commands go to MainDlg, so
    // the window otherwise works as usual.
    Result OnCommand(Window dialog, uint32_t id, LParam control, uint32_t code) override
    {
        if (id == platform::kIdOk)
            ++okCommands;
        return id == platform::kIdOk ? 0 : MainDlg::OnCommand(dialog, id, control, code);
    }
    int okCommands = 0;
};

class EnterKeyTest : public MainWindowFixture
{
protected:
    // Takes the place of the base SetUp, so that the window is created with the recorder as its
    // dialog object. Storing it in the inherited dialog lets the fixture's helpers work on it.
    void SetUp() override
    {
        ASSERT_TRUE(StartProgramOnce());
        dialog = platform::CreateDialogParam(g_instance, kMainTemplateId, nullptr, DlgBase::DialogProc,
                                             reinterpret_cast<platform::LParam>(&recorder));
        ASSERT_NE(dialog, nullptr);
        driver::ProcessEvents();
    }
    // A member, not a local of SetUp, because the window is given its address and still uses it
    // while the test body runs.
    CommandRecorder recorder;
};

TEST_F(EnterKeyTest, BreaksTheLineInTheTextBoxes)
{
    for (int box : {kCleartext, kCiphertext}) {
        SetText(box, "");
        Type(box, "ab");
        driver::PressKey(platform::kVkReturn, Item(box));
        driver::TypeText(Item(box), "cd");
        driver::ProcessEvents();
        EXPECT_EQ(Text(box), "ab\ncd") << "box " << box;
    }
    // The line break counts as one character: a, b, the break, c and d make 5.
    EXPECT_EQ(Text(kCleartextCount), "5");
    EXPECT_EQ(Text(kCiphertextCount), "5");
    EXPECT_EQ(recorder.okCommands, 0);
}

TEST_F(EnterKeyTest, SendsCommandOneFromAnEditBox)
{
    driver::FocusControl(Item(kKey));
    driver::PressKey(platform::kVkReturn, Item(kKey));
    driver::ProcessEvents();
    EXPECT_EQ(recorder.okCommands, 1);
}

// Enter no longer ends the window (typed_input_test has the keys); the close command does.
TEST(ModalMainWindowTest, EndsWithOneOnTheCloseCommand)
{
    ASSERT_TRUE(StartProgramOnce());
    ScriptedMainDlg dlg([](platform::Window dialog) {
        platform::SendDialogMessage(dialog, platform::kWmSysCommand, platform::kScClose, 0);
    });
    EXPECT_EQ(dlg.RunModal(g_instance, static_cast<uint32_t>(kMainTemplateId), nullptr), 1);
}

// Escape sends command 2, which the window ignores: a later step still finds it running.
TEST(ModalMainWindowTest, EscapeLeavesTheWindowOpen)
{
    ASSERT_TRUE(StartProgramOnce());
    ScriptedMainDlg dlg([](platform::Window dialog) {
        driver::FocusControl(platform::GetDlgItem(dialog, kKey));
        driver::PressKey(platform::kVkEscape, platform::GetDlgItem(dialog, kKey));
        // The timer ends the window with 7, a value unlike the 1 of the close command, so the
        // result shows that the window was still running when the timer fired.
        platform::SetTimer(dialog, 3, 30, [](platform::Window main, uintptr_t id) {
            platform::KillTimer(main, id);
            platform::EndDialog(main, 7);
        });
    });
    EXPECT_EQ(dlg.RunModal(g_instance, static_cast<uint32_t>(kMainTemplateId), nullptr), 7);
}

// The About entry opens the About box, modal over the main window: a second timer fires inside
// its own loop (the About command has not returned yet) and closes it with Enter.
TEST(ModalMainWindowTest, AboutEntryOpensTheAboutBox)
{
    ASSERT_TRUE(StartProgramOnce());
    // Static, so the timer's lambda can reach the flags without capturing them. They are reset
    // below because statics keep their values if the test is repeated in one process.
    static bool aboutReturned = false;
    static bool closedInsideAbout = false;
    aboutReturned = closedInsideAbout = false;
    ScriptedMainDlg dlg([](platform::Window dialog) {
        // Set before the About command is sent, because that call returns only once the box has
        // closed and nothing after it could close the box.
        platform::SetTimer(dialog, 2, 50, [](platform::Window main, uintptr_t id) {
            platform::KillTimer(main, id);
            // True only if the timer fires while the send below is still waiting, which is what
            // shows that the box runs its own loop.
            closedInsideAbout = !aboutReturned;
            driver::PressKey(platform::kVkReturn);
        });
        platform::SendDialogMessage(dialog, platform::kWmSysCommand, kAboutCommand, 0);
        aboutReturned = true;
        platform::EndDialog(dialog, 1);
    });
    EXPECT_EQ(dlg.RunModal(g_instance, static_cast<uint32_t>(kMainTemplateId), nullptr), 1);
    EXPECT_TRUE(closedInsideAbout);
    EXPECT_TRUE(aboutReturned);
}

// Without a display the program says so and ends with 1, rather than aborting in the toolkit.
TEST(ProgramTest, WithoutADisplayEndsWithOneAndAMessage)
{
    // Both display variables are removed and the xcb plugin is forced, so Qt cannot fall back to
    // another platform. Error output is joined to standard output because popen reads only the
    // latter.
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb ") + VARNEL_EXE + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr)
        output += chunk;
    const int status = pclose(pipe);
    // An abort fails in either form: as a signal it is caught here, and if the shell reports it as
    // 128 plus the signal number, 134 for SIGABRT, the comparison with 1 catches it.
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find("varnel: cannot open a display"), std::string::npos) << output;
}
