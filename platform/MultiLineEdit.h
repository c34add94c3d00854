#pragma once

#include <QPlainTextEdit>

namespace platform {

// Multi-line edit box. The program gives and takes its line breaks as "\r\n"; a text the program
// sets brings no change notification (the dialogs count on that), the user's changes do.
class MultiLineEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    MultiLineEdit(bool wantReturn, QWidget* parent);
    bool WantsReturn() const { return wantReturn_; }
    void SetLimit(int limit) { limit_ = limit; }
    QString ProgramText() const; // with "\r\n" breaks
    // ProgramText() as UTF-8, kept until the text changes: the counters read the length after every
    // change and the commands then read the text, so a large text is converted once, not each time.
    const QByteArray& ProgramBytes() const;
    void SetProgramText(const QString& text);
    void SetSelection(int start, int end); // byte offsets of ProgramText(); -1 end selects to the end
    void ReplaceSelection(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Whether inserting this many characters over the selection stays within the limit.
    bool Fits(qsizetype inserted) const;

    bool wantReturn_;
    int limit_ = 0;
    bool quiet_ = false;
    mutable QByteArray bytes_;
    mutable bool bytesValid_ = false;
};

} // namespace platform
