/*
 * Keeps one process-wide gate: Hold arms it with a cancel button and a stop callback, the Take
 * methods swallow commands while it is held, and Release resets it.
 */
#include "BusyGate.h"

#include <QPointer>
#include <QWidget>
#include <utility>

namespace platform {
namespace {

struct GateState {
    bool held = false;
    QPointer<QWidget> cancel;
    BusyGate::Stop stop;
};

GateState& State()
{
    static GateState state;
    return state;
}

} // namespace

void BusyGate::Hold(QWidget* cancelButton, Stop stop)
{
    State() = {true, cancelButton, std::move(stop)};
}

void BusyGate::Release()
{
    State() = {};
}

bool BusyGate::Held()
{
    return State().held;
}

bool BusyGate::TakeCommand(const QWidget* control, bool click)
{
    GateState& state = State();
    if (!state.held)
        return false;
    // The null test matters: the guarded pointer turns null once the button is destroyed, and a
    // null control would then match it.
    if (click && control != nullptr && control == state.cancel && state.stop)
        state.stop(false);
    return true;
}

bool BusyGate::TakeSystemCommand(bool close)
{
    GateState& state = State();
    if (!state.held)
        return false;
    if (close && state.stop)
        state.stop(true);
    return true;
}

bool BusyGate::LetsAction(const QWidget* control)
{
    return !TakeCommand(control, true);
}

} // namespace platform
