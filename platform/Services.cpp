// Message boxes, cursor, timers, hooks, tooltips, settings, version table and screenshots.
#include <QApplication>
#include <QMessageBox>

#include "MessageBoxLog.h"
#include "Screenshot.h"
#include "SettingsFile.h"
#include "TextConversion.h"
#include "VersionBlock.h"
#include "Window.h"
#include "platform/controls/Bubble.h"
#include "platform/window/HandleTable.h"
#include "platform/window/HookTable.h"
#include "platform/window/TimerTable.h"

namespace platform {
namespace {

QMessageBox::Icon IconOfStyle(uint32_t style)
{
    // The icon values are numbers in one field, not separate flags: kMbIconWarning (0x30) contains
    // the bit of kMbIconError (0x10). The masked field has to be compared whole.
    switch (style & 0xF0) {
    case kMbIconError:
        return QMessageBox::Critical;
    case kMbIconWarning:
        return QMessageBox::Warning;
    case kMbIconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

Cursor currentCursor = Cursor::Arrow;

} // namespace

int MessageBox(Window owner, const char* text, const char* caption, uint32_t style)
{
    // Recorded before anything is shown, so the log has the text whether or not a box appears.
    MessageBoxLog::Record(text, caption, style);
    // A QMessageBox needs a running application object. Without one, or in automatic mode, the
    // caller gets the answer an OK click would give.
    if (MessageBoxLog::Automatic() || QApplication::instance() == nullptr) {
        return kIdAnswerOk;
    }
    QWidget* parent = HandleTable::Widget(owner);
    QMessageBox box(IconOfStyle(style), FromBytes(caption), FromBytes(text), QMessageBox::Ok,
                    parent != nullptr ? parent->window() : nullptr);
    box.setWindowModality(Qt::ApplicationModal);
    // exec runs an event loop of its own, so timers and other events can reach the program's code
    // before this call returns.
    box.exec();
    return kIdAnswerOk;
}

Cursor SetCursor(Cursor cursor)
{
    const Cursor previous = currentCursor;
    // Qt keeps override cursors on a stack. Acting only on a change keeps at most one of ours
    // there, so Wait set twice is still undone by a single Arrow.
    if (cursor != previous && QApplication::instance() != nullptr) {
        if (cursor == Cursor::Wait) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
    }
    currentCursor = cursor;
    return previous;
}

uintptr_t SetTimer(Window window, uintptr_t id, uint32_t milliseconds, TimerProcedure procedure)
{
    return TimerTable::Set(window, id, milliseconds, procedure);
}

bool KillTimer(Window window, uintptr_t id)
{
    return TimerTable::Kill(window, id);
}

Hook SetWindowsHook(HookKind kind, HookProcedure procedure)
{
    return HookTable::Add(kind, procedure);
}

bool UnhookWindowsHook(Hook hook)
{
    return HookTable::Remove(hook);
}

Result CallNextHook(Hook hook, int code, WParam wParam, LParam lParam)
{
    return HookTable::CallNext(hook, code, wParam, lParam);
}

Window CreateTooltip(Window owner, bool balloon)
{
    QWidget* ownerWidget = HandleTable::Widget(owner);
    if (ownerWidget == nullptr) {
        return nullptr;
    }
    // The bubble goes to the top-level window, even when owner is a control inside it, and
    // Screenshot looks for bubbles among that window's direct children. The entry's parent is
    // likewise the window's handle.
    auto* bubble = new Bubble(ownerWidget->window(), balloon);
    WindowEntry entry;
    entry.role = WindowRole::Tooltip;
    entry.parent = HandleTable::HandleOf(ownerWidget->window());
    return HandleTable::Add(bubble, entry);
}

void TooltipTrack(Window tooltip, Window control, const char* title, const char* text, int icon)
{
    // The cast gives null for a handle whose widget is not a Bubble, and the call then does
    // nothing.
    auto* bubble = qobject_cast<Bubble*>(HandleTable::Widget(tooltip));
    QWidget* target = HandleTable::Widget(control);
    if (bubble == nullptr || target == nullptr) {
        return;
    }
    // The target is passed as a screen rectangle, and before show, so that the bubble has its
    // place and text when it appears.
    bubble->Track(QRect(target->mapToGlobal(QPoint(0, 0)), target->size()), FromBytes(title), FromBytes(text),
                  icon);
    bubble->show();
}

void TooltipPop(Window tooltip)
{
    if (auto* bubble = qobject_cast<Bubble*>(HandleTable::Widget(tooltip))) {
        // Only hidden: the bubble and its handle remain for the next TooltipTrack.
        bubble->hide();
    }
}

// Accepts plain decimal digits only, so a sign, an inner space or "0x10" makes it fail. On failure
// *value is left untouched, which lets a caller put its default there first. The file is read
// again on each call.
bool ReadSettingNumber(const char* key, uint32_t* value)
{
    const std::optional<std::string> text = SettingsFile::Value(key);
    // Ten digits are enough for the largest 32-bit number, 4294967295, and cannot overflow the
    // 64-bit sum.
    if (!text || text->empty() || text->size() > 10) {
        return false;
    }
    uint64_t number = 0;
    for (const char c : *text) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    // Ten digits can still be too large: "4294967296" passes the loop and is refused here.
    if (number > 0xFFFFFFFFu) {
        return false;
    }
    if (value != nullptr) {
        *value = static_cast<uint32_t>(number);
    }
    return true;
}

// The fallback stands in only for a setting that was not found. A key written with nothing after
// its '=' yields an empty string.
std::string ReadSettingText(const char* key, const char* fallback)
{
    const std::optional<std::string> text = SettingsFile::Value(key);
    if (text) {
        return *text;
    }
    return fallback != nullptr ? fallback : "";
}

// Serializes the whole table just to measure it, so the result is exactly the size GetVersionInfo
// requires. Zero means there is no version resource.
uint32_t GetVersionInfoSize(Instance instance)
{
    if (instance == nullptr || instance->version == nullptr) {
        return 0;
    }
    return static_cast<uint32_t>(VersionBlock::Serialize(*instance->version).size());
}

bool GetVersionInfo(Instance instance, uint32_t size, void* block)
{
    if (instance == nullptr || instance->version == nullptr || block == nullptr) {
        return false;
    }
    const std::vector<uint8_t> bytes = VersionBlock::Serialize(*instance->version);
    // A block that is too small gets nothing written, not a part of the table; in a larger one the
    // bytes past the end are left as they were.
    if (size < bytes.size()) {
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(block));
    return true;
}

bool VerQueryValue(const void* block, const char* subBlock, const char** value, uint32_t* length)
{
    return VersionBlock::Query(block, subBlock, value, length);
}

bool SaveScreenshot(Window window, const char* path)
{
    QWidget* widget = HandleTable::Widget(window);
    // The checks run left to right, so a null path is never converted. False also covers a picture
    // that could not be written.
    return widget != nullptr && path != nullptr && Screenshot::Save(widget, FromBytes(path));
}

} // namespace platform
