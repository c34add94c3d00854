/*
 * Checks how DialogProc turns window messages into handler calls on the object bound to a dialog,
 * and how a modal run starts and ends. A recording subclass notes each handler call with its
 * arguments, and the tests send messages straight to the dialog and compare the notes and the
 * answer. The object is bound by the init message, whose parameter carries its address, so it must
 * live until its window is destroyed. The modal tests use a second subclass that ends itself from
 * a timer, since RunModal blocks until then.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestResources.h"
#include "dialog/DlgBase.h"
#include "dialog/Instance.h"
#include "tests/support/TestDriver.h"
#include "tests/support/NamedRows.h"

using namespace platform;
using namespace dialogtest;
namespace driver = platform::testing;

namespace {

// Arguments are widened to 64 signed bits, so a wrong sign shows up: a coordinate of -1 stays -1,
// while the same word read as unsigned would be 65535.
struct Call {
    std::string handler;
    std::vector<int64_t> args;
    bool operator==(const Call&) const = default;
};

// GoogleTest finds this by name in the namespace of Call and uses it in failure messages, for
// example "OnCommand( 1 0 0 )".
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

class RecordingDlg : public DlgBase
{
public:
    std::vector<Call> calls;

    Result OnInitDialog(Window, WParam focus, LParam param) override
    {
        return Record("OnInitDialog", {I(focus), param});
    }
    Result OnCommand(Window, uint32_t id, LParam control, uint32_t code) override
    {
        return Record("OnCommand", {id, control, code});
    }
    Result OnSysCommand(Window, WParam command, int x, int y) override
    {
        return Record("OnSysCommand", {I(command), x, y});
    }
    Result OnDestroy(Window) override { return Record("OnDestroy", {}); }

private:
    // Unsigned 64-bit values need this cast, because a braced list of int64_t does not accept a
    // narrowing conversion. The 32-bit ids and codes fit without it.
    static int64_t I(uintptr_t value) { return static_cast<int64_t>(value); }
    Result Record(const char* handler, std::vector<int64_t> args)
    {
        calls.push_back({handler, std::move(args)});
        return kAnswer;
    }
};

struct DispatchCase {
    const char* name;
    uint32_t message;
    WParam wParam;
    LParam lParam;
    std::vector<Call> expected; // empty: no handler runs
    Result result;
};

// Bits above the low 32 of a WPARAM must not leak into the words.
constexpr WParam kHighBits = sizeof(WParam) > 4 ? (WParam(0xABCD) << 32) : 0;

// The handlers answer 0x55, yet the expected result is 0 throughout: DialogProc drops the answers
// to these messages. The words of a command are unsigned, so 0xFFFF arrives as 65535, while the
// point of a system command is signed, so -1 and -32768 arrive as such. The system command itself
// is passed whole: 0x12345 is not cut to 16 bits.
const DispatchCase kDispatchCases[] = {
    {"Destroy", kWmDestroy, 0, 0, {{"OnDestroy", {}}}, 0},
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
    {"LButtonDownNotDispatched", kWmLButtonDown, 1, 2, {}, 0},
    {"CtlColorEditNotDispatched", 0x0133, 1, 2, {}, 0},
};

class DispatchTest : public ::testing::TestWithParam<DispatchCase>
{
protected:
    void SetUp() override
    {
        dialog = CreateDialogParam(g_instance, kTestDialog, nullptr, &DlgBase::DialogProc,
                                   reinterpret_cast<LParam>(&recorder));
        ASSERT_NE(dialog, nullptr);
        // Creation has already called OnInitDialog and may have sent notifications of the boxes;
        // the test should see only its own message.
        recorder.calls.clear();
    }
    void TearDown() override { DestroyWindow(dialog); }

    RecordingDlg recorder;
    Window dialog = nullptr;
};

TEST_P(DispatchTest, CallsTheHandlerWithSplitParametersAndAnswers)
{
    const DispatchCase& c = GetParam();
    // In the "Destroy" row this only delivers the message. The window itself is destroyed in
    // TearDown, while the recorder still exists.
    EXPECT_EQ(SendDialogMessage(dialog, c.message, c.wParam, c.lParam), c.result);
    EXPECT_EQ(recorder.calls, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Messages, DispatchTest, ::testing::ValuesIn(kDispatchCases), RowName());

TEST(DialogProcTest, InitBindsTheObjectGivenAtCreation)
{
    RecordingDlg recorder;
    Window dialog = CreateDialogParam(g_instance, kTestDialog, nullptr, &DlgBase::DialogProc,
                                      reinterpret_cast<LParam>(&recorder));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetUserData(dialog), reinterpret_cast<LParam>(&recorder));
    ASSERT_FALSE(recorder.calls.empty());
    // Only the first call is looked at, as creating the dialog may cause further ones. Argument 1
    // is the creation parameter, after the focus control at 0.
    EXPECT_EQ(recorder.calls.front().handler, "OnInitDialog");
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
    // Init is the one message here whose handler answer comes back unchanged, 0x55 and not 0. The
    // parameter has to be the recorder's address again, because this message also binds the
    // object.
    EXPECT_EQ(SendDialogMessage(dialog, kWmInitDialog, 5, self), kAnswer);
    EXPECT_EQ(recorder.calls, (std::vector<Call>{{"OnInitDialog", {5, self}}}));
    DestroyWindow(dialog);
}

TEST(DialogProcTest, WindowWithoutObjectIsAnsweredZero)
{
    // With a creation parameter of 0 no object is bound. Both an init message and a later command
    // must then be answered without calling a handler.
    Window dialog = CreateDialogParam(g_instance, kTestDialog, nullptr, &DlgBase::DialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(SendDialogMessage(dialog, kWmInitDialog, 0, 0), 0);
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
    // Cleared only after both dialogs exist, since opening the second one can send focus
    // notifications to the first.
    first.calls.clear();
    second.calls.clear();
    // If the object were kept in one shared place instead of with its window, both commands would
    // end up in the same recorder.
    SendDialogMessage(two, kWmCommand, 2, 0);
    SendDialogMessage(one, kWmCommand, 1, 0);
    EXPECT_EQ(first.calls, (std::vector<Call>{{"OnCommand", {1, 0, 0}}}));
    EXPECT_EQ(second.calls, (std::vector<Call>{{"OnCommand", {2, 0, 0}}}));
    // The second dialog was created with the first as its parent, so it is destroyed before it.
    DestroyWindow(two);
    DestroyWindow(one);
}

TEST(DlgBaseTest, BaseHandlersGiveTheDefaultAnswers)
{
    DlgBase base;
    Window dialog = CreateDialogParam(g_instance, kTestDialog, nullptr, &DlgBase::DialogProc,
                                      reinterpret_cast<LParam>(&base));
    ASSERT_NE(dialog, nullptr);
    // The base class answers 1 to init and 0 to commands, the latter meaning that the message was
    // not handled.
    EXPECT_EQ(SendDialogMessage(dialog, kWmInitDialog, 0, reinterpret_cast<LParam>(&base)), 1);
    EXPECT_EQ(SendDialogMessage(dialog, kWmCommand, 1, 0), 0);
    EXPECT_EQ(SendDialogMessage(dialog, kWmSysCommand, 16, 0), 0);
    DestroyWindow(dialog);
}

// --- Modal runs ----------------------------------------------------------------------------------

// Ends itself from a timer once it runs, or as a user would with Alt+F4, and records what it was
// told on the way.
class SelfEndingDlg : public DlgBase
{
public:
    enum class Ending { EndDialog, AltF4 };
    explicit SelfEndingDlg(Ending way) : ending(way) {}

    Result OnInitDialog(Window dialog, WParam, LParam param) override
    {
        initParam = param;
        // The timer callback is static and gets no object, so it finds the running dialog here.
        // This allows one dialog of this class at a time.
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
        // The command's id becomes the result of RunModal, which lets a test see which command
        // ended the run.
        EndDialog(dialog, static_cast<Result>(id));
        return 0;
    }

    LParam initParam = 0;
    std::vector<uint32_t> commands;

private:
    static void Fire(Window dialog, uintptr_t id)
    {
        KillTimer(dialog, id);
        if (current->ending == Ending::EndDialog) {
            // Ends the box directly, without a command, so 42 can come from nowhere but this call.
            EndDialog(dialog, 42);
        } else {
            driver::PressKeyWithAlt(0x73, dialog); // F4
        }
    }

    static inline SelfEndingDlg* current = nullptr;
    Ending ending;
};

struct RunCase {
    const char* name;
    uint32_t templateNumber;
    Result result;
};

// The template number is cut to its low 16 bits: 0x10000 + 300 is 65836, which becomes 300 again
// and runs the same dialog. No template has the number 999, so nothing is created and the result
// is -1.
const RunCase kRunCases[] = {
    {"Number", kTestDialog, 42},
    {"NumberCutTo16Bits", 0x10000 + kTestDialog, 42},
    {"MissingNumber", 999, -1},
};

class RunModalTest : public ::testing::TestWithParam<RunCase>
{
};

TEST_P(RunModalTest, RunsTheTemplateAndReturnsTheEndResult)
{
    const RunCase& c = GetParam();
    SelfEndingDlg dlg(SelfEndingDlg::Ending::EndDialog);
    EXPECT_EQ(dlg.RunModal(g_instance, c.templateNumber, nullptr), c.result);
    // Without a dialog OnInitDialog never runs and initParam keeps its 0, so there is nothing to
    // compare.
    if (c.result != -1) {
        EXPECT_EQ(dlg.initParam, reinterpret_cast<LParam>(&dlg));
    }
}

INSTANTIATE_TEST_SUITE_P(Numbers, RunModalTest, ::testing::ValuesIn(kRunCases), RowName());

TEST(RunModalTest, SystemCloseStillReachesTheDefaultProcessing)
{
    // The class overrides OnCommand only; the close system command must still become command 2.
    SelfEndingDlg dlg(SelfEndingDlg::Ending::AltF4);
    // Alt+F4 produces the close system command, which the base OnSysCommand answers with 0.
    // Default processing then turns it into the cancel command, and OnCommand records the id and
    // ends the box with it, so the same id appears as result and as the single recorded command.
    EXPECT_EQ(dlg.RunModal(g_instance, kTestDialog, nullptr), kIdCancel);
    EXPECT_EQ(dlg.commands, std::vector<uint32_t>{kIdCancel});
}

} // namespace
