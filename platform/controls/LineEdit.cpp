/*
 * Single-line edit box that reports changes, refused input and focus moves to its dialog. Typed
 * and pasted text passes the validator, which holds the limit; the program's own texts switch that
 * check off for the duration of the call. Keyboard, middle button and context menu pastes all end
 * in Paste, and the validator is told the current text after each change.
 */
#include "LineEdit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <limits>

#include "TextLimitValidator.h"
#include "UpDown.h"
#include "platform/TextConversion.h"
#include "platform/window/DialogWindow.h"

namespace platform {

LineEdit::LineEdit(bool numbersOnly, QWidget* parent)
    : QLineEdit(parent), validator_(new TextLimitValidator(this)), numbersOnly_(numbersOnly)
{
    // The toolkit would cut a longer paste to its default length silently; the validator refuses
    // what goes past the box's own limit instead, and the dialog points at the box.
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(validator_);
    validator_->SetOnRefused([this] { TellRefused(); });
    connect(this, &QLineEdit::textChanged, this, &LineEdit::OnTextChanged);
}

void LineEdit::TellRefused()
{
    // Queued, so the dialog reacts only after the refused edit has unwound; with the box as
    // context, the call is dropped if the box is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { DialogWindow::NotifyCommand(this, kEnMaxText); }, Qt::QueuedConnection);
}

void LineEdit::Paste(QClipboard::Mode mode)
{
    const QMimeData* source = QGuiApplication::clipboard()->mimeData(mode);
    if (isReadOnly() || source == nullptr || !HasPastedText(*source)) {
        return;
    }
    const std::optional<QString> text = PastedText(*source);
    if (!text) {
        QApplication::beep();
        TellRefused();
        return;
    }
    insert(*text);
}

void LineEdit::SetLimit(int limit)
{
    validator_->SetLimit(limit);
    validator_->SetCurrentText(text());
}

void LineEdit::SetProgramText(const QString& text)
{
    // setText signals only a text that differs, so quiet_ mutes that signal and the call below
    // notifies exactly once in either case. Both flags are down again before the dialog is told,
    // since its handler may change this box in turn.
    validator_->SetProgramChange(true);
    quiet_ = true;
    setText(text);
    quiet_ = false;
    validator_->SetProgramChange(false);
    validator_->SetCurrentText(this->text());
    // The desktop's box notifies on every text it is given, an unchanged one included.
    DialogWindow::NotifyCommand(this, kEnChange);
}

void LineEdit::ReplaceSelection(const QString& text)
{
    // Unlike SetProgramText this leaves quiet_ down, so the dialog is notified through
    // OnTextChanged, and only if the text really changes.
    validator_->SetProgramChange(true);
    insert(text);
    validator_->SetProgramChange(false);
}

void LineEdit::SetUpDown(UpDown* upDown, bool arrowKeys)
{
    upDown_ = upDown;
    arrowKeys_ = arrowKeys;
}

void LineEdit::OnTextChanged(const QString& text)
{
    validator_->SetCurrentText(text);
    if (!quiet_) {
        DialogWindow::NotifyCommand(this, kEnChange);
    }
}

void LineEdit::keyPressEvent(QKeyEvent* event)
{
    // Caught before the base class, whose own paste would bypass PastedText.
    if (event->matches(QKeySequence::Paste)) {
        Paste(QClipboard::Clipboard);
        return;
    }
    if (arrowKeys_ && upDown_ && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        upDown_->Step(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    if (numbersOnly_) {
        const QString typed = event->text();
        for (const QChar c : typed) {
            // Only printable characters are checked, so Backspace and control shortcuts still
            // reach the base class.
            if (c.isPrint() && (c < QLatin1Char('0') || c > QLatin1Char('9'))) {
                QApplication::beep();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void LineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the X selection.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        Paste(QClipboard::Selection);
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void LineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste")) {
            // Without this the toolkit's own paste would run as well as ours.
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] { Paste(QClipboard::Clipboard); });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void LineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Opening a popup such as the context menu also moves the focus; the dialog is not told, as
    // the user has not left the box.
    if (event->reason() != Qt::PopupFocusReason) {
        DialogWindow::NotifyCommand(this, kEnSetFocus);
    }
}

void LineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason) {
        DialogWindow::NotifyCommand(this, kEnKillFocus);
    }
}

} // namespace platform
