/*
 * Turns key presses in one dialog into focus moves, button clicks and commands. HandleKey is the
 * way in: it chooses by key and returns true when the key is used up, false when the widget should
 * still get it. Tab and arrow moves step through indices of the dialog's control list, wrapping at
 * the ends, and find each entry anew by its handle, so a control whose widget is gone is passed
 * over.
 */
#include "DialogKeyboard.h"

#include <QAbstractButton>
#include <QKeyEvent>

#include "DialogWindow.h"
#include "HandleTable.h"
#include "platform/text/MultiLineEdit.h"

namespace platform {
namespace {

bool TakesFocus(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Edit:
    case ControlKind::MultiLineEdit:
    case ControlKind::DropDownList:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::PushButton:
        return true;
    default:
        return false;
    }
}

bool IsButton(ControlKind kind)
{
    return kind == ControlKind::CheckBox || kind == ControlKind::RadioButton ||
           kind == ControlKind::PushButton;
}

// Null is allowed, so a lookup result can be passed straight in. isHidden is false for a control
// whose dialog is merely not shown yet, so FirstTabStop works before the first show.
bool Usable(const WindowEntry* entry)
{
    return entry != nullptr && TakesFocus(entry->kind) && entry->widget->isEnabled() &&
           !entry->widget->isHidden();
}

bool IsChecked(const WindowEntry* entry)
{
    return static_cast<QAbstractButton*>(entry->widget.data())->isChecked();
}

} // namespace

// HandleOf climbs the parents, so a widget nested inside a control counts as that control. The
// window test keeps out controls of other dialogs, whose indices would mean something else here.
int DialogKeyboard::IndexOf(QWidget* widget) const
{
    const WindowEntry* entry = HandleTable::Find(HandleTable::HandleOf(widget));
    if (entry == nullptr || entry->role != WindowRole::Control || entry->widget->window() != &dialog_) {
        return -1;
    }
    return entry->index;
}

bool DialogKeyboard::IsTabStop(int index) const
{
    const auto& controls = dialog_.Controls();
    const WindowEntry* entry = HandleTable::Find(controls[static_cast<size_t>(index)]);
    if (!Usable(entry)) {
        return false;
    }
    if (entry->kind != ControlKind::RadioButton) {
        return (entry->style & kTabStop) != 0;
    }
    // A radio group is one stop, held by its checked button (or its first usable one when none is
    // checked), provided one of its buttons is marked as a tab stop.
    const auto [first, last] = dialog_.GroupOf(index);
    bool groupStops = false;
    int checked = -1;
    int firstUsable = -1;
    for (int i = first; i < last; ++i) {
        const WindowEntry* member = HandleTable::Find(controls[static_cast<size_t>(i)]);
        if (member == nullptr || member->kind != ControlKind::RadioButton) {
            continue;
        }
        // The mark is read before the usable test, so a disabled button's kTabStop still makes the
        // group a stop.
        groupStops = groupStops || (member->style & kTabStop) != 0;
        if (Usable(member)) {
            if (firstUsable < 0) {
                firstUsable = i;
            }
            if (checked < 0 && IsChecked(member)) {
                checked = i;
            }
        }
    }
    // With buttons 4, 5 and 6 and 5 checked, only index 5 is a stop. With none checked and 4
    // disabled, it is again 5.
    return groupStops && index == (checked >= 0 ? checked : firstUsable);
}

QWidget* DialogKeyboard::FirstTabStop() const
{
    const int count = static_cast<int>(dialog_.Controls().size());
    for (int i = 0; i < count; ++i) {
        if (IsTabStop(i)) {
            return HandleTable::Widget(dialog_.Controls()[static_cast<size_t>(i)]);
        }
    }
    return nullptr;
}

void DialogKeyboard::MoveTab(QWidget* from, bool backwards)
{
    const int count = static_cast<int>(dialog_.Controls().size());
    if (count == 0) {
        return;
    }
    int start = IndexOf(from);
    if (start < 0) {
        // The first step then lands on control 0 going forward, or on the last one going
        // backwards.
        start = backwards ? 0 : count - 1;
    }
    // The last step comes back to the start, so a lone tab stop gets the focus again.
    for (int step = 1; step <= count; ++step) {
        // Adding count keeps the index from going negative: with 5 controls, 3 steps back from 1
        // is -2 % 5 = -2, then 3.
        const int i = ((backwards ? start - step : start + step) % count + count) % count;
        if (IsTabStop(i)) {
            HandleTable::Widget(dialog_.Controls()[static_cast<size_t>(i)])
                ->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

// False means only that the widget is no control of this dialog; with nowhere to move, the arrow
// key is still used up.
bool DialogKeyboard::MoveInGroup(QWidget* from, bool backwards)
{
    const int index = IndexOf(from);
    if (index < 0) {
        return false;
    }
    const auto [first, last] = dialog_.GroupOf(index);
    const int size = last - first;
    // Stops short of size, so the starting control is not focused or notified again.
    for (int step = 1; step < size; ++step) {
        const int offset = ((index - first + (backwards ? -step : step)) % size + size) % size;
        const Window handle = dialog_.Controls()[static_cast<size_t>(first + offset)];
        const WindowEntry* entry = HandleTable::Find(handle);
        if (!Usable(entry)) {
            continue;
        }
        QWidget* widget = entry->widget.data();
        widget->setFocus(Qt::TabFocusReason);
        // An auto radio button checks itself when the keyboard brings the focus to it.
        if (entry->kind == ControlKind::RadioButton) {
            // setChecked emits no clicked signal, so the command a mouse click would send is sent
            // by hand, once the group's state is up to date.
            dialog_.CheckRadioAlone(widget);
            DialogWindow::NotifyCommand(widget, kBnClicked);
        }
        return true;
    }
    return true;
}

void DialogKeyboard::Enter(QWidget* target)
{
    const int index = IndexOf(target);
    const WindowEntry* entry =
        index >= 0 ? HandleTable::Find(dialog_.Controls()[static_cast<size_t>(index)]) : nullptr;
    if (entry != nullptr && entry->kind == ControlKind::PushButton) {
        static_cast<QAbstractButton*>(target)->click();
        return;
    }
    // Enter elsewhere presses the default button: the one marked so, else command 1.
    for (Window control : dialog_.Controls()) {
        const WindowEntry* button = HandleTable::Find(control);
        if (button != nullptr && button->kind == ControlKind::PushButton &&
            (button->style & kDefaultButton) != 0 && button->widget->isEnabled()) {
            static_cast<QAbstractButton*>(button->widget.data())->click();
            return;
        }
    }
    dialog_.Send(kWmCommand, MakeWParam(kIdOk, kBnClicked),
                 reinterpret_cast<LParam>(dialog_.ControlById(kIdOk)));
}

bool DialogKeyboard::HandleKey(QWidget* target, QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool alt = (modifiers & Qt::AltModifier) != 0;
    const bool control = (modifiers & Qt::ControlModifier) != 0;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (alt || control) {
            return false;
        }
        MoveTab(target, event->key() == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier) != 0);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        auto* multiLine = qobject_cast<MultiLineEdit*>(target);
        // A multi-line edit keeps Enter if it wants returns, and Ctrl+Enter in any case; in other
        // controls Ctrl+Enter acts as plain Enter.
        if (alt || (multiLine != nullptr && (multiLine->WantsReturn() || control))) {
            return false;
        }
        Enter(target);
        return true;
    }
    case Qt::Key_Escape:
        dialog_.Send(kWmCommand, MakeWParam(kIdCancel, kBnClicked),
                     reinterpret_cast<LParam>(dialog_.ControlById(kIdCancel)));
        return true;
    case Qt::Key_Space:
        if (alt) {
            dialog_.OpenSystemMenu(dialog_.mapToGlobal(QPoint(0, 0)));
            return true;
        }
        return false;
    case Qt::Key_F4:
        if (alt) {
            dialog_.SystemCommand(kScClose, 0);
            return true;
        }
        return false;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int index = IndexOf(target);
        const WindowEntry* entry =
            index >= 0 ? HandleTable::Find(dialog_.Controls()[static_cast<size_t>(index)]) : nullptr;
        // Arrows are taken only from buttons; edits and drop-down lists need them for the caret or
        // the selection.
        if (entry == nullptr || !IsButton(entry->kind) || alt) {
            return false;
        }
        return MoveInGroup(target, event->key() == Qt::Key_Left || event->key() == Qt::Key_Up);
    }
    default:
        return false;
    }
}

} // namespace platform
