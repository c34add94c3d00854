#pragma once

#include <functional>

class QWidget;

namespace platform {

// Held while long work runs (RunProgram): the only action that still reaches the dialog is the
// one that stops the work. A click on the cancel button, from any source (the mouse, a key, a
// screen reader's Press, a queued call), cancels; the close command cancels and then closes;
// every other command and system command is dropped, not kept for later.
class BusyGate
{
public:
    // How the work is to stop: cancelled alone, or cancelled and the dialog closed.
    using Stop = std::function<void(bool close)>;

    static void Hold(QWidget* cancelButton, Stop stop);
    static void Release();
    static bool Held();

    // Whether the gate took a control's command (the caller then drops it).
    static bool TakeCommand(const QWidget* control, bool click);
    // Whether the gate took a system command.
    static bool TakeSystemCommand(bool close);
    // A screen reader's action on a control: whether it may go on (false: the gate took it).
    static bool LetsAction(const QWidget* control);
};

} // namespace platform
