/*
 * Presents a plain text edit to the dialog code in "\r\n" text and byte offsets, converting on the
 * way in and out. Each text change drops the cached bytes and, unless quiet_ is set, sends
 * kEnChange. Keys and pastes must pass Fits before the base class sees them, while text set by the
 * program is not measured. Focus changes go out as commands too.
 */
#include "MultiLineEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

#include "DialogWindow.h"
#include "TextConversion.h"

namespace platform {

MultiLineEdit::MultiLineEdit(bool wantReturn, QWidget* parent)
    : QPlainTextEdit(parent), wantReturn_(wantReturn)
{
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Dropped before the notification, whose handler may read ProgramBytes, and dropped even
        // for quiet changes.
        bytesValid_ = false;
        if (!quiet_) {
            DialogWindow::NotifyCommand(this, kEnChange);
        }
    });
}

QString MultiLineEdit::ProgramText() const
{
    return LfToCrLf(toPlainText());
}

const QByteArray& MultiLineEdit::ProgramBytes() const
{
    if (!bytesValid_) {
        bytes_ = ProgramText().toUtf8();
        bytesValid_ = true;
    }
    return bytes_;
}

void MultiLineEdit::SetProgramText(const QString& text)
{
    quiet_ = true;
    setPlainText(CrLfToLf(text));
    quiet_ = false;
}

void MultiLineEdit::SetSelection(int start, int end)
{
    const QString text = ProgramText();
    QTextCursor cursor = textCursor();
    if (start < 0) {
        cursor.clearSelection();
    } else {
        cursor.setPosition(PositionOfByteOffset(text, start, true));
        // The first setPosition placed the anchor; KeepAnchor now moves only the cursor, which
        // selects the text between.
        cursor.setPosition(PositionOfByteOffset(text, end, true), QTextCursor::KeepAnchor);
    }
    setTextCursor(cursor);
}

// Without a selection the text goes in at the cursor. quiet_ stays false here, so kEnChange is
// sent, unlike in SetProgramText.
void MultiLineEdit::ReplaceSelection(const QString& text)
{
    textCursor().insertText(CrLfToLf(text));
}

bool MultiLineEdit::Fits(qsizetype inserted) const
{
    if (limit_ <= 0) {
        return true;
    }
    // A break counts as two characters, as the program counts it.
    const qsizetype length = ProgramText().size();
    // Qt separates the lines of a selection with U+2029, which must become "\n" before LfToCrLf
    // can count each break as two.
    const qsizetype selected =
        LfToCrLf(textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'))).size();
    const qsizetype after = length - selected + inserted;
    // A text already over the limit may still shrink: with limit 10 and length 12, replacing 3
    // characters by 2 gives 11, which is let through.
    return after <= limit_ || after <= length;
}

void MultiLineEdit::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const qsizetype inserted = isReturn ? 2 : event->text().size();
    // Backspace and other control keys carry no printable text, so they work even when the box is
    // full.
    const bool typesText = isReturn || (!event->text().isEmpty() && event->text().at(0).isPrint());
    if (typesText && !Fits(inserted)) {
        QApplication::beep();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MultiLineEdit::insertFromMimeData(const QMimeData* source)
{
    // Measured with "\r\n" breaks, as Fits measures the text: pasting "a\nb" counts as four.
    if (source->hasText() && !Fits(LfToCrLf(CrLfToLf(source->text())).size())) {
        QApplication::beep();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void MultiLineEdit::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    // A context menu borrows the focus and gives it back, which the dialog is not told about.
    if (event->reason() != Qt::PopupFocusReason) {
        DialogWindow::NotifyCommand(this, kEnSetFocus);
    }
}

void MultiLineEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason) {
        DialogWindow::NotifyCommand(this, kEnKillFocus);
    }
}

} // namespace platform
