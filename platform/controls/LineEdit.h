#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QPointer>

namespace platform {

class TextLimitValidator;
class UpDown;

// Single-line edit box: tells its dialog of every change (user's or program's, at once), of focus
// coming and going; keeps the text limit for typing only; may take digits only.
class LineEdit : public QLineEdit
{
    Q_OBJECT
public:
    LineEdit(bool numbersOnly, QWidget* parent);
    void SetLimit(int limit);
    // A text set by the program: not held to the limit, and the change notification is delivered
    // before this returns, as the dialogs expect.
    void SetProgramText(const QString& text);
    void ReplaceSelection(const QString& text);
    // The up-down whose value this box shows; with arrow keys on, Up and Down step it.
    void SetUpDown(UpDown* upDown, bool arrowKeys);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void OnTextChanged(const QString& text);
    // Pastes the bytes that were copied (PastedText), through the limit as typed text goes.
    void Paste(QClipboard::Mode mode);
    void TellRefused();

    TextLimitValidator* validator_;
    bool numbersOnly_;
    bool quiet_ = false;
    QPointer<UpDown> upDown_;
    bool arrowKeys_ = false;
};

} // namespace platform
