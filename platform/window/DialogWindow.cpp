/*
 * Passes a dialog's events to its procedure: control notifications and system commands end in
 * Send, which calls the procedure directly and returns its result. Key presses go to the keyboard
 * helper first, from the dialog through event and from the controls it filters through
 * eventFilter. End records the result and quits the loop but deletes nothing; SendDestroy sets the
 * flag after which control notifications and close requests are ignored.
 */
#include "DialogWindow.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>

#include "BusyGate.h"
#include "HandleTable.h"

namespace platform {

DialogWindow::DialogWindow(QWidget* owner, DialogProcedure procedure)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      procedure_(procedure), keyboard_(*this)
{
    setFocusPolicy(Qt::NoFocus);
}

// Null when no control has the id; with duplicate ids the first one added wins.
Window DialogWindow::ControlById(int id) const
{
    for (Window control : controls_) {
        const WindowEntry* entry = HandleTable::Find(control);
        if (entry != nullptr && entry->id == id) {
            return control;
        }
    }
    return nullptr;
}

// With kGroup on controls 0, 3 and 7, index 5 walks back to 3 and forward to 7, giving {3, 7}.
// Controls before the first mark form a group from 0.
std::pair<int, int> DialogWindow::GroupOf(int index) const
{
    const auto startsGroup = [this](int i) {
        const WindowEntry* entry = HandleTable::Find(controls_[static_cast<size_t>(i)]);
        return entry != nullptr && (entry->style & kGroup) != 0;
    };
    const int count = static_cast<int>(controls_.size());
    int first = index;
    while (first > 0 && !startsGroup(first)) {
        --first;
    }
    int last = index + 1;
    while (last < count && !startsGroup(last)) {
        ++last;
    }
    return {first, last};
}

Result DialogWindow::Send(uint32_t message, WParam wParam, LParam lParam)
{
    if (procedure_ == nullptr) {
        return 0;
    }
    return procedure_(handle_, message, wParam, lParam);
}

void DialogWindow::NotifyCommand(QWidget* control, uint32_t code)
{
    // Asked before anything else, because a click dropped here may be the cancel button's and must
    // still stop the work.
    if (BusyGate::TakeCommand(control, code == kBnClicked)) {
        return;
    }
    auto* dialog = qobject_cast<DialogWindow*>(control->window());
    const Window handle = HandleTable::HandleOf(control);
    const WindowEntry* entry = HandleTable::Find(handle);
    // HandleOf may climb to a parent's handle, so the role test keeps such a widget from sending
    // that entry's id.
    if (dialog == nullptr || dialog->destroyed_ || entry == nullptr || entry->role != WindowRole::Control) {
        return;
    }
    dialog->Send(kWmCommand, MakeWParam(static_cast<uint32_t>(entry->id), code),
                 reinterpret_cast<LParam>(handle));
}

void DialogWindow::CheckRadioAlone(QWidget* radio)
{
    const WindowEntry* entry = HandleTable::Find(HandleTable::HandleOf(radio));
    if (entry == nullptr) {
        return;
    }
    const auto [first, last] = GroupOf(entry->index);
    for (int i = first; i < last; ++i) {
        const WindowEntry* other = HandleTable::Find(controls_[static_cast<size_t>(i)]);
        // Check boxes or other kinds inside the range keep their state.
        if (other != nullptr && other->kind == ControlKind::RadioButton && other->widget != radio) {
            static_cast<QAbstractButton*>(other->widget.data())->setChecked(false);
        }
    }
    static_cast<QAbstractButton*>(radio)->setChecked(true);
}

void DialogWindow::SystemCommand(WParam command, LParam position)
{
    if (BusyGate::TakeSystemCommand(command == kScClose)) {
        return;
    }
    // The procedure may delete the dialog during Send, so the guard is tested before a member is
    // read.
    QPointer<DialogWindow> alive(this);
    Send(kWmSysCommand, command, position);
    if (alive && !destroyed_ && command == kScClose && !ended_) {
        const Window cancel = ControlById(kIdCancel);
        Send(kWmCommand, MakeWParam(kIdCancel, kBnClicked), reinterpret_cast<LParam>(cancel));
    }
}

void DialogWindow::OpenSystemMenu(QPoint globalPosition)
{
    QPointer<DialogWindow> alive(this);
    systemMenu_.Open(this, globalPosition, [alive](int commandId) {
        // Delivered once the popup is gone, as the desktop posts it.
        QMetaObject::invokeMethod(
            alive.data(),
            [alive, commandId] {
                if (alive) {
                    // The position is where the cursor is when the queued call runs, not where the
                    // item was picked.
                    const QPoint at = QCursor::pos();
                    alive->SystemCommand(static_cast<WParam>(commandId), MakeLParam(at.x(), at.y()));
                }
            },
            Qt::QueuedConnection);
    });
}

void DialogWindow::End(Result result)
{
    // The flag and the result are stored before the loop is told to quit, so they are ready when
    // it returns.
    ended_ = true;
    result_ = result;
    hide();
    if (loop_) {
        loop_->quit();
    }
}

void DialogWindow::SendDestroy()
{
    if (!destroyed_) {
        Send(kWmDestroy, 0, 0);
        // Set after the call, so notifications raised while the procedure handles kWmDestroy still
        // get through.
        destroyed_ = true;
    }
}

bool DialogWindow::event(QEvent* event)
{
    // Comes before QWidget::event, which would spend Tab on Qt's own focus chain.
    if (event->type() == QEvent::KeyPress && keyboard_.HandleKey(this, static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QWidget::event(event);
}

bool DialogWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        keyboard_.HandleKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DialogWindow::closeEvent(QCloseEvent* event)
{
    // The close button and Alt+F4 become the close system command; the procedure decides.
    event->ignore();
    if (!destroyed_) {
        SystemCommand(kScClose, 0);
    }
}

void DialogWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        OpenSystemMenu(event->globalPosition().toPoint());
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace platform
