/*
 * Answers a screen reader's questions about a MultiLineEdit and carries out its edits, with no
 * state of its own: text and caret are read from the box when asked. Carets and selections read
 * from the box pass through TextPosition(), and offsets handed in pass through Select() or
 * DocumentPosition(), so the two numberings do not mix. Deleting and inserting both end in
 * replaceText(), which selects the range and then has the box insert over it.
 */
#include "MultiLineEditAccessible.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "MultiLineEdit.h"
#include "platform/window/BusyGate.h"

namespace platform {

MultiLineEditAccessible::MultiLineEditAccessible(MultiLineEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText)
{
}

MultiLineEdit* MultiLineEditAccessible::Edit() const
{
    // The cast holds because the constructor takes nothing but a MultiLineEdit.
    return static_cast<MultiLineEdit*>(widget());
}

// The result is a bare void*, so the cast to the exact interface must happen here: each base class
// sits at its own address within the object.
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

// Offsets are positions in the box's text (AccessibleText), not in its document, whose blocks end
// where long lines are cut as well as at line breaks.
QString MultiLineEditAccessible::text(QAccessible::Text kind) const
{
    return kind == QAccessible::Value ? Edit()->AccessibleText() : QAccessibleWidget::text(kind);
}

// Offsets out of range are pulled to the nearest end: with 5 characters, Select(9, -1) puts the
// anchor at 5 and the caret at 0.
void MultiLineEditAccessible::Select(int anchor, int position)
{
    const int end = characterCount();
    Edit()->SetTextSelection(std::clamp(anchor, 0, end), std::clamp(position, 0, end));
}

void MultiLineEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    const QTextCursor cursor = Edit()->textCursor();
    const bool any = selectionIndex == 0 && cursor.hasSelection();
    *startOffset = any ? Edit()->TextPosition(cursor.selectionStart()) : 0;
    *endOffset = any ? Edit()->TextPosition(cursor.selectionEnd()) : 0;
}

int MultiLineEditAccessible::selectionCount() const
{
    return Edit()->textCursor().hasSelection() ? 1 : 0;
}

// The box has a single selection, so this replaces the one it had.
void MultiLineEditAccessible::addSelection(int startOffset, int endOffset)
{
    Select(startOffset, endOffset);
}

void MultiLineEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0) {
        QTextCursor cursor = Edit()->textCursor();
        // The caret stays where it is; the anchor moves to it.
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
    // Both sides of a cut give the same offset: with a line cut after 80 characters, document
    // positions 80 and 81 both read as 80.
    return Edit()->TextPosition(Edit()->textCursor().position());
}

void MultiLineEditAccessible::setCursorPosition(int position)
{
    Select(position, position);
}

QString MultiLineEditAccessible::text(int startOffset, int endOffset) const
{
    const QString all = Edit()->AccessibleText();
    const qsizetype start = std::clamp<qsizetype>(startOffset, 0, all.size());
    // A negative end means the end of the text, and an end before the start gives an empty string:
    // of 10 characters, (4, -1) gives the last 6 and (4, 2) none.
    const qsizetype end = endOffset < 0 ? all.size() : std::clamp<qsizetype>(endOffset, start, all.size());
    return all.mid(start, end - start);
}

int MultiLineEditAccessible::characterCount() const
{
    return static_cast<int>(Edit()->AccessibleText().size());
}

QRect MultiLineEditAccessible::characterRect(int offset) const
{
    if (offset < 0 || offset >= characterCount()) {
        return QRect();
    }
    QTextCursor cursor(Edit()->document());
    cursor.setPosition(Edit()->DocumentPosition(offset));
    const QRect before = Edit()->cursorRect(cursor);
    // Before a break or a cut this position can be on another row, where its left edge says
    // nothing about the width. Half the row height is used then: left 40 and height 16 give a
    // right edge of 48.
    cursor.setPosition(Edit()->DocumentPosition(offset + 1));
    const QRect after = Edit()->cursorRect(cursor);
    // The last character of a line ends where the line's text does.
    const int right = after.top() == before.top() ? after.left() : before.left() + before.height() / 2;
    const QRect rect(before.left(), before.top(), std::max(right - before.left(), 1), before.height());
    return QRect(Edit()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int MultiLineEditAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = Edit()->viewport()->mapFromGlobal(point);
    return Edit()->viewport()->rect().contains(local)
               ? Edit()->TextPosition(Edit()->cursorForPosition(local).position())
               : -1;
}

void MultiLineEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The caret goes to the start of the range, since that is the end ensureCursorVisible()
    // scrolls to.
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
    // Equal offsets leave nothing selected, so no text is replaced.
    replaceText(offset, offset, text);
}

void MultiLineEditAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    // While work runs the boxes take no edit from a screen reader either.
    if (BusyGate::Held()) {
        return;
    }
    // The selection must be set first, as InsertText() replaces whatever is selected.
    Select(startOffset, endOffset);
    Edit()->InsertText(text);
}

} // namespace platform
