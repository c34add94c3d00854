#pragma once

#include <QEvent>

#include "platform/WindowTypes.h"

class QWidget;

namespace platform {

// The keyboard and mouse hook chains. Application sees every event once, before any widget, and
// asks Filter; the most recently set hook runs first and passes on with CallNext.
class HookTable
{
public:
    static Hook Add(HookKind kind, HookProcedure procedure);
    static bool Remove(Hook hook);
    static Result CallNext(Hook hook, int code, WParam wParam, LParam lParam);
    // True when a keyboard hook swallowed the event on its way to the receiver.
    static bool Filter(QWidget* receiver, QEvent* event);

private:
    static Result CallFirst(HookKind kind, int code, WParam wParam, LParam lParam);
    static bool FilterKey(QEvent* event);
    static void FilterMouse(QWidget* receiver, QEvent* event);
};

} // namespace platform
