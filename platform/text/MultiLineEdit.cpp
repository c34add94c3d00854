#include "MultiLineEdit.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <algorithm>
#include <cassert>
#include <utility>

#include "platform/TextConversion.h"
#include "platform/window/DialogWindow.h"

namespace platform {
namespace {

// Lines are cut a little short of the box's edge, so that kerning or a glyph reaching past its
// advance cannot make the box wrap a cut line once more.
constexpr qreal kEdgeRoom = 2;
// However narrow the box, a cut line holds a few characters.
constexpr qreal kLeastRoomInCharacters = 8;
// How long typing pauses before the lines of a long run are all cut anew.
constexpr int kTidyDelayMs = 400;

// A "\r\n" line break is held in the box's text as this one character, so that each line break is
// one character of the text, as it is one block break of the document, and still gives back the
// bytes it came as. A noncharacter, which Unicode leaves to a program's own use (a surrogate would
// clash with the characters of plane 16); one in a given text becomes U+FFFD.
constexpr char16_t kCrLf = 0xFDEF;

// Every character the document takes as a line break: "\n", a lone "\r", the paragraph separator
// and the frame marks, and kCrLf.
bool IsLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == kCrLf || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1;
}

bool IsOtherLineBreak(QChar c)
{
    return c != QLatin1Char('\n') && IsLineBreak(c);
}

// The text as the box holds it: every line break kept as given, "\r\n" as kCrLf.
QString AsHeldText(const QString& text)
{
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QChar(kCrLf))) {
        return text;
    }
    QString result = text;
    result.replace(QChar(kCrLf), QChar(QChar::ReplacementCharacter));
    result.replace(QStringLiteral("\r\n"), QString(QChar(kCrLf)));
    return result;
}

// The held text as the document shows it: every line break as "\n".
QString AsShownText(const QString& held)
{
    if (std::none_of(held.begin(), held.end(), IsOtherLineBreak)) {
        return held;
    }
    QString result = held;
    std::replace_if(result.begin(), result.end(), IsOtherLineBreak, QLatin1Char('\n'));
    return result;
}

// The held text as the program reads it: the line breaks as they were given.
QString AsProgramText(const QString& held)
{
    if (!held.contains(QChar(kCrLf))) {
        return held; // a long run of hex or Base64 digits: nothing to copy
    }
    QString result = held;
    result.replace(QChar(kCrLf), QStringLiteral("\r\n"));
    return result;
}

// Whether the held character `held` shows as the document's `shown`.
bool ShowsAs(QChar held, QChar shown)
{
    return held == shown || (shown == QLatin1Char('\n') && IsLineBreak(held));
}

} // namespace

MultiLineEdit::MultiLineEdit(bool wantReturn, QWidget* parent)
    : QPlainTextEdit(parent), lines_(*document()), wantReturn_(wantReturn)
{
    setTabChangesFocus(true);
    // Undo works on the text (EditHistory): the document's own would take back cuts as steps.
    document()->setUndoRedoEnabled(false);
    connect(document(), &QTextDocument::contentsChange, this, &MultiLineEdit::OnContentsChange);
    connect(this, &QPlainTextEdit::textChanged, this, &MultiLineEdit::OnTextChanged);
    UpdateRoom();
    tidy_.setSingleShot(true);
    tidy_.setInterval(kTidyDelayMs);
    connect(&tidy_, &QTimer::timeout, this, &MultiLineEdit::CutAll);
}

QString MultiLineEdit::Text() const
{
    return AsShownText(text_);
}

QString MultiLineEdit::AccessibleText() const
{
    if (!text_.contains(QChar(kCrLf))) {
        return text_;
    }
    QString result = text_;
    result.replace(QChar(kCrLf), QLatin1Char('\n'));
    return result;
}

QString MultiLineEdit::ProgramText() const
{
    return AsProgramText(text_);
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
    const QString held = AsHeldText(text);
    QList<bool> continues;
    const QString cut = lines_.WithCuts(AsShownText(held), continues);
    settingText_ = true;
    setPlainText(cut);
    lines_.Mark(continues);
    settingText_ = false;
    text_ = held;
    ++textRevision_;
    bytesValid_ = false;
    // The bytes of the text replaced go now, not at the next read: it may have been a secret.
    bytes_.clear();
    history_.Clear();
    pendingCut_ = QTextCursor();
    tidy_.stop();
}

void MultiLineEdit::SetSelection(int start, int end)
{
    if (start < 0) {
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        setTextCursor(cursor);
        return;
    }
    const QString text = ProgramText();
    SetCursor(PositionOfByteOffset(text, start, true), PositionOfByteOffset(text, end, true));
}

void MultiLineEdit::ReplaceSelection(const QString& text)
{
    ReplaceSelected(AsHeldText(text));
}

void MultiLineEdit::Undo()
{
    if (history_.CanUndo()) {
        Apply(history_.Undo());
    }
}

void MultiLineEdit::Redo()
{
    if (history_.CanRedo()) {
        Apply(history_.Redo());
    }
}

void MultiLineEdit::OnContentsChange(int from, int /*removed*/, int added)
{
    if (settingText_ || cutting_) {
        return;
    }
    // The document counts its closing paragraph mark in some changes; the text has none.
    const int to = std::min(from + added, document()->characterCount() - 1);
    lines_.Repair(from, to);
    // The document range [from, to) replaced what the text held there: its length follows from
    // the text's length before and after.
    const int at = lines_.TextPosition(from);
    const QString shown = lines_.Text(from, to);
    const qsizetype removedLength = text_.size() - lines_.TextLength() + shown.size();
    assert(at >= 0 && removedLength >= 0 && at + removedLength <= text_.size());
    const QStringView removed = QStringView(text_).sliced(at, removedLength);
    if (removedLength > 0 || !shown.isEmpty()) {
        ++textRevision_; // the text was edited, if only to the same (a cut taken out is no edit)
    }
    const QString inserted = HeldInsertion(at, removed, shown);
    if (removed != inserted) {
        if (!replaying_) {
            history_.Record(at, removed, inserted, typing_);
        }
        text_.replace(at, removedLength, inserted);
        bytesValid_ = false;
        changed_ = true;
    }
    if (pendingCut_.isNull()) {
        pendingCut_ = QTextCursor(document());
        pendingCut_.setPosition(from);
        pendingCut_.setPosition(to, QTextCursor::KeepAnchor);
    } else {
        const int start = std::min(from, pendingCut_.selectionStart());
        const int end = std::max(to, pendingCut_.selectionEnd());
        pendingCut_.setPosition(start);
        pendingCut_.setPosition(end, QTextCursor::KeepAnchor);
    }
    // Edits outside a key or input method event (the context menu, a drop, a screen reader) are
    // cut once the event loop is back.
    if (!cutPosted_) {
        cutPosted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                cutPosted_ = false;
                CutPending();
            },
            Qt::QueuedConnection);
    }
}

QString MultiLineEdit::HeldInsertion(int at, QStringView removed, const QString& shown)
{
    const std::optional<Insertion> insertion = std::exchange(insertion_, std::nullopt);
    // The document may tell a coarse change (whole lines rewritten); the held text around the
    // replacement is what it was.
    if (insertion && insertion->at >= at && insertion->at + insertion->length <= at + removed.size()) {
        const qsizetype before = insertion->at - at;
        QString held = removed.first(before).toString();
        held.append(insertion->text).append(removed.sliced(before + insertion->length));
        if (AsShownText(held) == shown) {
            return held;
        }
    }
    // The box's own edit (typing, Enter, cutting): what still shows as it was keeps its line breaks,
    // a new line break is "\n".
    const qsizetype limit = std::min(removed.size(), shown.size());
    qsizetype prefix = 0;
    while (prefix < limit && ShowsAs(removed[prefix], shown[prefix])) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < limit - prefix &&
           ShowsAs(removed[removed.size() - 1 - suffix], shown[shown.size() - 1 - suffix])) {
        ++suffix;
    }
    QString held = removed.first(prefix).toString();
    held.append(QStringView(shown).sliced(prefix, shown.size() - prefix - suffix))
        .append(removed.last(suffix));
    return held;
}

void MultiLineEdit::OnTextChanged()
{
    if (changed_) {
        changed_ = false;
        DialogWindow::NotifyCommand(this, kEnChange);
    }
}

void MultiLineEdit::SetCursor(int anchor, int position)
{
    QTextCursor cursor = textCursor();
    const int anchorAt = lines_.Position(anchor);
    const int positionAt = lines_.Position(position);
    if (cursor.anchor() != anchorAt || cursor.position() != positionAt) {
        cursor.setPosition(anchorAt);
        cursor.setPosition(positionAt, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }
}

QString MultiLineEdit::SelectedText() const
{
    const QTextCursor cursor = textCursor();
    const int start = lines_.TextPosition(cursor.selectionStart());
    const int end = lines_.TextPosition(cursor.selectionEnd());
    return text_.mid(start, end - start);
}

void MultiLineEdit::ReplaceSelected(const QString& held)
{
    const QTextCursor cursor = textCursor();
    const int start = lines_.TextPosition(cursor.selectionStart());
    const int end = lines_.TextPosition(cursor.selectionEnd());
    insertion_ = Insertion{start, end - start, held};
    TidyLater(lines_.Replace(cursor.selectionStart(), cursor.selectionEnd(), AsShownText(held)));
    insertion_.reset();
    pendingCut_ = QTextCursor();
    const int after = start + static_cast<int>(held.size());
    SetCursor(after, after);
}

void MultiLineEdit::Apply(const EditHistory::Replacement& replacement)
{
    const int at = static_cast<int>(replacement.at);
    replaying_ = true;
    insertion_ = Insertion{at, replacement.length, replacement.text};
    TidyLater(lines_.Replace(lines_.Position(at), lines_.Position(at + static_cast<int>(replacement.length)),
                             AsShownText(replacement.text)));
    insertion_.reset();
    replaying_ = false;
    pendingCut_ = QTextCursor();
    const int after = at + static_cast<int>(replacement.text.size());
    SetCursor(after, after);
    ensureCursorVisible();
}

void MultiLineEdit::CutPending()
{
    if (pendingCut_.isNull()) {
        return;
    }
    const int from = pendingCut_.selectionStart();
    const int to = pendingCut_.selectionEnd();
    pendingCut_ = QTextCursor();
    cutting_ = true;
    TidyLater(lines_.Recut(from, to));
    cutting_ = false;
}

void MultiLineEdit::TidyLater(bool settled)
{
    if (!settled || tidy_.isActive()) {
        tidy_.start(); // again from now, while typing goes on
    }
}

void MultiLineEdit::CutAll()
{
    tidy_.stop();
    pendingCut_ = QTextCursor();
    cutting_ = true;
    lines_.RecutAll();
    cutting_ = false;
}

void MultiLineEdit::UpdateRoom()
{
    const QFont font = document()->defaultFont();
    const qreal least = kLeastRoomInCharacters * QFontMetricsF(font).averageCharWidth();
    const qreal width = std::max(viewport()->width() - 2 * document()->documentMargin() - kEdgeRoom, least);
    if (!lines_.SetRoom(font, width, document()->defaultTextOption().tabStopDistance()) || text_.isEmpty() ||
        cutAllPosted_) {
        return;
    }
    // A resize can come from inside the box's own layout; the cuts are made after it.
    cutAllPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            cutAllPosted_ = false;
            CutAll();
        },
        Qt::QueuedConnection);
}

bool MultiLineEdit::Fits(qsizetype inserted) const
{
    if (limit_ <= 0) {
        return true;
    }
    const qsizetype length = ProgramBytes().size();
    const qsizetype after = length - Utf8Length(SelectedText()) + inserted;
    return after <= limit_ || after <= length;
}

void MultiLineEdit::PassKey(QKeyEvent* event)
{
    const int revision = document()->revision();
    const int textRevision = textRevision_;
    const int position = textCursor().position();
    QPlainTextEdit::keyPressEvent(event);
    const bool edited = document()->revision() != revision;
    const int moved = textCursor().position();
    const bool tookOutCut = edited && textRevision_ == textRevision;
    const bool steppedOverCut =
        !edited && moved != position && lines_.TextPosition(moved) == lines_.TextPosition(position);
    if (tookOutCut || steppedOverCut) {
        QPlainTextEdit::keyPressEvent(event);
    }
}

void MultiLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        if (event->matches(QKeySequence::Undo)) {
            Undo();
        } else {
            Redo();
        }
        event->accept();
        return;
    }
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const qsizetype inserted = isReturn ? 1 : Utf8Length(event->text());
    const bool typesText = isReturn || (!event->text().isEmpty() && event->text().at(0).isPrint());
    if (typesText && !Fits(inserted)) {
        Refuse();
        return;
    }
    typing_ = !isReturn && (typesText || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete);
    if (event->matches(QKeySequence::InsertLineSeparator)) {
        // Shift+Enter would put a line separator inside the line; the box's line breaks are all one.
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), static_cast<quint16>(event->count()));
        PassKey(&plain);
        event->setAccepted(plain.isAccepted());
    } else {
        PassKey(event);
    }
    typing_ = false;
    CutPending();
}

void MultiLineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    QPlainTextEdit::inputMethodEvent(event);
    CutPending();
}

void MultiLineEdit::InsertText(const QString& text)
{
    const QString held = AsHeldText(text);
    if (!Fits(Utf8Length(held))) {
        Refuse();
        return;
    }
    ReplaceSelected(held);
    ensureCursorVisible();
}

void MultiLineEdit::Refuse()
{
    QApplication::beep();
    // Told once the event is done, so the dialog's answer does not run inside the box's own edit.
    QMetaObject::invokeMethod(
        this, [this] { DialogWindow::NotifyCommand(this, kEnMaxText); }, Qt::QueuedConnection);
}

bool MultiLineEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return HasPastedText(*source);
}

void MultiLineEdit::insertFromMimeData(const QMimeData* source)
{
    if (!HasPastedText(*source)) {
        return;
    }
    const std::optional<QString> text = PastedText(*source);
    if (text) {
        InsertText(*text);
    } else {
        Refuse();
    }
}

QMimeData* MultiLineEdit::createMimeDataFromSelection() const
{
    auto* mime = new QMimeData;
    mime->setText(AsProgramText(SelectedText()));
    return mime;
}

void MultiLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu(event->pos());
    for (QAction* action : menu->actions()) {
        const bool undo = action->objectName() == QLatin1String("edit-undo");
        if (undo || action->objectName() == QLatin1String("edit-redo")) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            action->setEnabled(undo ? history_.CanUndo() : history_.CanRedo());
            connect(action, &QAction::triggered, this, undo ? &MultiLineEdit::Undo : &MultiLineEdit::Redo);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void MultiLineEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    // A word runs on across a cut: a hex number over many lines is one word.
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        return;
    }
    const auto inWord = [](QChar c) { return c.isLetterOrNumber(); };
    int start = cursor.selectionStart();
    for (QTextBlock block = document()->findBlock(start); start == block.position();) {
        const QTextBlock before = block.previous();
        const QString text = before.text();
        if (!SoftWrapDocument::CutAfter(before) || text.isEmpty() || !inWord(text.back()) ||
            !inWord(document()->characterAt(start))) {
            break;
        }
        const auto wordStart = std::find_if_not(text.rbegin(), text.rend(), inWord).base();
        start = before.position() + static_cast<int>(wordStart - text.begin());
        block = before;
    }
    int end = cursor.selectionEnd();
    for (QTextBlock block = document()->findBlock(end); end == block.position() + block.length() - 1;) {
        const QTextBlock after = block.next();
        const QString text = after.text();
        if (!SoftWrapDocument::CutAfter(block) || text.isEmpty() || !inWord(text.front()) ||
            !inWord(document()->characterAt(end - 1))) {
            break;
        }
        end = after.position() +
              static_cast<int>(std::find_if_not(text.begin(), text.end(), inWord) - text.begin());
        block = after;
    }
    if (start != cursor.selectionStart() || end != cursor.selectionEnd()) {
        const bool forward = cursor.position() == cursor.selectionEnd();
        cursor.setPosition(forward ? start : end);
        cursor.setPosition(forward ? end : start, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }
}

void MultiLineEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    UpdateRoom();
}

void MultiLineEdit::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateRoom();
    }
}

void MultiLineEdit::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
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
