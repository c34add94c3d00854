/*
 * Provides the dialogs that the platform tests open and a procedure that logs what it is sent.
 * Static templates and two PNGs generated in memory form one resource table, which creation
 * receives as an Instance. Procedure appends to a single log shared by the whole process; Commands
 * extracts the command messages from it and Forget empties it. Since the log is not tied to a
 * dialog, a test that counts messages must forget the earlier ones first. The fixture resets the
 * shared switches and the log before a test body runs, and destroys its dialog afterwards.
 */
#include "TestDialog.h"

#include <QBuffer>
#include <QImage>

#include "tests/support/TestDriver.h"

namespace testdialog {

using namespace platform;

platform::Result g_initAnswer = 1;
bool g_endOnClose = false;

namespace {

// Order matters here: the tests expect Tab to walk the stops in this order and an edit box to take
// its accessible name from the label before it. kGroup marks where a group starts, so the radio
// buttons run from kRadioOneId up to, but not including, kPressId.
const ControlTemplate kControls[] = {
    {kGroupId, ControlKind::GroupBox, "Group : ", 4, 4, 220, 150, 0, 0},
    {kNameLabelId, ControlKind::StaticText, "&Name :", 10, 16, 40, 8, 0, 0},
    {kNameEditId, ControlKind::Edit, "", 52, 14, 90, 13, kTabStop | kAutoHScroll, 0},
    {kCountLabelId, ControlKind::StaticText, "Count :", 10, 32, 40, 8, kAlignRight, 0},
    {kCountEditId, ControlKind::Edit, "5", 52, 30, 20, 13, kTabStop | kNumbersOnly | kAlignRight, 0},
    {kCountUpDownId, ControlKind::UpDown, "", 72, 29, 11, 14,
     kUpDownWrap | kUpDownSetBuddyInt | kUpDownArrowKeys, 0},
    {kNotesLabelId, ControlKind::StaticText, "Notes :", 10, 48, 40, 8, 0, 0},
    {kNotesEditId, ControlKind::MultiLineEdit, "", 52, 46, 120, 24, kTabStop | kVScroll | kAutoVScroll, 0},
    {kLinesEditId, ControlKind::MultiLineEdit, "", 52, 74, 120, 24, kTabStop | kWantReturn, 0},
    {kKindLabelId, ControlKind::StaticText, "Kind :", 10, 104, 40, 8, 0, 0},
    {kKindListId, ControlKind::DropDownList, "", 52, 102, 60, 60, kTabStop | kVScroll, 0},
    {kCheckId, ControlKind::CheckBox, "&Check", 120, 104, 50, 10, kTabStop, 0},
    {kRadioOneId, ControlKind::RadioButton, "One", 10, 120, 40, 10, kGroup | kTabStop, 0},
    {kRadioTwoId, ControlKind::RadioButton, "Two", 52, 120, 40, 10, 0, 0},
    {kRadioThreeId, ControlKind::RadioButton, "Three ", 94, 120, 40, 10, kTextLeft, 0},
    {kPressId, ControlKind::PushButton, "&Press", 10, 134, 50, 14, kGroup | kTabStop, 0},
    {kIconId, ControlKind::Icon, nullptr, 180, 10, 20, 20, 0, 1},
    {kBitmapId, ControlKind::Bitmap, nullptr, 150, 130, 60, 15, 0, 2},
};

// The control count comes from the array itself, so a new row above needs no change here.
const DialogTemplate kDialog = {kTemplateId,
                                "Test dialog",
                                230,
                                160,
                                true,
                                kControls,
                                static_cast<int>(sizeof kControls / sizeof kControls[0])};

const ControlTemplate kSmallControls[] = {
    {-1, ControlKind::StaticText, "Nothing to focus", 4, 4, 80, 8, 0, 0},
};
const DialogTemplate kSmallDialog = {kSmallTemplateId, "Small", 100, 30, false, kSmallControls, 1};

const DialogTemplate* const kDialogs[] = {&kDialog, &kSmallDialog};

// Encodes a plain image of one colour as PNG bytes. The buffer writes straight into the returned
// array and has to be open before the image is saved to it.
QByteArray Png(QColor colour, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::vector<Message> received;

} // namespace

std::vector<Message>& Received()
{
    return received;
}

std::vector<std::pair<uint32_t, uint32_t>> Commands()
{
    std::vector<std::pair<uint32_t, uint32_t>> commands;
    for (const Message& m : received) {
        if (m.message == kWmCommand) {
            commands.emplace_back(LowWord(m.wParam), HighWord(m.wParam));
        }
    }
    return commands;
}

void Forget()
{
    received.clear();
}

Result Procedure(Window dialog, uint32_t message, WParam wParam, LParam lParam)
{
    // Logged before the message is acted on, so whatever EndDialog may send from inside this call
    // comes later in the log.
    received.push_back({dialog, message, wParam, lParam});
    if (message == kWmInitDialog) {
        return g_initAnswer;
    }
    if (message == kWmSysCommand && wParam == kScClose && g_endOnClose) {
        EndDialog(dialog, 1);
    }
    return 0;
}

Instance TestResources()
{
    // These arrays are static because the image table keeps raw pointers into their bytes, and the
    // returned Instance is used after this function ends.
    static const QByteArray icon = Png(Qt::darkBlue, QSize(32, 32));
    static const QByteArray bitmap = Png(Qt::darkGreen, QSize(100, 25));
    static const ImageResource images[] = {
        {1, reinterpret_cast<const uint8_t*>(icon.constData()), static_cast<int>(icon.size())},
        {2, reinterpret_cast<const uint8_t*>(bitmap.constData()), static_cast<int>(bitmap.size())},
    };
    static const platform::Resources resources = {kDialogs, 2, images, 2, nullptr};
    return &resources;
}

const DialogTemplate& Template()
{
    return kDialog;
}

void InitOnce()
{
    // The initialiser of a local static runs once, so later calls do nothing. The name and
    // argument array are static too, so pointers to them stay valid after the call.
    static const bool opened = [] {
        static char name[] = "platform_test";
        static char* argv[] = {name, nullptr};
        return InitWindowSystem(1, argv);
    }();
    (void)opened;
}

std::string Text(platform::Window window)
{
    return platform::testing::WindowText(window);
}

void TestDialogFixture::SetUp()
{
    InitOnce();
    g_initAnswer = 1;
    g_endOnClose = false;
    dialog = platform::CreateDialogParam(TestResources(), kTemplateId, nullptr, Procedure, 0);
    ASSERT_NE(dialog, nullptr);
    // Events are drained before the log is cleared; the other way round, late messages from
    // creation would show up in the test.
    platform::testing::ProcessEvents();
    Forget();
}

void TestDialogFixture::TearDown()
{
    platform::DestroyWindow(dialog);
    platform::testing::ProcessEvents();
}

} // namespace testdialog
