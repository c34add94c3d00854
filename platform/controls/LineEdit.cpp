#include "LineEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <limits>

#include "TextLimitValidator.h"
#include "UpDown.h"
#include "platform/window/DialogWindow.h"

namespace platform {

LineEdit::LineEdit(bool numbersOnly, QWidget* parent)
    : QLineEdit(parent), validator_(new TextLimitValidator(this)), numbersOnly_(numbersOnly)
{
    // The toolkit would cut a longer paste to its default length silently; the validator refuses
    // what goes past the box's own limit instead, and the dialog points at the box.
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(validator_);
    validator_->SetOnRefused([this] {
        QMetaObject::invokeMethod(
            this, [this] { DialogWindow::NotifyCommand(this, kEnMaxText); }, Qt::QueuedConnection);
    });
    connect(this, &QLineEdit::textChanged, this, &LineEdit::OnTextChanged);
}

void LineEdit::SetLimit(int limit)
{
    validator_->SetLimit(limit);
    validator_->SetCurrentText(text());
}

void LineEdit::SetProgramText(const QString& text)
{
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
    if (arrowKeys_ && upDown_ && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        upDown_->Step(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    if (numbersOnly_) {
        const QString typed = event->text();
        for (const QChar c : typed) {
            if (c.isPrint() && (c < QLatin1Char('0') || c > QLatin1Char('9'))) {
                QApplication::beep();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void LineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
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
