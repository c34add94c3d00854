/*
 * Sends messages to dialogs that run on DlgBase::DialogProc and checks which virtual handler is
 * called, with which arguments, and which answer comes back. The object's address travels as the
 * creation parameter and is kept in the window's user data, through which later messages reach the
 * object. One derived class records its calls; two others end modal runs from timer callbacks.
 * Those callbacks receive no object, so each of the two classes keeps a static pointer set in
 * OnInitDialog, which allows one running dialog per class at a time.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "dialog/DlgBase.h"
#include "dialog/Instance.h"
#include "platform/TestDriver.h"

using namespace platform;
using namespace dialogtest;
namespace driver = platform::testing;

namespace {

// One handler call, with its arguments widened to int64_t so that handles, unsigned words and
// signed coordinates fit into one list. The window is left out, as its value isn't known in
// advance.
struct Call {
    std::string handler;
    std::vector<int64_t> args;
    // Compares name and arguments member by member, which lets EXPECT_EQ compare whole vectors of
    // calls.
    bool operator==(const Call&) const = default;
};

// Used by GoogleTest when two lists differ. A timer call with id 9 is printed as "OnTimer( 9 )".
void PrintTo(const Call& call, std::ostream* out)
{
    *out << call.handler << "(";
    for (int64_t arg : call.args) {
        *out << " " << arg;
    }
    *out << " )";
}

// Every handler answers kAnswer, so the table shows which answers reach the layer.
constexpr DlgBase::Result kAnswer = 0x55;

// Overrides the handlers that the table exercises and logs each call with the arguments as the
// dialog procedure split them.
class RecordingDlg : public DlgBase
{
public:
    // In order of arrival. Creating a window already adds entries, so tests clear the list before
    // sending their own message.
    std::vector<Call> calls;

    Result OnInitDialog(Window, WParam focus, LParam param) override
    {
        return Record("OnInitDialog", {I(focus), param});
    }
    Result OnNotify(Window, WParam id, LParam header) override { return Record("OnNotify", {I(id), header}); }
    Result OnShowWindow(Window, WParam shown, LParam status) override
    {
        return Record("OnShowWindow", {I(shown), status});
    }
    Result OnMouseMove(Window, int x, int y, WParam keys) override
    {
        return Record("OnMouseMove", {x, y, I(keys)});
    }
    Result OnLButtonUp(Window, int x, int y, WParam keys) override
    {
        return Record("OnLButtonUp", {x, y, I(keys)});
    }
    Result OnHScroll(Window, LParam bar, uint32_t request, int position) override
    {
        return Record("OnHScroll", {bar, request, position});
    }
    Result OnDropFiles(Window, WParam drop) override { return Record("OnDropFiles", {I(drop)}); }
    Result OnCtlColor(Window, WParam dc, LParam control, uint32_t kind) override
    {
        return Record("OnCtlColor", {I(dc), control, kind});
    }
    // Has no answer to return, so the one from Record is dropped and the table expects 0 for this
    // message.
    void OnDrawItem(Window, LParam item) override { Record("OnDrawItem", {item}); }
    Result OnCommand(Window, uint32_t id, LParam control, uint32_t code) override
    {
        return Record("OnCommand", {id, control, code});
    }
    Result OnSysCommand(Window, WParam command, int x, int y) override
    {
        return Record("OnSysCommand", {I(command), x, y});
    }
    Result OnTimer(Window, WParam id) override { return Record("OnTimer", {I(id)}); }
    Result OnDestroy(Window) override { return Record("OnDestroy", {}); }
    Result OnAppMessage(Window, uint32_t message, WParam wParam, LParam lParam) override
    {
        return Record("OnAppMessage", {message, I(wParam), lParam});
    }

private:
    // A braced list doesn't allow the narrowing from unsigned to signed, so WPARAM values are
    // converted explicitly here.
    static int64_t I(uintptr_t value) { return static_cast<int64_t>(value); }
    // The handlers end here, which gives them the same answer. Whatever else a message returns was
    // decided by the dialog procedure.
    Result Record(const char* handler, std::vector<int64_t> args)
    {
        calls.push_back({handler, std::move(args)});
        return kAnswer;
    }
};

// One message, the calls it has to cause and the answer the sender has to get.
struct DispatchCase {
    const char* name;
    uint32_t message;
    WParam wParam;
    LParam lParam;
    std::vector<Call> expected; // empty: no handler runs
    // kAnswer where the handler's answer is passed on, 0 where it is dropped or no handler runs.
    Result result;
};

// Bits above the low 32 of a WPARAM must not leak into the words.
constexpr WParam kHighBits = sizeof(WParam) > 4 ? (WParam(0xABCD) << 32) : 0;

// The words are split differently by message. The high word 0xFFFE stays 65534 as a command code
// but becomes -2 as a scroll position, while the low word 0xFFFF stays unsigned in both. Points
// are two signed 16-bit halves, so MakeLParam(-5, 300) arrives as -5 and 300. The system command
// 0x12345 arrives uncut. Application messages run from 0x8000 to 0xBFFF, and the rows test both
// ends and both neighbours. Only the notify and static colour rows expect the handler's own
// answer.
const DispatchCase kDispatchCases[] = {
    {"Destroy", kWmDestroy, 0, 0, {{"OnDestroy", {}}}, 0},
    {"ShowWindow", kWmShowWindow, 1, 3, {{"OnShowWindow", {1, 3}}}, 0},
    {"DrawItem", kWmDrawItem, 0, 0x1234, {{"OnDrawItem", {0x1234}}}, 0},
    {"NotifyPassesResult", kWmNotify, 1410, 0x4321, {{"OnNotify", {1410, 0x4321}}}, kAnswer},
    {"CommandEnChange",
     kWmCommand,
     MakeWParam(1025, kEnChange),
     0x99,
     {{"OnCommand", {1025, 0x99, 0x300}}},
     0},
    {"CommandWordsUnsigned",
     kWmCommand,
     kHighBits | MakeWParam(0xFFFF, 0xFFFE),
     7,
     {{"OnCommand", {0xFFFF, 7, 0xFFFE}}},
     0},
    {"SysCommandSignedPoint", kWmSysCommand, 16, MakeLParam(5, -1), {{"OnSysCommand", {16, 5, -1}}}, 0},
    {"SysCommandExtremes",
     kWmSysCommand,
     0x12345,
     MakeLParam(-32768, 32767),
     {{"OnSysCommand", {0x12345, -32768, 32767}}},
     0},
    {"Timer", kWmTimer, 9, 0, {{"OnTimer", {9}}}, 0},
    {"HScrollSignedPosition",
     kWmHScroll,
     kHighBits | MakeWParam(4, 0xFFFE),
     0x77,
     {{"OnHScroll", {0x77, 4, -2}}},
     0},
    {"HScrollPositivePosition",
     kWmHScroll,
     MakeWParam(0xFFFF, 0x7FFF),
     0,
     {{"OnHScroll", {0, 0xFFFF, 0x7FFF}}},
     0},
    {"CtlColorStaticPassesResult", kWmCtlColorStatic, 0x11, 0x22, {{"OnCtlColor", {0x11, 0x22, 6}}}, kAnswer},
    {"MouseMoveSigned", kWmMouseMove, 1, MakeLParam(-5, 300), {{"OnMouseMove", {-5, 300, 1}}}, 0},
    {"LButtonUpSigned", kWmLButtonUp, 8, MakeLParam(32767, -32768), {{"OnLButtonUp", {32767, -32768, 8}}}, 0},
    {"DropFiles", kWmDropFiles, 0x66, 0, {{"OnDropFiles", {0x66}}}, 0},
    {"AppRangeFirst", 0x8000, 1, 2, {{"OnAppMessage", {0x8000, 1, 2}}}, 0},
    {"AppRangeLast", 0xBFFF, 3, -4, {{"OnAppMessage", {0xBFFF, 3, -4}}}, 0},
    {"BelowAppRange", 0x7FFF, 1, 2, {}, 0},
    {"AboveAppRange", 0xC000, 1, 2, {}, 0},
    {"LButtonDownNotDispatched", kWmLButtonDown, 1, 2, {}, 0},
    {"CtlColorEditNotDispatched", 0x0133, 1, 2, {}, 0},
};

class DispatchTest : public ::testing::TestWithParam<DispatchCase>
{
protected:
    void SetUp() override
    {
        // The recorder's address is the creation parameter and arrives with the init message,
        // which binds the object to the window.
        dialog = CreateDialogParam(g_instance, kTestDialog, nullptr, &DlgBase::DialogProc,
                                   reinterpret_cast<LParam>(&recorder));
        ASSERT_NE(dialog, nullptr);
        // Drops the calls caused by creation itself, so the list holds just what the test's
        // message brings.
        recorder.calls.clear();
    }
    // Runs before the members are destroyed, so OnDestroy still reaches a live recorder.
    void TearDown() override { DestroyWindow(dialog); }

    RecordingDlg recorder;
    Window dialog = nullptr;
};

TEST_P(DispatchTest, CallsTheHandlerWithSplitParametersAndAnswers)
{
    const DispatchCase& c = GetParam();
    EXPECT_EQ(SendDialogMessage(dialog, c.message, c.wParam, c.lParam), c.result);
    // The whole list is compared, so a second or an unexpected handler call fails too, and an
    // empty expectation means that nothing ran.
    EXPECT_EQ(recorder.calls, c.expected);
}

// The row name becomes part of the test name, so it has to be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Messages, DispatchTest, ::testing::ValuesIn(kDispatchCases),
                         [](const ::testing::TestParamInfo<DispatchCase>& row) { return row.param.name; });

TEST(DialogProcTest, InitBindsTheObjectGivenAtCreation)
{
    RecordingDlg recorder;
    Window dialog = CreateDialogParam(g_instance, kTestDialog, nullptr, &DlgBase::DialogProc,
                                      reinterpret_cast<LParam>(&recorder));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetUserData(dialog), reinterpret_cast<LParam>(&recorder));
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.calls.front().handler, "OnInitDialog");
    // Index 1 is the message's LPARAM; index 0 is the focus argument. The handler thus sees the
    // same value that was bound to the window.
    EXPECT_EQ(recorder.calls.front().args.at(1), reinterpret_cast<LParam>(&recorder));
    DestroyWindow(dialog);
}

TEST(DialogProcTest, InitPassesTheHandlersAnswer)
{
    RecordingDlg recorder;
    Window dialog = CreateDialogParam(g_instance, kTestDialog, nullptr, &DlgBase::DialogProc,
                                      reinterpret_cast<LParam>(&recorder));
    ASSERT_NE(dialog, nullptr);
    recorder.calls.clear();
    const LParam self = reinterpret_cast<LParam>(&recorder);
    // Creation has already run the init handler once, but its answer isn't visible from here, so
    // the message is sent again by hand. It carries the object's address once more, as the init
    // message is the one that binds it.
    EXPECT_EQ(SendDialogMessage(dialog, kWmInitDialog, 5, self), kAnswer);
    EXPECT_EQ(recorder.calls, (std::vector<Call>{{"OnInitDialog", {5, self}}}));
    DestroyWindow(dialog);
}

TEST(DialogProcTest, WindowWithoutObjectIsAnsweredZero)
{
    // A creation parameter of 0 binds no object. The messages below therefore have no handler to
    // go to, and the init message sent by hand, again with 0, doesn't change that.
    Window dialog = CreateDialogParam(g_instance, kTestDialog, nullptr, &DlgBase::DialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(SendDialogMessage(dialog, kWmInitDialog, 0, 0), 0);
    EXPECT_EQ(SendDialogMessage(dialog, kWmNotify, 1, 2), 0);
    EXPECT_EQ(SendDialogMessage(dialog, kWmCommand, 1, 0), 0);
    DestroyWindow(dialog);
}

TEST(DialogProcTest, EachDialogReachesItsOwnObject)
{
    RecordingDlg first, second;
    Window one = CreateDialogParam(g_instance, kTestDialog, nullptr, &DlgBase::DialogProc,
                                   reinterpret_cast<LParam>(&first));
    Window two = CreateDialogParam(g_instance, kTestDialog, one, &DlgBase::DialogProc,
                                   reinterpret_cast<LParam>(&second));
    first.calls.clear();
    second.calls.clear();
    // Sent in the reverse order of creation and with different ids. If the procedure kept one
    // shared object instead of one per window, both calls would land in the same recorder.
    SendDialogMessage(two, kWmTimer, 2, 0);
    SendDialogMessage(one, kWmTimer, 1, 0);
    EXPECT_EQ(first.calls, (std::vector<Call>{{"OnTimer", {1}}}));
    EXPECT_EQ(second.calls, (std::vector<Call>{{"OnTimer", {2}}}));
    // The second dialog was created with the first as its parent, so it goes first.
    DestroyWindow(two);
    DestroyWindow(one);
}

TEST(DlgBaseTest, BaseHandlersGiveTheDefaultAnswers)
{
    DlgBase base;
    Window dialog = CreateDialogParam(g_instance, kTestDialog, nullptr, &DlgBase::DialogProc,
                                      reinterpret_cast<LParam>(&base));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(SendDialogMessage(dialog, kWmInitDialog, 0, reinterpret_cast<LParam>(&base)), 1);
    EXPECT_EQ(SendDialogMessage(dialog, kWmNotify, 1, 2), 0);
    EXPECT_EQ(SendDialogMessage(dialog, kWmCtlColorStatic, 1, 2), 0);
    // The base handler itself answers 1, as the direct call below shows, yet the sender gets 0:
    // the procedure drops the handler's answer for application messages.
    EXPECT_EQ(SendDialogMessage(dialog, 0x8000, 1, 2), 0);
    EXPECT_EQ(base.OnAppMessage(dialog, 0x8000, 1, 2), 1);
    EXPECT_TRUE(base.CanClose(dialog));
    DestroyWindow(dialog);
}

// --- Modal runs ----------------------------------------------------------------------------------

// Ends itself from a timer once it runs, or as a user would with Alt+F4, and records what it was
// told on the way.
class SelfEndingDlg : public DlgBase
{
public:
    // EndDialog ends the run directly with 42; AltF4 presses the key and relies on the default
    // processing to turn it into a command.
    enum class Ending { EndDialog, AltF4 };
    explicit SelfEndingDlg(Ending way) : ending(way) {}

    Result OnInitDialog(Window dialog, WParam, LParam param) override
    {
        initParam = param;
        // Set before the timer is started, because Fire has no other way to find the object.
        current = this;
        SetTimer(dialog, 1, 0, &SelfEndingDlg::Fire);
        return 1;
    }
    Result OnCommand(Window dialog, uint32_t id, LParam, uint32_t code) override
    {
        // Focus notifications of the boxes come and go with the window; only clicks count here.
        if (code != kBnClicked) {
            return 0;
        }
        commands.push_back(id);
        // The command id becomes the result of the modal run, so a close that arrives as kIdCancel
        // makes RunModal return kIdCancel.
        EndDialog(dialog, static_cast<Result>(id));
        return 0;
    }

    // Keeps 0 until OnInitDialog runs, so it also shows whether the object's address arrived.
    LParam initParam = 0;
    std::vector<uint32_t> commands;

private:
    static void Fire(Window dialog, uintptr_t id)
    {
        // Stopped first, so that a repeating timer can't fire again while the dialog is closing.
        KillTimer(dialog, id);
        if (current->ending == Ending::EndDialog) {
            EndDialog(dialog, 42);
        } else {
            driver::PressKeyWithAlt(0x73, dialog); // F4
        }
    }

    // Shared by the objects of the class: the dialog initialised last owns it.
    static inline SelfEndingDlg* current = nullptr;
    Ending ending;
};

struct RunCase {
    const char* name;
    const char* templateName; // null: the number form
    // Ignored when the row has a template name.
    uint32_t templateNumber;
    Result result;
};

// The number form uses the low 16 bits, so 0x10000 + kTestDialog finds the same template as
// kTestDialog. A name is accepted as "#" followed by digits up to its end: "#300" runs, while "#"
// alone and "#300x" give -1, as do a plain name, an empty one and an unknown number.
const RunCase kRunCases[] = {
    {"Number", nullptr, kTestDialog, 42},
    {"NumberCutTo16Bits", nullptr, 0x10000 + kTestDialog, 42},
    {"HashName", "#300", 0, 42},
    {"MissingNumber", nullptr, 999, -1},
    {"PlainName", "TESTDIALOG", 0, -1},
    {"HashAlone", "#", 0, -1},
    {"HashWithTrailingText", "#300x", 0, -1},
    {"EmptyName", "", 0, -1},
};

class RunModalTest : public ::testing::TestWithParam<RunCase>
{
};

TEST_P(RunModalTest, RunsTheTemplateAndReturnsTheEndResult)
{
    const RunCase& c = GetParam();
    SelfEndingDlg dlg(SelfEndingDlg::Ending::EndDialog);
    // Picks the RunModal overload by the row: a name when there is one, even an empty one, and
    // otherwise the number.
    const Result result = c.templateName != nullptr ? dlg.RunModal(g_instance, c.templateName, nullptr)
                                                    : dlg.RunModal(g_instance, c.templateNumber, nullptr);
    EXPECT_EQ(result, c.result);
    // A run that gave -1 had no dialog to initialise, so there is no creation parameter to check.
    if (c.result != -1) {
        EXPECT_EQ(dlg.initParam, reinterpret_cast<LParam>(&dlg));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, RunModalTest, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& row) { return row.param.name; });

TEST(RunModalTest, SystemCloseStillReachesTheDefaultProcessing)
{
    // The class overrides OnCommand only; the close system command must still become command 2.
    SelfEndingDlg dlg(SelfEndingDlg::Ending::AltF4);
    // The key press becomes the close system command, that becomes a command, and OnCommand ends
    // the dialog with its id. The result shows that the whole chain ran, and the list below that
    // exactly one command came.
    EXPECT_EQ(dlg.RunModal(g_instance, kTestDialog, nullptr), kIdCancel);
    EXPECT_EQ(dlg.commands, std::vector<uint32_t>{kIdCancel});
}

// --- Closing -------------------------------------------------------------------------------------

// Calls CloseDialog once it runs; a second timer ends it with 42 when that did not.
class ClosingDlg : public DlgBase
{
public:
    // acceptFlag is handed to CloseDialog, and allowFlag is what CanClose will answer.
    ClosingDlg(bool acceptFlag, bool allowFlag) : accept(acceptFlag), allow(allowFlag) {}

    Result OnInitDialog(Window dialog, WParam, LParam) override
    {
        current = this;
        SetTimer(dialog, 1, 0, &ClosingDlg::Fire);
        return 1;
    }
    // Counts the questions, since an accepted close must not ask at all.
    bool CanClose(Window) override
    {
        ++canCloseAsked;
        return allow;
    }

    // Starts at 0, so the 1 expected later shows that CloseDialog was reached and returned.
    Result closeResult = 0;
    int canCloseAsked = 0;

private:
    // Runs in two stages told apart by the timer id: 1 tries to close, 2 ends a dialog that is
    // still open.
    static void Fire(Window dialog, uintptr_t id)
    {
        KillTimer(dialog, id);
        if (id == 1) {
            current->closeResult = current->CloseDialog(dialog, current->accept);
            // Started whatever CloseDialog did. After a successful close the result stays 1 or 0;
            // 42 appears just when the close was refused, and without this timer that run wouldn't
            // end.
            SetTimer(dialog, 2, 0, &ClosingDlg::Fire);
        } else {
            EndDialog(dialog, 42);
        }
    }

    static inline ClosingDlg* current = nullptr;
    bool accept, allow;
};

TEST(CloseDialogTest, AcceptEndsWithOneOtherwiseCanCloseDecides)
{
    struct Case {
        const char* name;
        bool accept, allow;
        Result result;
        int canCloseAsked;
    };
    // Accepting ends with 1 without asking CanClose, even though allow is false in that row.
    // Otherwise CanClose is asked once: true ends the dialog with 0, and false leaves it open
    // until the second timer gives 42.
    const Case cases[] = {
        {"accepted", true, false, 1, 0},
        {"allowed", false, true, 0, 1},
        {"refused", false, false, 42, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClosingDlg dlg(c.accept, c.allow);
        EXPECT_EQ(dlg.RunModal(g_instance, kTestDialog, nullptr), c.result);
        // The same in the three cases, the refused one included, so the return value of
        // CloseDialog doesn't tell whether the dialog closed.
        EXPECT_EQ(dlg.closeResult, 1);
        EXPECT_EQ(dlg.canCloseAsked, c.canCloseAsked);
    }
}

} // namespace
