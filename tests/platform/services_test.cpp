// Hooks, timers, the tooltip bubble, message boxes, settings, version table, modal runs and
// screenshots of the window layer.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <string>

#include "TestDialog.h"
#include "platform/DisplayProbe.h"
#include "platform/controls/Bubble.h"
#include "platform/window/HandleTable.h"
#include "tests/support/NamedRows.h"
#include "tests/support/TestDriver.h"

using namespace platform;
using namespace testdialog;
namespace driver = platform::testing;

namespace {

// Calls the window layer's services as a program would and checks the outcome through the test
// driver, the Qt widgets behind the window handles, or records kept by callbacks. Hook, timer and
// dialog procedures are plain functions, so they share namespace-level variables with the tests,
// which clear a record where they count on a fresh one. Tests that need a ready dialog build on
// TestDialogFixture; the modal, settings, version and display tests do without it, and the modal
// ones call InitOnce themselves. Settings and display tests steer the code through environment
// variables, which belong to the whole process and must be put back afterwards.
class ServicesTest : public TestDialogFixture
{
};

// --- Hooks -----------------------------------------------------------------------------------------

struct KeySeen {
    WParam key;
    // Carries kKeyReleasedBit, which tells a release from a press of the same key.
    LParam data;
};
// Filled by NewerHook before it decides whether to swallow, so swallowed presses are in it too.
std::vector<KeySeen> keysSeen;
std::vector<std::string> hookOrder;
// The procedures hand their own handle to CallNextHook, which goes on from there to the hook
// installed before it.
Hook olderHook = nullptr;
Hook newerHook = nullptr;
// The virtual key whose press NewerHook swallows; the tests set it to 0 to let keys through.
WParam swallowKey = 0;

// Passes everything on, so its result is that of the rest of the chain.
Result OlderHook(int code, WParam wParam, LParam lParam)
{
    hookOrder.push_back("older");
    return CallNextHook(olderHook, code, wParam, lParam);
}

Result NewerHook(int code, WParam wParam, LParam lParam)
{
    hookOrder.push_back("newer");
    keysSeen.push_back({wParam, lParam});
    // Only the press is swallowed. Its release has kKeyReleasedBit set and still goes down the
    // chain.
    if (code == 0 && wParam == swallowKey && (lParam & kKeyReleasedBit) == 0) {
        // A nonzero result without CallNextHook keeps the press from the older hook as well as
        // from the dialog.
        return 1;
    }
    return CallNextHook(newerHook, code, wParam, lParam);
}

class HookTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        keysSeen.clear();
        hookOrder.clear();
        swallowKey = 0;
        // The order of installation matters: the hook installed last is called first, which the
        // order checks rely on.
        olderHook = SetWindowsHook(HookKind::Keyboard, OlderHook);
        newerHook = SetWindowsHook(HookKind::Keyboard, NewerHook);
        driver::FocusControl(Item(kNameEditId));
        // Comes last, so that nothing the focus change caused is counted in a test.
        Forget();
    }
    void TearDown() override
    {
        // May already be unhooked by the test itself; a second call just returns false.
        UnhookWindowsHook(newerHook);
        UnhookWindowsHook(olderHook);
        ServicesTest::TearDown();
    }
};

TEST_F(HookTest, SwallowedKeyNeverReachesTheDialog)
{
    swallowKey = kVkReturn;
    driver::PressKey(kVkReturn);
    EXPECT_TRUE(Commands().empty());
    // The same key again, now let through, presses OK. This shows that the empty list above came
    // from the swallowing and not from a key that does nothing.
    swallowKey = 0;
    driver::PressKey(kVkReturn);
    EXPECT_EQ(Commands(), (std::vector<std::pair<uint32_t, uint32_t>>{{kIdOk, kBnClicked}}));
}

TEST_F(HookTest, EachKeyIsSeenOnceOnPressAndOnceOnRelease)
{
    driver::TypeText(Item(kNameEditId), "q");
    ASSERT_EQ(keysSeen.size(), 2u);
    // The virtual key of a letter is its capital, though a small "q" was typed.
    EXPECT_EQ(keysSeen[0].key, WParam{'Q'});
    EXPECT_EQ(keysSeen[0].data & kKeyReleasedBit, 0);
    EXPECT_EQ(keysSeen[1].key, WParam{'Q'});
    EXPECT_NE(keysSeen[1].data & kKeyReleasedBit, 0);
    EXPECT_EQ(Text(Item(kNameEditId)), "q"); // passed on, so typed
    // The newer hook runs first and hands on to the older one.
    EXPECT_EQ(hookOrder, (std::vector<std::string>{"newer", "older", "newer", "older"}));
}

TEST_F(HookTest, KeysMapToVirtualKeys)
{
    // Return and the keypad's Enter share one virtual key, so a program can't tell them apart
    // here.
    const std::pair<Qt::Key, WParam> keys[] = {
        {Qt::Key_Return, kVkReturn},   {Qt::Key_Enter, kVkReturn},   {Qt::Key_Escape, kVkEscape},
        {Qt::Key_Tab, kVkTab},         {Qt::Key_Left, kVkLeft},      {Qt::Key_Down, kVkDown},
        {Qt::Key_F1, kVkF1},           {Qt::Key_F24, kVkF24},        {Qt::Key_Shift, kVkShift},
        {Qt::Key_Control, kVkControl}, {Qt::Key_Alt, kVkMenu},       {Qt::Key_7, WParam{'7'}},
        {Qt::Key_Space, kVkSpace},     {Qt::Key_Backspace, kVkBack}, {Qt::Key_Delete, kVkDelete},
    };
    // Each press is swallowed, so none of them acts on the dialog.
    for (const auto& [key, virtualKey] : keys) {
        keysSeen.clear();
        // Set to the expected value, so a key that maps to something else is not swallowed and may
        // also show up as a command at the end.
        swallowKey = virtualKey;
        QTest::keyPress(QApplication::focusWidget(), key);
        // Stops here on an empty record, since the next line reads its first entry.
        ASSERT_FALSE(keysSeen.empty()) << key;
        EXPECT_EQ(keysSeen[0].key, virtualKey) << key;
        // One entry, because keyPress sends no release.
        EXPECT_EQ(keysSeen.size(), 1u) << key;
    }
    EXPECT_TRUE(Commands().empty()); // Return, Escape and Tab were all swallowed
}

TEST_F(HookTest, UnhookedProcedureIsNoLongerCalled)
{
    EXPECT_TRUE(UnhookWindowsHook(newerHook));
    // A handle is good for one removal; the second attempt reports false.
    EXPECT_FALSE(UnhookWindowsHook(newerHook));
    driver::PressKey(kVkReturn);
    // One press and one release, each seen by the older hook alone.
    EXPECT_EQ(hookOrder, (std::vector<std::string>{"older", "older"}));
    EXPECT_EQ(CallNextHook(olderHook, 0, kVkReturn, 0), 0); // end of the chain
}

std::vector<std::pair<WParam, Window>> mouseSeen;
Hook mouseHook = nullptr;

// For a mouse hook wParam is the mouse message, and lParam holds a pointer to MouseHookData
// instead of key flags.
Result MouseHook(int code, WParam wParam, LParam lParam)
{
    const auto* data = reinterpret_cast<const MouseHookData*>(lParam);
    mouseSeen.emplace_back(wParam, data->window);
    return CallNextHook(mouseHook, code, wParam, lParam) + 1; // asks to swallow: mouse input never is
}

TEST_F(ServicesTest, MouseHookSeesClicksAndWheelAndPassesThemOn)
{
    mouseSeen.clear();
    mouseHook = SetWindowsHook(HookKind::Mouse, MouseHook);
    driver::ClickLeft(Item(kCheckId));
    driver::ClickRight(Item(kNameEditId));
    driver::TurnWheel(Item(kNotesEditId));
    // Unhooked before the checks, so the procedure is gone whatever they find.
    UnhookWindowsHook(mouseHook);
    // The box got checked although the hook answered nonzero to both press and release, so the
    // click went through.
    EXPECT_EQ(ButtonGetCheck(Item(kCheckId)), kBstChecked);
    const std::vector<std::pair<WParam, Window>> expected = {
        {kWmLButtonDown, Item(kCheckId)},    {kWmLButtonUp, Item(kCheckId)},
        {kWmRButtonDown, Item(kNameEditId)}, {kWmRButtonUp, Item(kNameEditId)},
        {kWmMouseWheel, Item(kNotesEditId)},
    };
    std::vector<std::pair<WParam, Window>> seen;
    for (const auto& event : mouseSeen) {
        // Moves are dropped from the record, so the comparison is about buttons and the wheel
        // alone.
        if (event.first != kWmMouseMove) {
            seen.push_back(event);
        }
    }
    EXPECT_EQ(seen, expected);
}

// --- Timers ----------------------------------------------------------------------------------------

int timerCalls = 0;
// The arguments of the latest call, compared with those given to SetTimer.
Window timerWindow = nullptr;
uintptr_t timerId = 0;

// Kills its timer on the first call, so a count above 1 means that a killed timer fired again.
void CountingTimer(Window window, uintptr_t id)
{
    ++timerCalls;
    timerWindow = window;
    timerId = id;
    KillTimer(window, id); // killing itself from inside is safe
}

TEST_F(ServicesTest, TimerCallsItsProcedureOnTheGuiThread)
{
    timerCalls = 0;
    // The id asked for comes back as the result, which is how success differs from the 0 of a
    // refused timer.
    EXPECT_EQ(SetTimer(dialog, 7, 5, CountingTimer), 7u);
    EXPECT_TRUE(QTest::qWaitFor([] { return timerCalls > 0; }, 2000));
    // Leaves time for further ticks; the count must stay at 1.
    QTest::qWait(30);
    EXPECT_EQ(timerCalls, 1);
    EXPECT_EQ(timerWindow, dialog);
    EXPECT_EQ(timerId, 7u);
    // False, because the procedure has already killed the timer.
    EXPECT_FALSE(KillTimer(dialog, 7));
}

TEST_F(ServicesTest, TimerWithoutProcedureIsRefused)
{
    EXPECT_EQ(SetTimer(dialog, 3, 5, nullptr), 0u);
    // Nothing was registered under the refused id, so there is nothing to kill.
    EXPECT_FALSE(KillTimer(dialog, 3));
}

// --- Tooltip bubble --------------------------------------------------------------------------------

TEST_F(ServicesTest, BalloonPointsAtTheControlCentreWithoutTakingTheFocus)
{
    // The focus goes to another control than the one the balloon points at, so the last focus
    // check can tell if showing the balloon moved it.
    driver::FocusControl(Item(kNameEditId));
    const Window tip = CreateTooltip(dialog, true);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(GetParent(tip), dialog);
    TooltipTrack(tip, Item(kCountEditId), "Unexpected data",
                 "Please, enter a correct value for this information.", kTtiWarning);
    driver::ProcessEvents();
    EXPECT_TRUE(driver::IsTooltipVisible());
    EXPECT_TRUE(driver::IsTooltipBalloon());
    EXPECT_EQ(driver::TooltipTitle(), "Unexpected data");
    EXPECT_EQ(driver::TooltipText(), "Please, enter a correct value for this information.");
    QWidget* control = HandleTable::Widget(Item(kCountEditId));
    auto* bubble = qobject_cast<Bubble*>(HandleTable::Widget(tip));
    // TipOnScreen is in screen coordinates, so the control's centre is mapped to the screen before
    // comparing.
    EXPECT_EQ(bubble->TipOnScreen(), control->mapToGlobal(control->rect().center()));
    EXPECT_EQ(driver::FocusedControl(), Item(kNameEditId));

    // Popping only hides the bubble. Its window lives on until DestroyWindow, which therefore
    // still succeeds.
    TooltipPop(tip);
    EXPECT_FALSE(driver::IsTooltipVisible());
    EXPECT_TRUE(DestroyWindow(tip));
    EXPECT_FALSE(IsWindow(tip));
}

// Without a compositor the desktop draws a window's transparent pixels black, so the balloon's
// window is cut to its rounded body and stem.
TEST_F(ServicesTest, BalloonWindowTakesTheBalloonsShape)
{
    const Window tip = CreateTooltip(dialog, true);
    TooltipTrack(tip, Item(kCountEditId), "Unexpected data",
                 "Please, enter a correct value for this information.", kTtiWarning);
    auto* bubble = qobject_cast<Bubble*>(HandleTable::Widget(tip));
    ASSERT_NE(bubble, nullptr);
    // Read straight after TooltipTrack, with no events processed in between: the shape has to be
    // set by then.
    const QRegion shape = bubble->mask();
    ASSERT_FALSE(shape.isEmpty());
    // The mask is in the bubble's own coordinates, so the tip is mapped back from the screen.
    const QPoint stemTip = bubble->mapFromGlobal(bubble->TipOnScreen());
    const QRect frame = bubble->rect();
    // The stem points up at the control from above the body's top edge.
    ASSERT_EQ(stemTip.y(), 0);
    // Probed one pixel below the tip, inside the stem and off its outermost row.
    EXPECT_TRUE(shape.contains(stemTip + QPoint(0, 1)));
    EXPECT_TRUE(shape.contains(frame.center()));
    EXPECT_TRUE(shape.contains(QPoint(frame.center().x(), frame.bottom())));
    // Row 1 at the right edge lies above the body and away from the stem. A mask that was just the
    // window's rectangle would contain it.
    EXPECT_FALSE(shape.contains(QPoint(frame.right(), 1))) << "beside the stem";
    EXPECT_FALSE(shape.contains(frame.bottomLeft())) << "a rounded corner";
    EXPECT_FALSE(shape.contains(frame.bottomRight())) << "a rounded corner";

    // Shown again elsewhere, the shape follows.
    TooltipTrack(tip, Item(kNotesEditId), "Title", "Text", kTtiWarning);
    // Tip and rectangle are read anew, as both the position and the text have changed since the
    // first balloon.
    EXPECT_TRUE(bubble->mask().contains(bubble->mapFromGlobal(bubble->TipOnScreen()) + QPoint(0, 1)));
    EXPECT_FALSE(bubble->mask().contains(bubble->rect().bottomRight()));
    DestroyWindow(tip);

    const Window plain = CreateTooltip(dialog, false);
    TooltipTrack(plain, Item(kCountEditId), "Title", "Text", kTtiWarning);
    // QWidget::mask() gives an empty region when no mask is set, so empty means uncut here, not
    // invisible.
    EXPECT_TRUE(HandleTable::Widget(plain)->mask().isEmpty()) << "a rectangle needs no cut";
    DestroyWindow(plain);
}

TEST_F(ServicesTest, RectangularTipSitsBelowTheControlCentred)
{
    const Window tip = CreateTooltip(dialog, false);
    TooltipTrack(tip, Item(kNotesEditId), "Title", "Text", kTtiWarning);
    EXPECT_TRUE(driver::IsTooltipVisible());
    EXPECT_FALSE(driver::IsTooltipBalloon());
    QWidget* control = HandleTable::Widget(Item(kNotesEditId));
    QWidget* bubble = HandleTable::Widget(tip);
    // The control's rectangle in screen coordinates, to match the geometry of the bubble, which is
    // a window of its own.
    const QRect box(control->mapToGlobal(QPoint(0, 0)), control->size());
    // QRect::bottom() is the last row inside the rectangle, so a greater top means that the two
    // don't overlap.
    EXPECT_GT(bubble->geometry().top(), box.bottom());
    // One pixel of play, because centres are halved in whole numbers.
    EXPECT_NEAR(bubble->geometry().center().x(), box.center().x(), 1);
    DestroyWindow(tip);
}

TEST_F(ServicesTest, BubbleGoesWithItsDialog)
{
    // A second dialog, so that destroying it leaves the fixture's own for TearDown.
    Window other = CreateDialogParam(TestResources(), kTemplateId, nullptr, Procedure, 0);
    const Window tip = CreateTooltip(other, true);
    TooltipTrack(tip, GetDlgItem(other, kNameEditId), "T", "x", kTtiWarning);
    DestroyWindow(other);
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_FALSE(driver::IsTooltipVisible());
    // The handle is dead by now. Popping it must do nothing, and destroying it must report false.
    TooltipPop(tip);
    EXPECT_FALSE(DestroyWindow(tip));
}

TEST_F(ServicesTest, ScreenshotShowsTheDialogAndItsBubble)
{
    QTemporaryDir directory;
    const std::string path = (directory.path() + QStringLiteral("/shot.png")).toStdString();
    const QSize client = HandleTable::Widget(dialog)->size();
    const Window tip = CreateTooltip(dialog, true);
    TooltipTrack(tip, Item(kBitmapId), "Unexpected data",
                 "Please, enter a correct value for this information.", kTtiWarning);
    ASSERT_TRUE(SaveScreenshot(dialog, path.c_str()));
    // Read back from the saved file, so the check covers the written PNG too.
    const QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), client.width());
    // The bubble hangs below the bitmap, past the dialog's bottom edge: the picture grows to hold it.
    EXPECT_GT(image.height(), client.height() + 30);
    DestroyWindow(tip);
}

// --- Message boxes and cursor ----------------------------------------------------------------------

TEST_F(ServicesTest, MessageBoxIsRecordedAndAnsweredInTests)
{
    // Without this the message box would wait for somebody to press its button.
    driver::AnswerMessageBoxesAutomatically(true);
    // Clears the record, so what is read below can only come from this call.
    driver::ForgetLastMessageBox();
    EXPECT_FALSE(driver::LastMessageBox().shown);
    EXPECT_EQ(MessageBox(dialog, "Verified", "Verify", kMbOk | kMbIconInformation), kIdAnswerOk);
    const driver::ShownMessageBox box = driver::LastMessageBox();
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.text, "Verified");
    EXPECT_EQ(box.caption, "Verify");
    // The style arrives whole, buttons and icon together.
    EXPECT_EQ(box.style, kMbOk | kMbIconInformation);
}

TEST_F(ServicesTest, WaitCursorComesAndGoes)
{
    // SetCursor returns the cursor it replaces, so the test expects to start from the arrow.
    EXPECT_EQ(SetCursor(Cursor::Wait), Cursor::Arrow);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(SetCursor(Cursor::Arrow), Cursor::Wait);
    // Going back to the arrow removes the override instead of laying an arrow over it, so widgets
    // show their own cursors again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// --- Modal runs ------------------------------------------------------------------------------------

std::vector<std::string> modalEvents;
// The inner dialog's result, stored by OpenInner when its modal run returns.
Result nestedResult = 0;

// Ends the inner dialog from a timer, that is, from within its running modal loop.
void EndWithFive(Window window, uintptr_t id)
{
    KillTimer(window, id);
    EndDialog(window, 5);
}

// Only starts a timer at init, so that the dialog really enters its modal loop; EndAtInit covers
// the other case.
Result InnerProcedure(Window window, uint32_t message, WParam, LParam)
{
    if (message == kWmInitDialog) {
        modalEvents.push_back("inner init");
        SetTimer(window, 1, 1, EndWithFive);
    } else if (message == kWmDestroy) {
        modalEvents.push_back("inner destroy");
    }
    return message == kWmInitDialog ? 1 : 0;
}

void OpenInner(Window window, uintptr_t id)
{
    // Killed before the inner dialog opens: the nested loop goes on serving timers, and another
    // tick would open a further dialog.
    KillTimer(window, id);
    // Returns only once the inner dialog has ended, so the lines below run after its destruction.
    nestedResult = DialogBoxParam(TestResources(), kSmallTemplateId, window, InnerProcedure, 0);
    modalEvents.push_back("inner returned");
    EndDialog(window, 9);
}

Result OuterProcedure(Window window, uint32_t message, WParam, LParam)
{
    if (message == kWmInitDialog) {
        modalEvents.push_back("outer init");
        // The same timer id as in the inner dialog. They don't clash, because a timer is named by
        // window and id together.
        SetTimer(window, 1, 1, OpenInner);
    } else if (message == kWmDestroy) {
        modalEvents.push_back("outer destroy");
    }
    return message == kWmInitDialog ? 1 : 0;
}

TEST(ModalTest, NestedModalDialogsReturnTheirResults)
{
    InitOnce();
    modalEvents.clear();
    EXPECT_EQ(DialogBoxParam(TestResources(), kTemplateId, nullptr, OuterProcedure, 0), 9);
    EXPECT_EQ(nestedResult, 5);
    // The inner dialog is destroyed before its DialogBoxParam returns, and the outer one only
    // after OpenInner has ended it.
    EXPECT_EQ(modalEvents, (std::vector<std::string>{"outer init", "inner init", "inner destroy",
                                                     "inner returned", "outer destroy"}));
}

// Ends the dialog while it is still being set up, before any modal loop could run.
Result EndAtInit(Window window, uint32_t message, WParam, LParam)
{
    if (message == kWmInitDialog) {
        EndDialog(window, 3);
    }
    return 0;
}

TEST(ModalTest, EndedDuringSetUpAndMissingTemplates)
{
    InitOnce();
    // The result given during set-up must be kept and returned, not lost because the loop had not
    // started.
    EXPECT_EQ(DialogBoxParam(TestResources(), kTemplateId, nullptr, EndAtInit, 0), 3);
    // A dialog that can't be created gives -1, which differs from the results the dialogs here end
    // with. The modeless call below reports the same failure with a null window.
    EXPECT_EQ(DialogBoxParam(TestResources(), kMissingTemplateId, nullptr, EndAtInit, 0), -1);
    EXPECT_EQ(DialogBoxParam(nullptr, kTemplateId, nullptr, EndAtInit, 0), -1);
    EXPECT_EQ(CreateDialogParam(TestResources(), kMissingTemplateId, nullptr, EndAtInit, 0), nullptr);
}

TEST(ModalTest, DialogWithoutTabStopsTakesEnterAndEscape)
{
    InitOnce();
    // Procedure writes to a record shared with other tests, so leftovers are cleared first.
    Forget();
    Window small = CreateDialogParam(TestResources(), kSmallTemplateId, nullptr, Procedure, 0);
    driver::ProcessEvents();
    QWidget* window = HandleTable::Widget(small);
    // Sent to the dialog window itself, as it has no control to hold the focus.
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(Commands(),
              (std::vector<std::pair<uint32_t, uint32_t>>{{kIdOk, kBnClicked}, {kIdCancel, kBnClicked}}));
    DestroyWindow(small);
    EXPECT_EQ(Received().back().message, kWmDestroy);
}

// --- Settings --------------------------------------------------------------------------------------

// A settings folder of its own for each test, named by XDG_CONFIG_HOME while the test runs.
class SettingsFolder
{
public:
    // The old value is saved in the initializer list, before the body overwrites the variable.
    SettingsFolder() : previous_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", directory_.path().toUtf8());
    }
    // Runs before the members are destroyed, so the variable no longer names the folder when
    // QTemporaryDir deletes it.
    ~SettingsFolder() { qputenv("XDG_CONFIG_HOME", previous_); }
    // True only if the whole text was written. The file is closed, and so flushed, when the QFile
    // goes out of scope on return, so a reader sees all of it.
    bool Write(const QByteArray& text) const
    {
        // QFile creates a missing file but not its folder.
        QDir(directory_.path()).mkpath(QStringLiteral("varnel"));
        QFile file(FilePath());
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }
    // A FIFO where the file belongs.
    bool MakeFifo() const
    {
        QDir(directory_.path()).mkpath(QStringLiteral("varnel"));
        return mkfifo(FilePath().toLocal8Bit().constData(), 0600) == 0;
    }
    // The place where the settings are looked up below XDG_CONFIG_HOME.
    QString FilePath() const { return directory_.path() + QStringLiteral("/varnel/varnel.conf"); }

private:
    // Deletes the folder and what is in it on destruction.
    QTemporaryDir directory_;
    QByteArray previous_;
};

struct SettingCase {
    const char* name;
    const char* file; // null: no file
    // When false, the number is not compared.
    bool numberRead;
    uint32_t number;
};

class SettingsTest : public ::testing::TestWithParam<SettingCase>
{
protected:
    void SetUp() override
    {
        // With no file text the folder stays empty, which is the NoFile case.
        if (GetParam().file != nullptr) {
            ASSERT_TRUE(folder.Write(GetParam().file));
        }
    }

    SettingsFolder folder;
};

TEST_P(SettingsTest, ReadsTheBalloonSetting)
{
    // A start value that no case expects, so a call that claims success without storing a number
    // fails.
    uint32_t value = 12345;
    EXPECT_EQ(ReadSettingNumber("EnableBalloonTips", &value), GetParam().numberRead);
    if (GetParam().numberRead) {
        EXPECT_EQ(value, GetParam().number);
    }
}

// The key counts before any section or under [General], but not in another section. The value must
// be a whole number that fits 32 bits: 4294967295 is read, 4294967296 is not, nor are a sign,
// letters or nothing at all. Quotes and trailing comments are taken off before the number is read.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsTest,
    ::testing::Values(SettingCase{"NoFile", nullptr, false, 0}, SettingCase{"NoValue", "Other=1\n", false, 0},
                      SettingCase{"Zero", "EnableBalloonTips=0\n", true, 0},
                      SettingCase{"One", "EnableBalloonTips=1\n", true, 1},
                      SettingCase{"Spaces", "  EnableBalloonTips = 7 \n", true, 7},
                      SettingCase{"GeneralSection", "[General]\nEnableBalloonTips=0\n", true, 0},
                      SettingCase{"OtherSection", "[Other]\nEnableBalloonTips=0\n", false, 0},
                      SettingCase{"Letters", "EnableBalloonTips=abc\n", false, 0},
                      SettingCase{"Negative", "EnableBalloonTips=-1\n", false, 0},
                      SettingCase{"Empty", "EnableBalloonTips=\n", false, 0},
                      SettingCase{"Largest", "EnableBalloonTips=4294967295\n", true, 0xFFFFFFFFu},
                      SettingCase{"TooLarge", "EnableBalloonTips=4294967296\n", false, 0},
                      SettingCase{"Comment", "# EnableBalloonTips=0\n", false, 0},
                      SettingCase{"TrailingComment", "EnableBalloonTips=0   # rectangles\n", true, 0},
                      SettingCase{"Quoted", "EnableBalloonTips=\"0\"\n", true, 0}),
    RowName());

// The forms a person writes a settings file in, read for the pass phrase ("-" when missing).
struct SettingLineCase {
    const char* name;
    const char* file;
    // An empty string means that the key is there with an empty value, as in OnlyAComment, and so
    // differs from "-".
    const char* passPhrase;
};

// A # or ; starts a comment only at the start of a line or after white space: "pa#ss;word" and
// "#abc" stay whole, while "=   # nothing here" leaves an empty value. Quotes protect marks and
// spaces, and are removed only if nothing but a comment follows the closing one. So "a" b keeps
// its quotes, and an unclosed quote is an ordinary character whose line still loses its comment.
const SettingLineCase kSettingLineCases[] = {
    {"Plain", "DefaultPassPhrase=abc\n", "abc"},
    {"SurroundingWhiteSpace", " \t DefaultPassPhrase =  a b \t\n", "a b"},
    {"TrailingHashComment", "DefaultPassPhrase=abc   # comment\n", "abc"},
    {"TrailingSemicolonComment", "DefaultPassPhrase=abc ; comment # more\n", "abc"},
    {"TabBeforeComment", "DefaultPassPhrase=abc\t#comment\n", "abc"},
    {"CommentAfterCarriageReturnLine", "DefaultPassPhrase=abc # comment\r\n", "abc"},
    {"MarksInsideAWord", "DefaultPassPhrase=pa#ss;word\n", "pa#ss;word"},
    {"MarkRightAfterEquals", "DefaultPassPhrase=#abc\n", "#abc"},
    {"OnlyAComment", "DefaultPassPhrase=   # nothing here\n", ""},
    {"QuotedKeepsMarks", "DefaultPassPhrase=\"abc # def ; g\"\n", "abc # def ; g"},
    {"QuotedWithComment", "DefaultPassPhrase = \" a # b \"   # comment\n", " a # b "},
    {"QuotedThenText", "DefaultPassPhrase=\"a\" b\n", "\"a\" b"},
    {"UnclosedQuote", "DefaultPassPhrase=\"abc # comment\n", "\"abc"},
    {"WholeLineComments", "# DefaultPassPhrase=x\n  ; DefaultPassPhrase=y\nDefaultPassPhrase=z\n", "z"},
    {"IndentedCommentOnly", "   # DefaultPassPhrase=x\n", "-"},
    {"SectionWithComment", "[General]   # the program's own\nDefaultPassPhrase=abc\n", "abc"},
    {"OtherSectionWithComment", "[Other] # not ours\nDefaultPassPhrase=abc\n", "-"},
};

class SettingLineTest : public ::testing::TestWithParam<SettingLineCase>
{
protected:
    SettingsFolder folder;
};

TEST_P(SettingLineTest, ReadsTheValueAsWritten)
{
    ASSERT_TRUE(folder.Write(GetParam().file));
    EXPECT_EQ(ReadSettingText("DefaultPassPhrase", "-"), GetParam().passPhrase);
}

INSTANTIATE_TEST_SUITE_P(Forms, SettingLineTest, ::testing::ValuesIn(kSettingLineCases), RowName());

// A FIFO in the file's place counts as no file, and reading it does not wait for a writer. The
// read runs aside so that a read that blocks fails the test instead of hanging it: after a while
// the test opens the FIFO for writing and closes it, which ends a blocked read.
TEST(SettingsFileKindTest, FifoIsNoFile)
{
    SettingsFolder folder;
    ASSERT_TRUE(folder.MakeFifo());
    // launch::async forces a thread of its own; a deferred call would run only in get() and block
    // the test there. The null pointer asks just whether a number can be read.
    std::future<bool> read =
        std::async(std::launch::async, [] { return ReadSettingNumber("EnableBalloonTips", nullptr); });
    const bool returned = read.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!returned) {
        // O_NONBLOCK keeps the test from hanging in turn: without a reader, such an open for
        // writing fails at once instead of waiting.
        const int writer = open(folder.FilePath().toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
        const char text[] = "EnableBalloonTips=1\n";
        EXPECT_EQ(write(writer, text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
        // The reader sees the end of the file once the last writer closes, so the get() below can
        // return.
        close(writer);
    }
    EXPECT_TRUE(returned) << "reading the settings waited on a FIFO";
    EXPECT_FALSE(read.get());
}

// A file of more than 64 KiB is no settings file: none of it is read. One of just 64 KiB is. The
// files are sparse, with zero bytes after the setting.
TEST(SettingsFileKindTest, OnlyFilesUpToTheLimitAreRead)
{
    // The limit of 65536 bytes, one byte more, and 300 MiB.
    for (const qint64 size : {qint64{64 * 1024}, qint64{64 * 1024 + 1}, qint64{300} << 20}) {
        // A new folder for each size; the one before is deleted and the variable put back at the
        // end of each pass.
        SettingsFolder folder;
        ASSERT_TRUE(folder.Write("EnableBalloonTips=1\n"));
        ASSERT_TRUE(QFile::resize(folder.FilePath(), size));
        // At the limit the number must be found in spite of the zero bytes that follow its line.
        EXPECT_EQ(ReadSettingNumber("EnableBalloonTips", nullptr), size <= 64 * 1024) << size << " bytes";
    }
}

// The example in the README, copied as it stands, must configure what it says.
TEST(SettingsReadmeTest, ExampleWorksWhenCopied)
{
    QFile readme(QStringLiteral(VARNEL_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    QByteArray example;
    bool inSection = false;
    while (!readme.atEnd()) {
        const QByteArray line = readme.readLine();
        if (line.startsWith("## ")) {
            // Any other "## " heading ends the section. A "### " heading does not, since its third
            // character is no space.
            inSection = line.trimmed() == "## Settings";
        } else if (inSection && line.startsWith("    ")) {
            // Drops the four spaces of the Markdown code block and keeps the line end.
            example += line.mid(4);
        }
    }
    ASSERT_FALSE(example.isEmpty()) << "README has no indented example under \"## Settings\"";
    SettingsFolder folder;
    ASSERT_TRUE(folder.Write(example));
    // Starts at 1, so the 0 expected below has to come from the example.
    uint32_t balloon = 1;
    EXPECT_TRUE(ReadSettingNumber("EnableBalloonTips", &balloon));
    EXPECT_EQ(balloon, 0u);
    // The space before # would start a comment in an unquoted value, so this also shows that the
    // example's quoting works.
    EXPECT_EQ(ReadSettingText("DefaultPassPhrase", "-"), "Open sesame; or # not");
}

TEST(SettingsTextTest, PassPhraseKeepsCommasAndDropsQuotes)
{
    QTemporaryDir directory;
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", directory.path().toUtf8());
    // No file exists yet. The calls below expect other answers, so file and environment must be
    // looked at afresh each time.
    EXPECT_EQ(ReadSettingText("DefaultPassPhrase", "fallback"), "fallback");
    QDir(directory.path()).mkpath(QStringLiteral("varnel"));
    QFile file(directory.path() + QStringLiteral("/varnel/varnel.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("DefaultPassPhrase=Wow, a demo, pass\nQuoted=\"  spaced  \"\n");
    // Closed before reading, as the text may still sit in QFile's buffer.
    file.close();
    EXPECT_EQ(ReadSettingText("DefaultPassPhrase", "fallback"), "Wow, a demo, pass");
    // Quotes keep the spaces at both ends, which an unquoted value loses.
    EXPECT_EQ(ReadSettingText("Quoted", ""), "  spaced  ");
    // A relative path in XDG_CONFIG_HOME is ignored, and .config in the home folder is used
    // instead.
    qputenv("XDG_CONFIG_HOME", "relative/ignored");
    const QByteArray home = qgetenv("HOME");
    // Points HOME at the temporary folder, so the user's own settings are neither read nor
    // touched.
    qputenv("HOME", directory.path().toUtf8());
    QDir(directory.path()).mkpath(QStringLiteral(".config/varnel"));
    QFile homeFile(directory.path() + QStringLiteral("/.config/varnel/varnel.conf"));
    ASSERT_TRUE(homeFile.open(QIODevice::WriteOnly));
    homeFile.write("DefaultPassPhrase=from home\n");
    homeFile.close();
    // A null fallback will do here, because the key is found.
    EXPECT_EQ(ReadSettingText("DefaultPassPhrase", nullptr), "from home");
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", previous);
}

// --- Version table ---------------------------------------------------------------------------------

const VersionString kStrings[] = {{"ProductName", "Varnel"}, {"FileVersion", "1.8.0.0"}, {"CompanyName", ""}};
// The table's name, its strings and their count; the count must follow kStrings when an entry is
// added.
const VersionTable kTable = {"000904b0", kStrings, 3};
const Resources kWithVersion = {nullptr, 0, nullptr, 0, &kTable};
const Resources kWithoutVersion = {nullptr, 0, nullptr, 0, nullptr};

struct QueryCase {
    const char* name;
    const char* subBlock;
    // An empty string is a value that is found, unlike null.
    const char* value; // null: not found
};

class VersionTest : public ::testing::TestWithParam<QueryCase>
{
};

TEST_P(VersionTest, FindsValuesOfTheNamedTable)
{
    // The usual order of calls: ask for the size, provide a block that large, have it filled, then
    // query it.
    const uint32_t size = GetVersionInfoSize(&kWithVersion);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> block(size);
    ASSERT_TRUE(GetVersionInfo(&kWithVersion, size, block.data()));
    const char* value = nullptr;
    uint32_t length = 0;
    const bool found = VerQueryValue(block.data(), GetParam().subBlock, &value, &length);
    ASSERT_EQ(found, GetParam().value != nullptr);
    if (found) {
        EXPECT_STREQ(value, GetParam().value);
        // "Varnel" gives 7 and the empty value 1, so a found value has a length of at least 1.
        EXPECT_EQ(length, std::strlen(GetParam().value) + 1); // with the terminating NUL
    }
}

// A path names the root, the table and the key, compared without regard to case. A path that stops
// at the table finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Queries, VersionTest,
    ::testing::Values(QueryCase{"ProductName", "\\StringFileInfo\\000904b0\\ProductName", "Varnel"},
                      QueryCase{"FileVersion", "\\StringFileInfo\\000904b0\\FileVersion", "1.8.0.0"},
                      QueryCase{"EmptyValue", "\\StringFileInfo\\000904b0\\CompanyName", ""},
                      QueryCase{"CaseOfNames", "\\stringfileinfo\\000904B0\\productname", "Varnel"},
                      QueryCase{"OtherTable", "\\StringFileInfo\\040904b0\\ProductName", nullptr},
                      QueryCase{"MissingKey", "\\StringFileInfo\\000904b0\\Comments", nullptr},
                      QueryCase{"NoKey", "\\StringFileInfo\\000904b0", nullptr},
                      QueryCase{"OtherRoot", "\\VarFileInfo\\Translation", nullptr}),
    RowName());

TEST(VersionSizeTest, NoTableNoBlock)
{
    EXPECT_EQ(GetVersionInfoSize(&kWithoutVersion), 0u);
    // Null resources count as resources without a version table.
    EXPECT_EQ(GetVersionInfoSize(nullptr), 0u);
    uint8_t small[4];
    // A block too small for the table is refused.
    EXPECT_FALSE(GetVersionInfo(&kWithVersion, sizeof small, small));
    const char* value = nullptr;
    uint32_t length = 0;
    // Bytes that GetVersionInfo did not write: the query must turn them down instead of following
    // them.
    const uint8_t garbage[16] = {0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_FALSE(VerQueryValue(garbage, "\\StringFileInfo\\000904b0\\ProductName", &value, &length));
}

// --- Display ---------------------------------------------------------------------------------------

TEST(DisplayTest, NoDisplayIsReportedInsteadOfAborting)
{
    // All three variables are saved first, as each of them has a say in whether a display is
    // found.
    const QByteArray platformName = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(DisplayAvailable());
    qputenv("DISPLAY", ":4711"); // nobody listens there
    // A DISPLAY that is set is not enough; something has to answer there.
    EXPECT_FALSE(DisplayAvailable());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform needs no display server, so the unreachable DISPLAY no longer
    // matters.
    EXPECT_TRUE(DisplayAvailable());
    qputenv("QT_QPA_PLATFORM", platformName);
    qputenv("DISPLAY", display);
    qputenv("WAYLAND_DISPLAY", wayland);
    // qgetenv gives an empty array for an unset variable too, and qputenv would then leave it set
    // but empty, so it is removed again.
    if (display.isEmpty()) {
        qunsetenv("DISPLAY");
    }
    if (wayland.isEmpty()) {
        qunsetenv("WAYLAND_DISPLAY");
    }
}

} // namespace
