/*
 * Checks the about box in two parts: what its fields show for different version tables, and how
 * the modal box ends. For the fields, a test points g_instance at resources with a chosen version
 * table, creates the box without a modal loop and reads the controls back. For the ending, a
 * subclass starts a timer during initialization, and the timer presses a key once the box runs.
 * Since g_instance is global, the tests that replace it put kResources back.
 */
#include <iterator>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "TestResources.h"
#include "app/AboutTemplate.h"
#include "app/Artwork.h"
#include "crypto/libraries/CryptoLibrary.h"
#include "dialog/DlgAbout.h"
#include "dialog/Instance.h"
#include "tests/support/TestDriver.h"
#include "tests/support/NamedRows.h"

using namespace platform;
using namespace dialogtest;
namespace driver = platform::testing;

namespace {

constexpr int kProductName = 1410;
constexpr int kFileVersion = 1411;
constexpr int kCompanyName = 1412;
constexpr int kBuildTime = 1413;
constexpr int kLibraryVersion = 1450;

constexpr const DialogTemplate* kAboutOnly[] = {&kAboutTemplate};
const ImageResource kArtwork[] = {kProgramIcon, kAboutLogo};

constexpr VersionString kFullStrings[] = {
    {"ProductName", "Varnel"}, {"FileVersion", "1.8.0.0"}, {"CompanyName", "Varnel developers"}};
constexpr VersionString kNoCompany[] = {{"ProductName", "Varnel"}, {"FileVersion", "1.8.0.0"}};

// US English instead of the neutral English the box asks for.
constexpr VersionTable kOtherLanguage = {"040904b0", kFullStrings, 3};
constexpr VersionTable kWithoutCompany = {"000904b0", kNoCompany, 2};

// The result only points at the version table and the arrays, so a table passed in has to live as
// long as the resources are used. Null gives resources without a version table.
Resources WithVersion(const VersionTable* version)
{
    return {kAboutOnly, 1, kArtwork, static_cast<int>(std::size(kArtwork)), version};
}

std::string FieldText(Window dialog, int id)
{
    return driver::WindowText(GetDlgItem(dialog, id));
}

// Matches the form of __DATE__ and __TIME__ joined by a space: 3 + 1 + 2 + 1 + 4 + 1 + 8 = 20
// characters. A day below 10 is padded with a space, hence the blank in the first day position.
bool LooksLikeBuildTime(const std::string& text)
{
    static const std::regex form("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] [0-9]{4} "
                                 "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]");
    return text.size() == 20 && std::regex_match(text, form);
}

struct FieldCase {
    const char* name;
    const VersionTable* version; // null: no version table at all
    const char* product;
    const char* fileVersion;
    const char* company;
    bool buildAndLibraryShown;
};

// The second table holds the same strings as a full one but under another language key, so none is
// found and the three fields keep their dot. In the third only the company is missing, and the
// other two fields are filled as usual.
const FieldCase kFieldCases[] = {
    {"OwnTable", nullptr, "Varnel", "1.8.0.0", "Varnel developers", true},
    {"TableUnderAnotherName", &kOtherLanguage, ".", ".", ".", true},
    {"KeyMissing", &kWithoutCompany, "Varnel", "1.8.0.0", ".", true},
};

class AboutFieldsTest : public ::testing::TestWithParam<FieldCase>
{
protected:
    // The test body leaves g_instance pointing at a local object that is gone by now. TearDown
    // also runs after a fatal assertion, so the next test gets valid resources in any case.
    void TearDown() override { g_instance = &kResources; }
};

TEST_P(AboutFieldsTest, FillsWhatTheVersionTableHolds)
{
    const FieldCase& c = GetParam();
    // A row with null runs on the table of the shared test resources. Running with no table at all
    // is left to a separate test below.
    const Resources resources = WithVersion(c.version != nullptr ? c.version : kResources.version);
    g_instance = &resources;
    DlgAbout about;
    Window dialog =
        CreateDialogParam(g_instance, 120, nullptr, &DlgBase::DialogProc, reinterpret_cast<LParam>(&about));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(FieldText(dialog, kProductName), c.product);
    EXPECT_EQ(FieldText(dialog, kFileVersion), c.fileVersion);
    EXPECT_EQ(FieldText(dialog, kCompanyName), c.company);
    EXPECT_TRUE(LooksLikeBuildTime(FieldText(dialog, kBuildTime))) << FieldText(dialog, kBuildTime);
    EXPECT_EQ(FieldText(dialog, kLibraryVersion), Veltra::LibraryVersionText());
    DestroyWindow(dialog);
}

INSTANTIATE_TEST_SUITE_P(Tables, AboutFieldsTest, ::testing::ValuesIn(kFieldCases), RowName());

TEST(AboutTest, WithoutVersionTableEveryFieldKeepsItsDot)
{
    const Resources resources = WithVersion(nullptr);
    g_instance = &resources;
    DlgAbout about;
    Window dialog =
        CreateDialogParam(g_instance, 120, nullptr, &DlgBase::DialogProc, reinterpret_cast<LParam>(&about));
    // Put back before the assertion, because a failing ASSERT returns at once and would leave
    // g_instance pointing at the local resources. The fields are filled during creation, so the
    // checks below do not need it.
    g_instance = &kResources;
    ASSERT_NE(dialog, nullptr);
    for (int id : {kProductName, kFileVersion, kBuildTime, kCompanyName, kLibraryVersion}) {
        // The dot is the text the field has before it is filled. Without a version table the build
        // time and the library version stay unfilled too, although neither is read from such a
        // table in the rows above.
        EXPECT_EQ(FieldText(dialog, id), ".") << id;
    }
    DestroyWindow(dialog);
}

TEST(AboutTest, ShowsItsCaptionAndIcon)
{
    DlgAbout about;
    Window dialog =
        CreateDialogParam(g_instance, 120, nullptr, &DlgBase::DialogProc, reinterpret_cast<LParam>(&about));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(driver::WindowText(dialog), "About Quillon");
    // Checks that the control exists, not what it draws.
    EXPECT_NE(GetDlgItem(dialog, 104), nullptr);
    DestroyWindow(dialog);
}

// --- Ending the box ------------------------------------------------------------------------------

// Acts once the modal box runs, as the user would.
enum class Action { Enter, Escape, Close };
// Global because the timer callback is static and is given no object from which it could read the
// action.
Action g_action = Action::Enter;

class AboutUnderTest : public DlgAbout
{
public:
    Result OnInitDialog(Window dialog, WParam focus, LParam param) override
    {
        // RunModal does not return until the box ends, so the key has to come from inside. A timer
        // fires only when the message loop runs, that is after initialization is complete.
        SetTimer(dialog, 1, 0, &AboutUnderTest::Act);
        return DlgAbout::OnInitDialog(dialog, focus, param);
    }

private:
    static void Act(Window dialog, uintptr_t id)
    {
        // The timer would go on repeating, so it is stopped before the key press, which may
        // already end the box.
        KillTimer(dialog, id);
        switch (g_action) {
        case Action::Enter:
            driver::PressKey(kVkReturn, dialog);
            break;
        case Action::Escape:
            driver::PressKey(kVkEscape, dialog);
            break;
        case Action::Close:
            driver::PressKeyWithAlt(0x73, dialog); // F4, as the close button
            break;
        }
    }
};

struct EndCase {
    const char* name;
    Action action;
};

const EndCase kEndCases[] = {{"Enter", Action::Enter}, {"Escape", Action::Escape}, {"Close", Action::Close}};

class AboutEndTest : public ::testing::TestWithParam<EndCase>
{
};

TEST_P(AboutEndTest, EndsWithOne)
{
    g_action = GetParam().action;
    AboutUnderTest about;
    // Enter, Escape and the close command must lead to the same result, so a caller cannot tell
    // them apart.
    EXPECT_EQ(about.RunModal(g_instance, 120, nullptr), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, AboutEndTest, ::testing::ValuesIn(kEndCases), RowName());

} // namespace
