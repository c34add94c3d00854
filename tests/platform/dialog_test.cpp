// A dialog with one control of each kind, driven as a user would drive it.
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

#include "TestDialog.h"
#include "platform/window/DialogUnits.h"
#include "platform/window/HandleTable.h"
#include "tests/support/NamedRows.h"
#include "tests/support/TestDriver.h"

using namespace platform;
using namespace testdialog;
namespace driver = platform::testing;

namespace {

// What the procedure received, less the focus notifications that window activation brings.
std::vector<Message> Significant()
{
    // The high word is read from every message but only means a notification code for kWmCommand,
    // so the focus filter applies to that message alone.
    std::vector<Message> messages;
    for (const Message& m : Received()) {
        const uint32_t code = HighWord(m.wParam);
        if (m.message != kWmCommand || (code != kEnSetFocus && code != kEnKillFocus)) {
            messages.push_back(m);
        }
    }
    return messages;
}

// Adds a filter by control, so that a test can check one control's notifications without being
// disturbed by those of its neighbours.
class DialogTest : public TestDialogFixture
{
protected:
    std::vector<std::pair<uint32_t, uint32_t>> CommandsOf(int id) const
    {
        std::vector<std::pair<uint32_t, uint32_t>> commands;
        for (const auto& command : Commands()) {
            if (command.first == static_cast<uint32_t>(id)) {
                commands.push_back(command);
            }
        }
        return commands;
    }
};

TEST_F(DialogTest, InitDialogCarriesTheFirstTabStopAndTheParameter)
{
    // The fixture has already opened one dialog with parameter 0. A second one is opened here to
    // pass 1234 and to look at the very first message, which the fixture's own set-up discards.
    Forget();
    Window second = CreateDialogParam(TestResources(), kTemplateId, nullptr, Procedure, 1234);
    ASSERT_FALSE(Received().empty());
    const Message& init = Received().front();
    EXPECT_EQ(init.message, kWmInitDialog);
    // kNameEditId is the first row of the template with kTabStop; the group box and the label
    // before it have none.
    EXPECT_EQ(init.wParam, reinterpret_cast<WParam>(GetDlgItem(second, kNameEditId)));
    EXPECT_EQ(init.lParam, 1234);
    // The focus is checked only after events have run, whereas the init message was already there
    // when CreateDialogParam returned.
    driver::ProcessEvents();
    EXPECT_EQ(driver::FocusedControl(), GetDlgItem(second, kNameEditId));
    DestroyWindow(second);
}

TEST_F(DialogTest, ControlsSitAtTheirPlacesInDialogUnits)
{
    QWidget* window = HandleTable::Widget(dialog);
    // The units are derived from the dialog's own font, so the expected places follow the font of
    // the machine instead of being fixed pixel numbers.
    const DialogUnits units(window->font());
    EXPECT_GT(units.BaseX(), 0);
    EXPECT_GT(units.BaseY(), 0);
    EXPECT_EQ(window->size(), QSize(units.X(Template().cx), units.Y(Template().cy)));
    for (int i = 0; i < Template().controlCount; ++i) {
        const ControlTemplate& control = Template().controls[i];
        const QRect place = units.Rect(control.x, control.y, control.cx, control.cy);
        const QRect actual = HandleTable::Widget(Item(control.id))->geometry();
        EXPECT_EQ(actual.topLeft(), place.topLeft()) << "control " << control.id;
        EXPECT_EQ(actual.width(), place.width()) << "control " << control.id;
        if (control.kind != ControlKind::DropDownList) { // a list's height includes its open part
            EXPECT_EQ(actual.height(), place.height()) << "control " << control.id;
        }
    }
}

TEST_F(DialogTest, ProgramSetsSingleLineTextAndIsNotifiedAtOnce)
{
    // Setting the text of a single-line box sends kEnChange even though the program made the
    // change. Multi-line boxes differ, as the next test shows.
    EXPECT_TRUE(SetWindowText(Item(kNameEditId), "abc"));
    // Delivered before SetWindowText returned: no event processing in between.
    ASSERT_EQ(CommandsOf(kNameEditId).size(), 1u);
    EXPECT_EQ(CommandsOf(kNameEditId)[0].second, kEnChange);
    const Message& last = Received().back();
    EXPECT_EQ(last.lParam, reinterpret_cast<LParam>(Item(kNameEditId)));
    EXPECT_EQ(Text(Item(kNameEditId)), "abc");
}

TEST_F(DialogTest, ProgramSetsMultiLineTextSilentlyButTypingNotifies)
{
    SetWindowText(Item(kNotesEditId), "one\r\ntwo");
    EXPECT_TRUE(CommandsOf(kNotesEditId).empty());
    EXPECT_EQ(Text(Item(kNotesEditId)), "one\r\ntwo");
    EXPECT_EQ(GetWindowTextLength(Item(kNotesEditId)), 8); // the break counts as two

    driver::FocusControl(Item(kNotesEditId));
    // Forgetting comes after the focus change, because gaining the focus sends a command of its
    // own that would break the exact comparison below.
    Forget();
    driver::TypeText(Item(kNotesEditId), "x");
    EXPECT_EQ(CommandsOf(kNotesEditId),
              (std::vector<std::pair<uint32_t, uint32_t>>{{kNotesEditId, kEnChange}}));
}

TEST_F(DialogTest, TextLimitHoldsTypingOnly)
{
    const Window edit = Item(kNameEditId);
    EditLimitText(edit, 3);
    SetWindowText(edit, "abcdef");
    EXPECT_EQ(Text(edit), "abcdef"); // the program's text stays whole
    driver::FocusControl(edit);
    // Puts the cursor behind the last character. The text is already longer than the limit of 3,
    // so the typed character is refused, yet Backspace still works and leaves five characters,
    // which is also over the limit.
    EditSetSel(edit, 6, 6);
    driver::TypeText(edit, "x");
    EXPECT_EQ(Text(edit), "abcdef");
    driver::PressKey(kVkBack, edit);
    EXPECT_EQ(Text(edit), "abcde");
    SetWindowText(edit, "a");
    EditSetSel(edit, 1, 1);
    // One character is present and the limit is 3, so "b" and "c" fit while "d", "e" and "f" are
    // dropped.
    driver::TypeText(edit, "bcdef");
    EXPECT_EQ(Text(edit), "abc");
}

TEST_F(DialogTest, NumbersOnlyBoxTakesDigitsFromTheKeyboard)
{
    const Window edit = Item(kCountEditId);
    SetWindowText(edit, "");
    driver::FocusControl(edit);
    // The letter, the minus sign and the space are dropped one by one; the digits around them
    // still arrive.
    driver::TypeText(edit, "1a-2 3");
    EXPECT_EQ(Text(edit), "123");
    bool ok = false;
    EXPECT_EQ(GetDlgItemInt(dialog, kCountEditId, &ok, false), 123u);
    EXPECT_TRUE(ok);
}

TEST_F(DialogTest, UpDownStepsWithinItsRangeAndWrapsAround)
{
    const Window upDown = Item(kCountUpDownId);
    const Window edit = Item(kCountEditId);
    // The buddy's text is the starting value of a step: the program writes "3" into the box, and
    // the steps go on from there.
    UpDownSetBuddy(upDown, edit);
    UpDownSetRange(upDown, 1, 3);
    SetWindowText(edit, "3");
    // With the range 1 to 3 and kUpDownWrap, one step up from 3 gives 1, one down from 1 gives 3,
    // and one more down gives 2.
    driver::StepUpDown(upDown, 1);
    EXPECT_EQ(Text(edit), "1");
    driver::StepUpDown(upDown, -1);
    EXPECT_EQ(Text(edit), "3");
    driver::StepUpDown(upDown, -1);
    EXPECT_EQ(Text(edit), "2");
    Forget();
    // The arrow keys go to the edit box, not to the up-down control, and still step the value:
    // from 2 to 3, then round to 1.
    driver::FocusControl(edit);
    driver::PressKey(kVkUp, edit);
    EXPECT_EQ(Text(edit), "3");
    driver::PressKey(kVkUp, edit);
    EXPECT_EQ(Text(edit), "1");
    EXPECT_FALSE(CommandsOf(kCountEditId).empty()); // each step changes the box, and says so
}

TEST_F(DialogTest, ListNotifiesTheUsersChoiceOnly)
{
    const Window list = Item(kKindListId);
    EXPECT_EQ(ComboAddString(list, "alpha"), 0);
    EXPECT_EQ(ComboGetCurSel(list), -1); // adding selects nothing
    EXPECT_EQ(ComboAddString(list, "beta"), 1);
    EXPECT_TRUE(ComboSetItemData(list, 1, 42));
    EXPECT_EQ(ComboGetItemData(list, 1), 42);
    // The list has two entries, so index 5 is out of range and gives -1. An item whose own data is
    // -1 could not be told from this failure.
    EXPECT_EQ(ComboGetItemData(list, 5), -1);
    EXPECT_TRUE(ComboSetCurSel(list, 0));
    // Adding, setting data and selecting were all done by the program, and none of them sends a
    // command. Only the choice made through the driver below does.
    EXPECT_TRUE(CommandsOf(kKindListId).empty());
    driver::ChooseComboItem(list, 1);
    EXPECT_EQ(CommandsOf(kKindListId),
              (std::vector<std::pair<uint32_t, uint32_t>>{{kKindListId, kCbnSelChange}}));
    EXPECT_EQ(ComboGetCurSel(list), 1);
    EXPECT_EQ(driver::ListItemText(list, 1), "beta");
    EXPECT_EQ(Text(list), "beta");
    ComboResetContent(list);
    EXPECT_EQ(driver::ListCount(list), 0);
    // The count is still the one from the user's choice, so emptying the list told the procedure
    // nothing, although it removed the selected entry.
    EXPECT_EQ(CommandsOf(kKindListId).size(), 1u);
}

TEST_F(DialogTest, KillFocusReachesTheBoxThatLostIt)
{
    // The name box must hold the focus first, or it would have none to lose. Forgetting then drops
    // the command for gaining it.
    driver::FocusControl(Item(kNameEditId));
    Forget();
    driver::FocusControl(Item(kCountEditId));
    const auto commands = CommandsOf(kNameEditId);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().second, kEnKillFocus);
}

TEST_F(DialogTest, ProgramChecksLeaveTheGroupAloneUserClicksDoNot)
{
    // A check set by the program touches just that button, so two radio buttons of one group can
    // be checked at the same time. A click by the user clears the others.
    ButtonSetCheck(Item(kRadioOneId), kBstChecked);
    ButtonSetCheck(Item(kRadioTwoId), kBstChecked);
    EXPECT_EQ(ButtonGetCheck(Item(kRadioOneId)), kBstChecked);
    EXPECT_EQ(ButtonGetCheck(Item(kRadioTwoId)), kBstChecked);
    EXPECT_TRUE(Commands().empty());

    driver::ClickLeft(Item(kRadioThreeId));
    EXPECT_EQ(ButtonGetCheck(Item(kRadioOneId)), kBstUnchecked);
    EXPECT_EQ(ButtonGetCheck(Item(kRadioTwoId)), kBstUnchecked);
    EXPECT_EQ(ButtonGetCheck(Item(kRadioThreeId)), kBstChecked);
    driver::ClickLeft(Item(kRadioThreeId)); // a second click keeps it checked
    EXPECT_EQ(ButtonGetCheck(Item(kRadioThreeId)), kBstChecked);
    // Both clicks are reported, although the second one changed no state; a procedure must not
    // take a click command as proof of a change.
    EXPECT_EQ(CommandsOf(kRadioThreeId).size(), 2u);

    driver::ClickLeft(Item(kCheckId));
    EXPECT_EQ(ButtonGetCheck(Item(kCheckId)), kBstChecked);
    // Space acts like a click: it toggles the box back and sends the same kBnClicked.
    driver::PressKey(kVkSpace, Item(kCheckId));
    EXPECT_EQ(ButtonGetCheck(Item(kCheckId)), kBstUnchecked);
    EXPECT_EQ(CommandsOf(kCheckId),
              (std::vector<std::pair<uint32_t, uint32_t>>{{kCheckId, kBnClicked}, {kCheckId, kBnClicked}}));
}

TEST_F(DialogTest, ArrowKeysMoveAndCheckWithinTheRadioGroup)
{
    ButtonSetCheck(Item(kRadioOneId), kBstChecked);
    driver::FocusControl(Item(kRadioOneId));
    Forget();
    // Moving with an arrow key checks the button it lands on, unchecks the old one and sends a
    // click command for the new one, just as a mouse click would.
    driver::PressKey(kVkDown);
    EXPECT_EQ(driver::FocusedControl(), Item(kRadioTwoId));
    EXPECT_EQ(ButtonGetCheck(Item(kRadioTwoId)), kBstChecked);
    EXPECT_EQ(ButtonGetCheck(Item(kRadioOneId)), kBstUnchecked);
    EXPECT_EQ(CommandsOf(kRadioTwoId),
              (std::vector<std::pair<uint32_t, uint32_t>>{{kRadioTwoId, kBnClicked}}));
    // The first press goes from the second button back to the first; the next one leaves the start
    // of the group. kPressId carries kGroup, so the group ends at the third button.
    driver::PressKey(kVkUp);
    driver::PressKey(kVkUp); // wraps to the last of the group
    EXPECT_EQ(driver::FocusedControl(), Item(kRadioThreeId));
    EXPECT_EQ(ButtonGetCheck(Item(kRadioThreeId)), kBstChecked);
}

TEST_F(DialogTest, TabFollowsTemplateOrderThroughEnabledStops)
{
    // Only kRadioOneId has kTabStop in the template, but Tab enters a radio group at its checked
    // button, so the second button is expected in the list below.
    ButtonSetCheck(Item(kRadioTwoId), kBstChecked);
    // A disabled control is skipped, so Tab goes from the count box straight to kLinesEditId.
    EnableWindow(Item(kNotesEditId), false);
    driver::FocusControl(Item(kNameEditId));
    // Starting from the name box, seven presses visit the six other stops and then wrap round to
    // the start. The up-down control is absent because it has no kTabStop.
    const int expected[] = {kCountEditId, kLinesEditId, kKindListId, kCheckId,
                            kRadioTwoId,  kPressId,     kNameEditId};
    for (int id : expected) {
        driver::PressKey(kVkTab);
        EXPECT_EQ(driver::FocusedControl(), Item(id)) << "expected " << id;
    }
    // Going backwards from the name box wraps the other way, to the last stop.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(driver::FocusedControl(), Item(kPressId));
}

struct EnterCase {
    const char* name;
    int focus;
    // The commands expected after Enter, changes left out; an empty list means that the box keeps
    // the key for itself.
    std::vector<std::pair<uint32_t, uint32_t>> commands;
};

class EnterKeyTest : public DialogTest, public ::testing::WithParamInterface<EnterCase>
{
};

TEST_P(EnterKeyTest, SendsTheRightCommand)
{
    // The focus is set before the log is cleared, so that its notification is not compared with
    // the expected commands.
    driver::FocusControl(Item(GetParam().focus));
    Forget();
    driver::PressKey(kVkReturn);
    auto commands = Commands();
    // Typing into a box notifies its change; only the command matters here.
    std::erase_if(commands, [](const auto& command) { return command.second == kEnChange; });
    EXPECT_EQ(commands, GetParam().commands);
}

// Enter falls back to kIdOk, although the template has no control with that id. The two exceptions
// are a focused push button, which sends its own id, and a box with kWantReturn, which sends no
// command but its change.
INSTANTIATE_TEST_SUITE_P(Focus, EnterKeyTest,
                         ::testing::Values(EnterCase{"SingleLine", kNameEditId, {{kIdOk, kBnClicked}}},
                                           EnterCase{"MultiLine", kNotesEditId, {{kIdOk, kBnClicked}}},
                                           EnterCase{"WantReturn", kLinesEditId, {}},
                                           EnterCase{"List", kKindListId, {{kIdOk, kBnClicked}}},
                                           EnterCase{"CheckBox", kCheckId, {{kIdOk, kBnClicked}}},
                                           EnterCase{"PushButton", kPressId, {{kPressId, kBnClicked}}}),
                         RowName());

TEST_F(DialogTest, EnterInAWantReturnBoxBreaksTheLine)
{
    const Window lines = Item(kLinesEditId);
    driver::FocusControl(lines);
    driver::TypeText(lines, "a");
    driver::PressKey(kVkReturn);
    driver::TypeText(lines, "b");
    EXPECT_EQ(Text(lines), "a\nb");
    EXPECT_EQ(GetWindowTextLength(lines), 3);
}

TEST_F(DialogTest, EscapeSendsCancel)
{
    driver::FocusControl(Item(kNameEditId));
    Forget();
    // As with kIdOk for Enter, kIdCancel is sent without a button of that id in the template.
    driver::PressKey(kVkEscape);
    EXPECT_EQ(Commands(), (std::vector<std::pair<uint32_t, uint32_t>>{{kIdCancel, kBnClicked}}));
}

TEST_F(DialogTest, CloseButtonSendsCloseThenCancel)
{
    // Closing is a two-step offer: the procedure first gets kWmSysCommand, and since it answers 0
    // and leaves the dialog open, kIdCancel follows as a command.
    driver::CloseWindow(dialog);
    ASSERT_EQ(Significant().size(), 2u);
    EXPECT_EQ(Significant()[0].message, kWmSysCommand);
    EXPECT_EQ(Significant()[0].wParam, kScClose);
    EXPECT_EQ(Significant()[1].message, kWmCommand);
    EXPECT_EQ(Significant()[1].wParam, MakeWParam(kIdCancel, kBnClicked));
    EXPECT_TRUE(IsWindow(dialog)); // the procedure decides; it did nothing
}

TEST_F(DialogTest, CloseHandledByTheProcedureSendsNoCancel)
{
    // Makes Procedure call EndDialog while it handles kWmSysCommand. The dialog has then already
    // ended when the cancel command would be due, so only one message arrives. The fixture clears
    // the switch again for the next test.
    g_endOnClose = true;
    driver::FocusControl(Item(kNameEditId));
    Forget();
    driver::PressKeyWithAlt(kVkF1 + 3); // Alt+F4
    ASSERT_EQ(Significant().size(), 1u);
    EXPECT_EQ(Significant()[0].message, kWmSysCommand);
    // EndDialog hides the dialog but does not destroy it: the handle still leads to a widget here,
    // and the fixture destroys it later.
    EXPECT_FALSE(HandleTable::Widget(dialog)->isVisible());
}

TEST_F(DialogTest, SystemMenuHoldsCloseAndTheAppendedEntries)
{
    // An entry with id 0 and no text is a separator, which the list of entries below shows as an
    // empty string.
    AppendSystemMenu(dialog, 0, nullptr);
    AppendSystemMenu(dialog, 16, "&About ...");
    driver::ClickRight(Item(kNameLabelId)); // the background, under a label
    ASSERT_TRUE(driver::IsSystemMenuOpen());
    EXPECT_EQ(driver::SystemMenuEntries(), (std::vector<std::string>{"&Close", "", "&About ..."}));
    EXPECT_TRUE(driver::ChooseSystemMenuEntry(16));
    ASSERT_EQ(Significant().size(), 1u);
    EXPECT_EQ(Significant()[0].message, kWmSysCommand);
    // An appended entry reports its own id in wParam, in the same message that Close uses with
    // kScClose. Ids for new entries must therefore differ from kScClose.
    EXPECT_EQ(Significant()[0].wParam, 16u);

    // Opens the menu a second time, now from the keyboard with Alt+Space.
    driver::FocusControl(Item(kNameEditId));
    driver::PressKeyWithAlt(kVkSpace);
    ASSERT_TRUE(driver::IsSystemMenuOpen());
    // Drops the message of entry 16, which would otherwise be counted with the two that Close
    // brings.
    Forget();
    EXPECT_TRUE(driver::ChooseSystemMenuEntry(static_cast<int>(kScClose)));
    EXPECT_EQ(Significant().size(), 2u); // close, then cancel
}

TEST_F(DialogTest, ControlsAreNamedForAssistiveTools)
{
    // Names are the visible texts without the ampersand, the colon and the outer spaces: "&Name :"
    // becomes "Name" and "Three " becomes "Three". Boxes take the name of their label, and the
    // up-down control shares "Count" with the box beside it. kLinesEditId directly follows another
    // box and has no label of its own, so its name is empty.
    const std::pair<int, const char*> names[] = {
        {kGroupId, "Group"},       {kNameLabelId, "Name"},   {kNameEditId, "Name"}, {kCountEditId, "Count"},
        {kCountUpDownId, "Count"}, {kNotesEditId, "Notes"},  {kLinesEditId, ""},    {kKindListId, "Kind"},
        {kCheckId, "Check"},       {kRadioThreeId, "Three"}, {kPressId, "Press"},
    };
    for (const auto& [id, name] : names) {
        EXPECT_EQ(driver::AccessibleName(Item(id)), name) << "control " << id;
    }
}

TEST_F(DialogTest, WindowQueriesAnswerForControlsAndDialogs)
{
    EXPECT_EQ(GetParent(Item(kNameEditId)), dialog);
    EXPECT_EQ(driver::ControlId(Item(kPressId)), kPressId);
    EXPECT_EQ(GetDlgItem(dialog, 12345), nullptr);
    EXPECT_EQ(Text(dialog), "Test dialog");
    EXPECT_EQ(Text(Item(kCountEditId)), "5");
    // The result is true for a live control even when it is being disabled; it does not tell the
    // new state, which IsWindowEnabled gives.
    EXPECT_TRUE(EnableWindow(Item(kCountLabelId), false));
    EXPECT_FALSE(IsWindowEnabled(Item(kCountLabelId)));
    EXPECT_TRUE(IsWindowEnabled(Item(kNameLabelId)));
    SetUserData(dialog, 99);
    EXPECT_EQ(GetUserData(dialog), 99);
    // Any number reaches the procedure, one the layer never sends included.
    EXPECT_EQ(SendDialogMessage(dialog, 0x8000, 1, 2), 0);
    EXPECT_EQ(Received().back().message, 0x8000u);
}

TEST_F(DialogTest, SelectionAndReplacementWorkInBothEditKinds)
{
    const Window name = Item(kNameEditId);
    SetWindowText(name, "hello world");
    Forget();
    // The end of a selection is exclusive: 6 to 11 covers the five letters of "world".
    EditSetSel(name, 6, 11);
    EditReplaceSel(name, "there");
    EXPECT_EQ(Text(name), "hello there");
    // Replacing a selection counts as one change, not as a removal followed by an insertion.
    EXPECT_EQ(CommandsOf(kNameEditId).size(), 1u);

    const Window notes = Item(kNotesEditId);
    SetWindowText(notes, "ab\r\ncd");
    // Positions count bytes of the program's text: "a" is 0, "b" is 1, the break takes 2 and 3,
    // and "c" is 4.
    EditSetSel(notes, 4, 5); // "c", after the two-byte break
    EditReplaceSel(notes, "X\r\nY");
    EXPECT_EQ(Text(notes), "ab\r\nX\r\nYd");
}

// One text and the result of reading it as a number. Where ok is false the expected value is 0, so
// 0 by itself does not tell a failure from a real zero.
struct IntCase {
    const char* name;
    const char* text;
    bool isSigned;
    bool ok;
    uint32_t value;
};

class DlgItemIntTest : public DialogTest, public ::testing::WithParamInterface<IntCase>
{
};

TEST_P(DlgItemIntTest, ReadsDecimalNumbers)
{
    SetWindowText(Item(kNameEditId), GetParam().text);
    // Starts as the opposite of the expected answer, so the check fails if the call leaves the
    // flag unwritten.
    bool ok = !GetParam().ok;
    EXPECT_EQ(GetDlgItemInt(dialog, kNameEditId, &ok, GetParam().isSigned), GetParam().value);
    EXPECT_EQ(ok, GetParam().ok);
}

// Spaces around a number are accepted, but a trailing letter rejects the whole text instead of
// giving the leading 12. A signed -1 comes back as the unsigned bit pattern 0xFFFFFFFF, the same
// value as the largest unsigned number, so the caller has to know which reading it asked for. One
// above that number fails and does not wrap to 0 with success.
INSTANTIATE_TEST_SUITE_P(Texts, DlgItemIntTest,
                         ::testing::Values(IntCase{"Empty", "", false, false, 0},
                                           IntCase{"Digits", "1000", false, true, 1000},
                                           IntCase{"Spaces", " 14 ", false, true, 14},
                                           IntCase{"Letters", "12a", false, false, 0},
                                           IntCase{"MinusUnsigned", "-1", false, false, 0},
                                           IntCase{"MinusSigned", "-1", true, true, 0xFFFFFFFFu},
                                           IntCase{"Largest", "4294967295", false, true, 0xFFFFFFFFu},
                                           IntCase{"TooLarge", "4294967296", false, false, 0}),
                         RowName());

// Uses no fixture, because it must destroy the dialog itself and outlive it. It therefore has to
// open the window system on its own, as it may be the first or only test to run.
TEST(StaleHandleTest, EveryCallFailsQuietly)
{
    InitOnce();
    Window dialog = CreateDialogParam(TestResources(), kTemplateId, nullptr, Procedure, 0);
    // The control handles are fetched while the dialog lives; after DestroyWindow they are stale
    // without having been destroyed one by one.
    const Window edit = GetDlgItem(dialog, kNameEditId);
    const Window list = GetDlgItem(dialog, kKindListId);
    ASSERT_TRUE(DestroyWindow(dialog));
    EXPECT_FALSE(IsWindow(edit)); // at once, before the widgets are gone
    driver::ProcessEvents();
    // A value that was not obtained from the layer. The calls below must look a handle up before
    // using it, since treating this number as a pointer would crash.
    const Window bogus = reinterpret_cast<Window>(uintptr_t{0x1234});
    for (Window window : {dialog, edit, list, bogus, static_cast<Window>(nullptr)}) {
        EXPECT_FALSE(IsWindow(window));
        EXPECT_FALSE(SetWindowText(window, "x"));
        EXPECT_EQ(GetWindowTextLength(window), 0);
        // Filled anew for each handle, so the empty string checked below proves that a failing
        // read still terminates the buffer.
        char buffer[4] = "abc";
        EXPECT_EQ(GetWindowText(window, buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, "");
        EXPECT_EQ(GetDlgItem(window, kNameEditId), nullptr);
        EXPECT_EQ(GetParent(window), nullptr);
        EXPECT_FALSE(EnableWindow(window, true));
        EXPECT_EQ(SetFocus(window), nullptr);
        // The list calls fail with -1 and not 0, because 0 is a valid index and a valid item
        // value.
        EXPECT_EQ(ComboAddString(window, "x"), -1);
        EXPECT_EQ(ComboGetItemData(window, 0), -1);
        EXPECT_EQ(ButtonGetCheck(window), kBstUnchecked);
        EXPECT_FALSE(EndDialog(window, 1));
        EXPECT_FALSE(DestroyWindow(window));
        EXPECT_EQ(SendDialogMessage(window, kWmCommand, 1, 0), 0);
        EXPECT_EQ(SetTimer(window, 1, 10, nullptr), 0u);
        EXPECT_EQ(CreateTooltip(window, true), nullptr);
        EXPECT_FALSE(SaveScreenshot(window, "/tmp/never.png"));
        // The calls from here on have no result checked; the test only requires that they return
        // without crashing. A new function that takes a window handle belongs in this loop too.
        EditLimitText(window, 1);
        EditSetSel(window, 0, 1);
        EditReplaceSel(window, "x");
        driver::StepUpDown(window, 1);
        TooltipTrack(window, window, "t", "x", kTtiWarning);
        TooltipPop(window);
        AppendSystemMenu(window, 16, "x");
        SetDialogIcon(window, TestResources(), 1);
    }
}

} // namespace
