#pragma once

#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "DialogKeyboard.h"
#include "SystemMenu.h"
#include "platform/WindowTypes.h"

namespace platform {

// A dialog built from a template: delivers messages to its procedure, ends with a result, and
// turns the close button and the system menu into system commands.
class DialogWindow : public QWidget
{
    Q_OBJECT
public:
    DialogWindow(QWidget* owner, DialogProcedure procedure);
    void SetHandle(Window handle) { handle_ = handle; }
    Window Handle() const { return handle_; }
    void AddControl(Window control) { controls_.push_back(control); }
    const std::vector<Window>& Controls() const { return controls_; }
    Window ControlById(int id) const;
    DialogKeyboard& Keyboard() { return keyboard_; }
    // Template indices [first, last) of the group holding the control at index.
    std::pair<int, int> GroupOf(int index) const;

    Result Send(uint32_t message, WParam wParam, LParam lParam);
    // A control's notification to its dialog (kWmCommand with the control's id and handle).
    static void NotifyCommand(QWidget* control, uint32_t code);
    // The user clicked a radio button: it alone of its group stays checked.
    void CheckRadioAlone(QWidget* radio);
    // Delivers kWmSysCommand, then the default processing: closing sends kIdCancel unless the
    // procedure already ended the dialog.
    void SystemCommand(WParam command, LParam position);
    void AppendSystemMenu(int commandId, const QString& text) { systemMenu_.Append(commandId, text); }
    void OpenSystemMenu(QPoint globalPosition);

    void End(Result result);
    bool Ended() const { return ended_; }
    Result EndResult() const { return result_; }
    void SetLoop(QEventLoop* loop) { loop_ = loop; }
    // Sends kWmDestroy; nothing is delivered after it.
    void SendDestroy();

    LParam UserData() const { return userData_; }
    void SetUserData(LParam value) { userData_ = value; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    DialogProcedure procedure_;
    Window handle_ = nullptr;
    std::vector<Window> controls_;
    DialogKeyboard keyboard_;
    SystemMenu systemMenu_;
    LParam userData_ = 0;
    bool ended_ = false;
    bool destroyed_ = false;
    Result result_ = 0;
    QPointer<QEventLoop> loop_;
};

} // namespace platform
