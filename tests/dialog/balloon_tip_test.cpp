/*
 * Tries the error bubble on a real dialog: how it opens, which keys, clicks and messages take it
 * down, and whether the input that closed it still reaches the control below. The fixture creates
 * the test dialog with a command recorder behind it, and the tests then drive it with simulated
 * input. They judge the outcome from three sides: the global g_balloon state, the tooltip on
 * screen, and the focus, text or commands left behind. Because g_balloon is shared by the whole
 * process, teardown hides the bubble before the next test starts.
 */
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "TestResources.h"
#include "dialog/BalloonTip.h"
#include "dialog/DlgBase.h"
#include "dialog/Instance.h"
#include "tests/support/TestDriver.h"
#include "tests/support/NamedRows.h"

using namespace platform;
using namespace dialogtest;
namespace driver = platform::testing;

namespace {

constexpr const char* kTitle = "Unexpected data";
constexpr const char* kText = "Please, enter a correct value for this information.";

class CommandRecorder : public DlgBase
{
public:
    std::vector<uint32_t> commands;
    Result OnCommand(Window, uint32_t id, LParam, uint32_t code) override
    {
        // Buttons, Enter and Escape; typing and focus changes of the boxes are not looked for.
        if (code == kBnClicked) {
            commands.push_back(id);
        }
        return 0;
    }
};

// A shown test dialog with its two boxes; any bubble is taken down afterwards.
class BalloonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder's address travels as the creation parameter and becomes the object behind
        // the dialog. It must therefore outlive the window, which holds because TearDown destroys
        // the dialog while the fixture's members still exist.
        dialog = CreateDialogParam(g_instance, kTestDialog, nullptr, &DlgBase::DialogProc,
                                   reinterpret_cast<LParam>(&recorder));
        ASSERT_NE(dialog, nullptr);
        first = GetDlgItem(dialog, kFirstEdit);
        second = GetDlgItem(dialog, kSecondEdit);
        driver::ProcessEvents();
    }
    void TearDown() override
    {
        HideBalloonTip();
        DestroyWindow(dialog);
        driver::ProcessEvents();
    }

    // Asks that the recorded state and the screen agree: a window, a visible tooltip and both
    // hooks. The timer is left out, since it is set only for bubbles with a time limit.
    static bool BubbleUp()
    {
        return g_balloon.window != nullptr && driver::IsTooltipVisible() &&
               g_balloon.keyboardHook != nullptr && g_balloon.mouseHook != nullptr;
    }
    // Not the plain opposite of BubbleUp: a bubble taken down by half, say with its window gone
    // but one hook still set, fails both checks. Tests therefore assert the one they mean instead
    // of negating the other.
    static bool BubbleGone()
    {
        return g_balloon.window == nullptr && !driver::IsTooltipVisible() &&
               g_balloon.keyboardHook == nullptr && g_balloon.mouseHook == nullptr && g_balloon.timer == 0;
    }

    CommandRecorder recorder;
    Window dialog = nullptr;
    Window first = nullptr;
    Window second = nullptr;
};

TEST_F(BalloonTest, InputErrorPointsAtTheControl)
{
    // The focus starts on the other box, so finding it on the first one at the end proves that
    // ShowInputError moved it.
    driver::FocusControl(second);
    ShowInputError(first);
    driver::ProcessEvents();
    EXPECT_TRUE(BubbleUp());
    // An input error has no time limit and stays until the user acts.
    EXPECT_EQ(g_balloon.timer, 0u);
    EXPECT_EQ(driver::TooltipTitle(), kTitle);
    EXPECT_EQ(driver::TooltipText(), kText);
    EXPECT_EQ(driver::FocusedControl(), first);
}

TEST_F(BalloonTest, EnterClosesOnlyTheBubbleThenActsNormally)
{
    ShowInputError(first);
    driver::PressKey(kVkReturn);
    EXPECT_TRUE(BubbleGone());
    EXPECT_TRUE(recorder.commands.empty());
    EXPECT_EQ(driver::FocusedControl(), first);

    // With the bubble and its hooks gone, the same key now reaches the dialog and presses its
    // default button, OK.
    driver::PressKey(kVkReturn);
    EXPECT_EQ(recorder.commands, std::vector<uint32_t>{kIdOk});
}

struct KeyCase {
    const char* name;
    uint32_t key;
};

// Keys that close the bubble and are swallowed: no command, no focus move, no text change.
const KeyCase kSwallowedKeys[] = {
    {"Escape", kVkEscape}, {"Return", kVkReturn}, {"Tab", kVkTab}, {"Left", kVkLeft}, {"Up", kVkUp},
    {"Right", kVkRight},   {"Down", kVkDown},     {"F1", kVkF1},   {"F24", kVkF24},
};

class SwallowedKeyTest : public BalloonTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(SwallowedKeyTest, ClosesTheBubbleAndGoesNoFurther)
{
    SetWindowText(first, "12345");
    ShowInputError(first);
    // Set after ShowInputError, which moves the focus, so the caret stands at 2 whatever focusing
    // does to the selection.
    EditSetSel(first, 2, 2);
    driver::PressKey(GetParam().key);
    EXPECT_TRUE(BubbleGone());
    EXPECT_TRUE(recorder.commands.empty());
    EXPECT_EQ(driver::FocusedControl(), first);
    // Had the arrow reached the box, typing would land elsewhere than at the caret left at 2.
    driver::TypeText(first, "x");
    // With the caret still at 2 the x lands after "12". A Left that got through would have given
    // "1x2345", a Right "123x45".
    EXPECT_EQ(driver::WindowText(first), "12x345");
}

INSTANTIATE_TEST_SUITE_P(Keys, SwallowedKeyTest, ::testing::ValuesIn(kSwallowedKeys), RowName());

TEST_F(BalloonTest, TypedLetterClosesTheBubbleAndReachesTheBox)
{
    SetWindowText(first, "AB");
    ShowInputError(first);
    EditSetSel(first, 2, 2);
    // Unlike the swallowed keys, a letter does two things at once: it closes the bubble and is
    // still typed, so nothing the user enters is lost.
    driver::TypeText(first, "c");
    EXPECT_TRUE(BubbleGone());
    EXPECT_EQ(driver::WindowText(first), "ABc");
}

TEST_F(BalloonTest, ModifiersAndReleasesLeaveTheBubble)
{
    ShowInputError(first);
    for (uint32_t key : {kVkShift, kVkControl, kVkMenu}) {
        SCOPED_TRACE(key);
        driver::PressOnly(first, key);
        driver::ReleaseOnly(first, key);
        EXPECT_TRUE(BubbleUp());
    }
    // A release without its press arrives when the key went down before the bubble opened, and it
    // must not close the bubble.
    driver::ReleaseOnly(first, 'A');
    EXPECT_TRUE(BubbleUp());
}

TEST_F(BalloonTest, ClickClosesTheBubbleAndStillTakesEffect)
{
    ShowInputError(first);
    driver::ClickLeft(second);
    EXPECT_TRUE(BubbleGone());
    EXPECT_EQ(driver::FocusedControl(), second);

    // The recorder still has no click at this point, since the first one went to an edit box. The
    // list below can therefore hold just the one button.
    ShowInputError(first);
    driver::ClickLeft(GetDlgItem(dialog, kOtherButton));
    EXPECT_TRUE(BubbleGone());
    EXPECT_EQ(recorder.commands, std::vector<uint32_t>{kOtherButton});
}

TEST_F(BalloonTest, RightClickAndWheelCloseTheBubble)
{
    ShowInputError(first);
    driver::ClickRight(second);
    EXPECT_TRUE(BubbleGone());

    ShowInputError(first);
    driver::TurnWheel(first);
    EXPECT_TRUE(BubbleGone());
}

struct MouseCase {
    const char* name;
    WParam message;
    bool closes;
};

// The hook's own table, including the events the driver cannot make on their own.
const MouseCase kMouseCases[] = {
    {"LeftDown", kWmLButtonDown, true},
    {"RightDown", kWmRButtonDown, true},
    {"MiddleDown", kWmMButtonDown, true},
    {"Wheel", kWmMouseWheel, true},
    {"Move", kWmMouseMove, false},
    {"LeftUp", kWmLButtonUp, false},
    {"RightUp", kWmRButtonUp, false},
    {"MiddleUp", kWmMButtonUp, false},
    {"DoubleClick", kWmLButtonDblClk, false},
};

class MouseHookTest : public BalloonTest, public ::testing::WithParamInterface<MouseCase>
{
};

TEST_P(MouseHookTest, ClosesOnButtonDownsAndWheelOnlyAndNeverSwallows)
{
    ShowInputError(first);
    MouseHookData data{0, 0, first};
    // The hook is called directly, without a real mouse event. The answer 0 lets the message go on
    // to its window, also in the rows where it closes the bubble.
    EXPECT_EQ(BalloonMouseHook(0, GetParam().message, reinterpret_cast<LParam>(&data)), 0);
    EXPECT_EQ(BubbleGone(), GetParam().closes);
    // A negative code is only passed on.
    if (!GetParam().closes) {
        // A left button down would close the bubble with code 0, so a bubble that is still up
        // shows that the code was looked at first. Rows that close the bubble have none left to
        // try this on.
        EXPECT_EQ(BalloonMouseHook(-1, kWmLButtonDown, reinterpret_cast<LParam>(&data)), 0);
        EXPECT_TRUE(BubbleUp());
    }
}

INSTANTIATE_TEST_SUITE_P(Messages, MouseHookTest, ::testing::ValuesIn(kMouseCases), RowName());

TEST_F(BalloonTest, NegativeKeyboardCodeIsOnlyPassedOn)
{
    ShowInputError(first);
    // Return with code 0 would be swallowed and close the bubble. With a negative code neither may
    // happen.
    EXPECT_EQ(BalloonKeyboardHook(-1, kVkReturn, 0), 0);
    EXPECT_TRUE(BubbleUp());
}

TEST_F(BalloonTest, OneBubbleAtATimeAndTheFocusFollows)
{
    ShowInputError(first);
    Window old = g_balloon.window;
    ShowInputError(second);
    driver::ProcessEvents();
    EXPECT_TRUE(BubbleUp());
    // Fails only if the old window still exists beside a different new one. Either a destroyed
    // window or one used again for the second bubble is accepted.
    EXPECT_FALSE(IsWindow(old) && old != g_balloon.window);
    EXPECT_EQ(driver::FocusedControl(), second);
    // The one hook set is enough: a single key takes the single bubble down.
    driver::PressKey(kVkEscape);
    EXPECT_TRUE(BubbleGone());
}

TEST_F(BalloonTest, NullControlChangesNothing)
{
    ShowInputError(first);
    Window bubble = g_balloon.window;
    // Without a control the call returns before touching the bubble that is up, whereas a missing
    // text, tried in the next test, removes it.
    ShowInputError(nullptr);
    EXPECT_TRUE(BubbleUp());
    EXPECT_EQ(g_balloon.window, bubble);
    EXPECT_EQ(driver::FocusedControl(), first);
}

TEST_F(BalloonTest, MissingTextRemovesTheBubbleAndLeavesTheFocus)
{
    ShowInputError(first);
    // The focus is moved away from the target first, so a call that shows nothing but still
    // focuses its control would be noticed.
    driver::FocusControl(second);
    ShowBalloonTip(kTitle, nullptr, first, kTtiWarning, 0);
    EXPECT_TRUE(BubbleGone());
    EXPECT_EQ(driver::FocusedControl(), second);
    ShowBalloonTip(nullptr, kText, first, kTtiWarning, 0);
    EXPECT_EQ(driver::FocusedControl(), second);
}

TEST_F(BalloonTest, TimeOutTakesTheBubbleDown)
{
    ShowBalloonTip("Note", "Gone in a second.", first, kTtiInfo, 1);
    EXPECT_TRUE(BubbleUp());
    EXPECT_NE(g_balloon.timer, 0u);
    // The limit is one second, but the wait allows ten so that a slow machine does not fail the
    // test. ProcessEvents has to run inside the loop, because the timer is delivered through the
    // event loop, and the loop ends as soon as the bubble is gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!BubbleGone() && std::chrono::steady_clock::now() < deadline) {
        driver::ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(BubbleGone());
}

TEST_F(BalloonTest, BubbleGoneWithItsDialogIsCleanedUpQuietly)
{
    ShowInputError(first);
    // The control the bubble points at disappears with its dialog. The handle is cleared so that
    // TearDown does not pass on a window already destroyed.
    DestroyWindow(dialog);
    dialog = nullptr;
    driver::ProcessEvents();
    HideBalloonTip();
    EXPECT_TRUE(BubbleGone());
    // A second call finds nothing to remove and must do no harm; TearDown makes a third.
    HideBalloonTip();
}

// --- The balloon style setting -------------------------------------------------------------------

struct SettingCase {
    const char* name;
    const char* fileText; // null: no settings file
    bool balloon;
};

// Of these rows only the value 0 turns the balloon shape off. A missing file, a missing key and a
// value that is no number all fall back to the balloon.
const SettingCase kSettingCases[] = {
    {"NoFile", nullptr, true},
    {"NoValue", "DefaultPassPhrase=x\n", true},
    {"Zero", "EnableBalloonTips=0\n", false},
    {"One", "EnableBalloonTips=1\n", true},
    {"NotANumber", "EnableBalloonTips=abc\n", true},
};

class SettingTest : public BalloonTest, public ::testing::WithParamInterface<SettingCase>
{
protected:
    void SetUp() override
    {
        BalloonTest::SetUp();
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // The value is copied because a later setenv may invalidate the pointer that getenv
        // returned.
        if (old != nullptr) {
            oldConfigHome = old;
        }
        // The process id keeps test processes that run side by side out of each other's settings.
        configHome =
            std::filesystem::temp_directory_path() / ("varnel-dialog-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(configHome / "varnel");
        setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    }
    void TearDown() override
    {
        if (oldConfigHome.empty()) {
            unsetenv("XDG_CONFIG_HOME");
        } else {
            setenv("XDG_CONFIG_HOME", oldConfigHome.c_str(), 1);
        }
        std::filesystem::remove_all(configHome);
        // The shape is global state: after the "Zero" row it would stay false and change the
        // bubbles of later tests.
        g_balloon.balloonShape = true;
        BalloonTest::TearDown();
    }

    std::filesystem::path configHome;
    std::string oldConfigHome;
};

TEST_P(SettingTest, ChoosesTheBubbleShape)
{
    const SettingCase& c = GetParam();
    if (c.fileText != nullptr) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the setting is read.
        std::ofstream(configHome / "varnel" / "varnel.conf") << c.fileText;
    }
    EXPECT_EQ(ReadBalloonTipSetting(), c.balloon);
    EXPECT_EQ(g_balloon.balloonShape, c.balloon);
    ShowInputError(first);
    driver::ProcessEvents();
    // The setting changes the shape alone; a tooltip has to appear either way.
    EXPECT_TRUE(driver::IsTooltipVisible());
    EXPECT_EQ(driver::IsTooltipBalloon(), c.balloon);
}

INSTANTIATE_TEST_SUITE_P(Files, SettingTest, ::testing::ValuesIn(kSettingCases), RowName());

} // namespace
