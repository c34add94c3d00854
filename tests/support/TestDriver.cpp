/*
 * Turns calls on window handles into Qt input events and reads back what the widgets show. A
 * handle is looked up in HandleTable and cast to the control class where one is needed; in the
 * helpers that look up a widget, a handle without a fitting one does nothing or gives an empty
 * answer, so a test should check the effect and not assume delivery. Key input goes through
 * KeyTarget and Key, and tooltip questions through VisibleBubble. Focus changes and menu choices
 * run ProcessEvents before returning, while plain clicks and keys leave posted events to the
 * caller.
 */
#include "TestDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>

#include "platform/MessageBoxLog.h"
#include "platform/TextConversion.h"
#include "platform/controls/Bubble.h"
#include "platform/controls/DropDownList.h"
#include "platform/controls/UpDown.h"
#include "platform/window/DialogWindow.h"
#include "platform/window/HandleTable.h"
#include "platform/window/KeyMapping.h"

namespace platform::testing {
namespace {

// A given target is never replaced by the focus: if its handle has no widget the result is null
// and the callers send nothing. Only a null target falls back, first to the focus widget and then
// to the active window, which covers a window where no control holds the focus.
QWidget* KeyTarget(Window target)
{
    if (target != nullptr) {
        return HandleTable::Widget(target);
    }
    if (QWidget* focus = QApplication::focusWidget()) {
        return focus;
    }
    return QApplication::activeWindow();
}

// A window that takes real focus must be the active one; the offscreen platform activates only
// what it is told to.
void Activate(QWidget* widget)
{
    QWidget* window = widget->window();
    if (!window->isActiveWindow()) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        ProcessEvents();
    }
}

// Looks at the tooltips afresh on each call and gives the first visible one, so the answers below
// follow the current state. With several visible at once, the order of HandleTable decides.
Bubble* VisibleBubble()
{
    for (Window handle : HandleTable::All(WindowRole::Tooltip)) {
        auto* bubble = qobject_cast<Bubble*>(HandleTable::Widget(handle));
        if (bubble != nullptr && bubble->isVisible()) {
            return bubble;
        }
    }
    return nullptr;
}

// The point is in the widget's own coordinates: a control of 100 by 20 is hit at (49, 9). A child
// widget lying there is not looked for; the event goes to the widget itself.
void Click(Window target, Qt::MouseButton button)
{
    QWidget* widget = HandleTable::Widget(target);
    if (widget != nullptr) {
        QTest::mouseClick(widget, button, Qt::NoModifier, widget->rect().center());
    }
}

void Key(Window target, uint32_t virtualKey, Qt::KeyboardModifiers modifiers, bool press, bool release)
{
    QWidget* widget = KeyTarget(target);
    const int key = QtKeyOf(virtualKey);
    // QtKeyOf gives 0 for a virtual key it has no mapping for; sending that on would make a key
    // event with no meaning.
    if (widget == nullptr || key == 0) {
        return;
    }
    const auto qtKey = static_cast<Qt::Key>(key);
    if (press && release) {
        QTest::keyClick(widget, qtKey, modifiers);
    } else if (press) {
        QTest::keyPress(widget, qtKey, modifiers);
    } else {
        QTest::keyRelease(widget, qtKey, modifiers);
    }
}

} // namespace

// Without a running event loop, processEvents leaves deleteLater requests waiting, so they are
// sent by hand between two passes. The first pass lets handlers ask for deletions, the second
// delivers what the deletions themselves posted. Pointers to widgets taken before this call may be
// dangling after it.
void ProcessEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void PressKey(uint32_t virtualKey, Window target)
{
    Key(target, virtualKey, Qt::NoModifier, true, true);
}

void PressKeyWithAlt(uint32_t virtualKey, Window target)
{
    Key(target, virtualKey, Qt::AltModifier, true, true);
}

// The receiver is settled once, before the first character, so the whole text goes to the same
// widget even if a key moves the focus.
void TypeText(Window target, const char* text)
{
    QWidget* widget = KeyTarget(target);
    if (widget == nullptr || text == nullptr) {
        return;
    }
    // Characters beyond ASCII come as a keyboard layout or input method gives them: a key the
    // toolkit does not name, carrying the character (both halves of a pair beyond 16 bits at once).
    const QString typed = FromBytes(text);
    // For a text of "a", "é" and one emoji, typed holds 4 units: unit 0 goes as a plain key click,
    // unit 1 as an unknown key with length 1, and units 2 and 3 together with length 2, after
    // which i skips the second half.
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed.at(i);
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, static_cast<char>(c.unicode()));
            continue;
        }
        const qsizetype length = c.isHighSurrogate() && i + 1 < typed.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, typed.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}

// The text replaces whatever the application clipboard held and stays there afterwards. Focus is
// moved before Ctrl+V because a paste shortcut is meant for the control the user is in.
void PasteText(Window target, const char* text)
{
    QWidget* widget = HandleTable::Widget(target);
    if (widget == nullptr || text == nullptr) {
        return;
    }
    QApplication::clipboard()->setText(FromBytes(text));
    FocusControl(target);
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

void ClickLeft(Window target)
{
    Click(target, Qt::LeftButton);
}

void ClickRight(Window target)
{
    Click(target, Qt::RightButton);
}

// The angle delta of 120 is one notch of an ordinary wheel, in eighths of a degree, turned away
// from the user. The event lives on the stack, which is allowed because sendEvent delivers it
// before returning.
void TurnWheel(Window target)
{
    QWidget* widget = HandleTable::Widget(target);
    if (widget == nullptr) {
        return;
    }
    const QPointF at = widget->rect().center();
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &wheel);
}

void PressOnly(Window target, uint32_t virtualKey)
{
    Key(target, virtualKey, Qt::NoModifier, true, false);
}

void ReleaseOnly(Window target, uint32_t virtualKey)
{
    Key(target, virtualKey, Qt::NoModifier, false, true);
}

// The index is handed to the list unchecked; ListCount gives the range to stay within.
void ChooseComboItem(Window combo, int index)
{
    if (auto* list = qobject_cast<DropDownList*>(HandleTable::Widget(combo))) {
        list->ChooseAsUser(index);
    }
}

void FocusControl(Window control)
{
    QWidget* widget = HandleTable::Widget(control);
    if (widget == nullptr) {
        return;
    }
    // The window is activated first, since setFocus in an inactive window only marks the widget to
    // get the focus later. The events are then processed so that focus handlers have run when the
    // caller goes on.
    Activate(widget);
    widget->setFocus(Qt::MouseFocusReason);
    ProcessEvents();
}

// close() asks the widget through a close event, which its handler may refuse. A deletion that is
// deferred on closing waits for the next ProcessEvents.
void CloseWindow(Window dialog)
{
    if (QWidget* widget = HandleTable::Widget(dialog)) {
        widget->close();
    }
}

// The object name tells the system menu from another popup menu. The two functions below take
// whichever QMenu is the active popup, so ask this first when that matters.
bool IsSystemMenuOpen()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu != nullptr && menu->objectName() == QStringLiteral("varnelSystemMenu");
}

std::vector<std::string> SystemMenuEntries()
{
    std::vector<std::string> entries;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu != nullptr) {
        for (QAction* action : menu->actions()) {
            entries.push_back(action->isSeparator() ? std::string() : ToBytes(action->text()));
        }
    }
    return entries;
}

bool ChooseSystemMenuEntry(int commandId)
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) {
        return false;
    }
    for (QAction* action : menu->actions()) {
        // toInt gives 0 for an entry whose data is no number, so a commandId of 0 also matches
        // such entries.
        if (!action->isSeparator() && action->data().toInt() == commandId) {
            // Closed before the trigger, so that the entry's handler does not run with this menu
            // still the active popup. The function returns straight after ProcessEvents, because
            // the menu and its actions may be gone by then.
            menu->close();
            action->trigger();
            ProcessEvents();
            return true;
        }
    }
    return false;
}

void AnswerMessageBoxesAutomatically(bool on)
{
    MessageBoxLog::SetAutomatic(on);
}

// Copies the log's entry, so the answer keeps its values when another box is shown or the log is
// forgotten.
ShownMessageBox LastMessageBox()
{
    const MessageBoxLog::Entry& last = MessageBoxLog::Last();
    ShownMessageBox shown;
    shown.shown = last.shown;
    shown.text = last.text;
    shown.caption = last.caption;
    shown.style = last.style;
    return shown;
}

void ForgetLastMessageBox()
{
    MessageBoxLog::Forget();
}

bool IsTooltipVisible()
{
    return VisibleBubble() != nullptr;
}

// False means either a plain tooltip or none at all; IsTooltipVisible tells the two apart.
bool IsTooltipBalloon()
{
    Bubble* bubble = VisibleBubble();
    return bubble != nullptr && bubble->IsBalloon();
}

std::string TooltipTitle()
{
    Bubble* bubble = VisibleBubble();
    return bubble != nullptr ? ToBytes(bubble->Title()) : std::string();
}

std::string TooltipText()
{
    Bubble* bubble = VisibleBubble();
    return bubble != nullptr ? ToBytes(bubble->Text()) : std::string();
}

std::string AccessibleName(Window control)
{
    QWidget* widget = HandleTable::Widget(control);
    return widget != nullptr ? ToBytes(widget->accessibleName()) : std::string();
}

void StepUpDown(Window upDown, int delta)
{
    if (auto* arrows = qobject_cast<UpDown*>(HandleTable::Widget(upDown))) {
        arrows->Step(delta);
    }
}

std::string WindowText(Window window)
{
    // One extra character leaves room for the terminating zero: "abc" gives a buffer of 4, and the
    // count of 3 that GetWindowText returns cuts it back to the text alone.
    std::string text(static_cast<size_t>(GetWindowTextLength(window)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowText(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

Window FocusedControl()
{
    return HandleTable::HandleOf(QApplication::focusWidget());
}

// 0 stands for a handle that is not in the table as well as for one whose role is not Control,
// such as a dialog.
int ControlId(Window control)
{
    const WindowEntry* entry = HandleTable::Find(control);
    return entry != nullptr && entry->role == WindowRole::Control ? entry->id : 0;
}

int ListCount(Window list)
{
    auto* widget = qobject_cast<DropDownList*>(HandleTable::Widget(list));
    return widget != nullptr ? widget->count() : 0;
}

std::string ListItemText(Window list, int index)
{
    auto* widget = qobject_cast<DropDownList*>(HandleTable::Widget(list));
    // Valid indexes run from 0 to count - 1. One outside gives an empty string, just as an item
    // with blank text does, so compare with ListCount to tell them apart.
    if (widget == nullptr || index < 0 || index >= widget->count()) {
        return std::string();
    }
    return ToBytes(widget->itemText(index));
}

} // namespace platform::testing
