#pragma once

#include "platform/WindowTypes.h"

namespace platform {

// Repeating timers per window and id; each calls its procedure on the GUI thread. A window's
// timers go with it.
class TimerTable
{
public:
    static uintptr_t Set(Window window, uintptr_t id, uint32_t milliseconds, TimerProcedure procedure);
    static bool Kill(Window window, uintptr_t id);
};

} // namespace platform
