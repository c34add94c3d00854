#pragma once

class QKeyEvent;
class QWidget;

namespace platform {

class DialogWindow;

// The keys a dialog manager handles: Tab and Shift+Tab through the tab stops in template order,
// arrows within a group (checking radio buttons), Enter and Escape as commands 1 and 2 (or a
// click on the focused push button), Alt+Space for the system menu, Alt+F4 for closing.
class DialogKeyboard
{
public:
    explicit DialogKeyboard(DialogWindow& dialog) : dialog_(dialog) {}
    // True when the key was the dialog's (and is used up).
    bool HandleKey(QWidget* target, QKeyEvent* event);
    // The first control that takes the focus by Tab, or null.
    QWidget* FirstTabStop() const;
    void MoveTab(QWidget* from, bool backwards);

private:
    bool IsTabStop(int index) const;
    bool MoveInGroup(QWidget* from, bool backwards);
    int IndexOf(QWidget* widget) const; // -1 when not a control of the dialog
    void Enter(QWidget* target);

    DialogWindow& dialog_;
};

} // namespace platform
