#include "MultiLineEditAccessible.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "MultiLineEdit.h"

namespace platform {

MultiLineEditAccessible::MultiLineEditAccessible(MultiLineEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText)
{
}

MultiLineEdit* MultiLineEditAccessible::Edit() const
{
    return static_cast<MultiLineEdit*>(widget());
}

void* MultiLineEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    if (type == QAccessible::EditableTextInterface) {
        return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State MultiLineEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString MultiLineEditAccessible::text(QAccessible::Text kind) const
{
    return kind == QAccessible::Value ? Edit()->Text() : QAccessibleWidget::text(kind);
}

void MultiLineEditAccessible::Select(int anchor, int position)
{
    const int end = characterCount();
    QTextCursor cursor = Edit()->textCursor();
    cursor.setPosition(std::clamp(anchor, 0, end));
    cursor.setPosition(std::clamp(position, 0, end), QTextCursor::KeepAnchor);
    Edit()->setTextCursor(cursor);
}

void MultiLineEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    const QTextCursor cursor = Edit()->textCursor();
    const bool any = selectionIndex == 0 && cursor.hasSelection();
    *startOffset = any ? cursor.selectionStart() : 0;
    *endOffset = any ? cursor.selectionEnd() : 0;
}

int MultiLineEditAccessible::selectionCount() const
{
    return Edit()->textCursor().hasSelection() ? 1 : 0;
}

void MultiLineEditAccessible::addSelection(int startOffset, int endOffset)
{
    Select(startOffset, endOffset);
}

void MultiLineEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0) {
        QTextCursor cursor = Edit()->textCursor();
        cursor.clearSelection();
        Edit()->setTextCursor(cursor);
    }
}

void MultiLineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0) {
        Select(startOffset, endOffset);
    }
}

int MultiLineEditAccessible::cursorPosition() const
{
    return Edit()->textCursor().position();
}

void MultiLineEditAccessible::setCursorPosition(int position)
{
    Select(position, position);
}

QString MultiLineEditAccessible::text(int startOffset, int endOffset) const
{
    QTextCursor cursor(Edit()->document());
    cursor.setPosition(std::clamp(startOffset, 0, characterCount()));
    cursor.setPosition(std::clamp(endOffset, 0, characterCount()), QTextCursor::KeepAnchor);
    return cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

int MultiLineEditAccessible::characterCount() const
{
    return Edit()->document()->characterCount() - 1;
}

QRect MultiLineEditAccessible::characterRect(int offset) const
{
    if (offset < 0 || offset >= characterCount()) {
        return QRect();
    }
    QTextCursor cursor(Edit()->document());
    cursor.setPosition(offset);
    const QRect before = Edit()->cursorRect(cursor);
    cursor.setPosition(offset + 1);
    const QRect after = Edit()->cursorRect(cursor);
    // The last character of a line ends where the line's text does.
    const int right = after.top() == before.top() ? after.left() : before.left() + before.height() / 2;
    const QRect rect(before.left(), before.top(), std::max(right - before.left(), 1), before.height());
    return QRect(Edit()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int MultiLineEditAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = Edit()->viewport()->mapFromGlobal(point);
    return Edit()->viewport()->rect().contains(local) ? Edit()->cursorForPosition(local).position() : -1;
}

void MultiLineEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    Select(endIndex, startIndex);
    Edit()->ensureCursorVisible();
}

QString MultiLineEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // Plain text: one run without attributes.
    (void)offset;
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

void MultiLineEditAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void MultiLineEditAccessible::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

void MultiLineEditAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    Select(startOffset, endOffset);
    Edit()->InsertText(text);
}

} // namespace platform
