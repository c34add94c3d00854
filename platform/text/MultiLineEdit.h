#pragma once

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <optional>

#include "EditHistory.h"
#include "SoftWrapDocument.h"

namespace platform {

// Multi-line edit box. It gives back exactly the text it was given, each line break as it came
// ("\n", "\r\n", a lone "\r", the paragraph separator); Enter typed gives "\n". A text the program
// sets brings no change notification (the dialogs count on that), the user's changes do.
//
// Long lines are held as one document block per box line (SoftWrapDocument), so a full box shows
// and takes keys as fast as a short one. Everything that reads the box (the program, copy, undo)
// sees the text without those cuts; keys that would only step over a cut step on past it.
class MultiLineEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    MultiLineEdit(bool wantReturn, QWidget* parent);
    bool WantsReturn() const { return wantReturn_; }
    void SetLimit(int limit) { limit_ = limit; }
    // The text as the box shows it: "\n" between lines, no break where a long line is cut.
    QString Text() const;
    QString ProgramText() const; // with the line breaks as they were given
    // What a screen reader reads: each line break as given ("\n", a lone "\r", U+2029), a CRLF as
    // "\n" (one break, one character), U+2028 inside its line, and nothing where a long line is cut.
    // Offsets into it are text positions, which these map to and from the document's.
    QString AccessibleText() const;
    int TextPosition(int documentPosition) const { return lines_.TextPosition(documentPosition); }
    int DocumentPosition(int textPosition) const { return lines_.Position(textPosition); }
    // The selection, or the cursor when start equals end, in text positions.
    void SetTextSelection(int anchor, int position) { SetCursor(anchor, position); }
    // ProgramText() as UTF-8, kept until the text changes: the counters read the length after every
    // change and the commands then read the text, so a large text is converted once, not each time.
    const QByteArray& ProgramBytes() const;
    void SetProgramText(const QString& text);
    void SetSelection(int start, int end); // byte offsets of ProgramText(); -1 end selects to the end
    void ReplaceSelection(const QString& text);
    // The user's text put in over the selection (paste, drop, a screen reader), held to the limit.
    void InsertText(const QString& text);
    void Undo();
    void Redo();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void OnContentsChange(int from, int removed, int added);
    void OnTextChanged();
    // Passes a key to the box; once more when it only stepped over or took out a cut.
    void PassKey(QKeyEvent* event);
    // The user's edit: the selection replaced with `held` (text in the box's own form), cut into
    // lines at once.
    void ReplaceSelected(const QString& held);
    // What the box's text takes at `at`, in place of `removed`, for a document change that shows as
    // `shown`.
    QString HeldInsertion(int at, QStringView removed, const QString& shown);
    void Apply(const EditHistory::Replacement& replacement);
    // Lines edited by the box itself (typing, deleting) are cut when the event is done.
    void CutPending();
    // After an edit that left a shorter line further on, all lines are cut anew once typing pauses.
    void TidyLater(bool settled);
    void CutAll();
    void UpdateRoom();
    void SetCursor(int anchor, int position); // text positions
    QString SelectedText() const;
    // Whether inserting this many bytes over the selection stays within the limit.
    bool Fits(qsizetype inserted) const;
    // A text that does not fit is refused whole, and the dialog told (it points at the box).
    void Refuse();

    // A replacement the box makes itself (paste, undo), told by the document as it shows.
    struct Insertion {
        qsizetype at = 0;
        qsizetype length = 0;
        QString text;
    };

    SoftWrapDocument lines_;
    EditHistory history_;
    QString text_; // line breaks as given, "\r\n" as one character
    std::optional<Insertion> insertion_;
    bool wantReturn_;
    int limit_ = 0;
    bool settingText_ = false; // the program sets the whole text
    bool cutting_ = false;     // only cuts change
    bool replaying_ = false;   // undo or redo
    bool typing_ = false;      // a typed or erased character
    bool changed_ = false;     // the text changed and the change is still to be told
    int textRevision_ = 0;     // counts the edits that touched the text, not only cuts
    QTextCursor pendingCut_;
    bool cutPosted_ = false;
    bool cutAllPosted_ = false;
    QTimer tidy_;
    mutable QByteArray bytes_;
    mutable bool bytesValid_ = false;
};

} // namespace platform
