#pragma once

#include <cstdint>
#include <span>

#include "Window.h"

namespace platform {

// How a piece of background work ended.
enum class WorkEnd {
    Done,       // the program ran and its whole result arrived
    Cancelled,  // the user cancelled it; the program was stopped where it stood
    NotStarted, // the program could not be started
    Died,       // the program ended without its whole result (killed, out of memory, a fault)
};

// Runs a program of our own (argv[0] its path) with input on its standard input and its standard
// output read into result, while the window thread goes on serving the windows: they stay
// painted, the cursor shows that work is going on, and the cancel button reads "Cancel" and then
// the seconds gone by, its accessible name with it. Nothing reaches the dialog meanwhile but what
// stops the work: a click on the cancel button (the mouse after the double-click time of the click
// that started the work, Space or Enter on it, a screen reader's Press), Escape, and the close
// command (the close button, Alt+F4, the system menu's Close), which cancels and then closes. No
// other command runs or waits in a queue.
//
// A process, not a thread, because the library calls of a derivation cannot be interrupted:
// ending the process stops the computation at once, and its memory, with whatever secrets it
// held, goes with it. It is started with posix_spawn (a fork of this threaded process could
// inherit a lock another thread holds), gets its secrets through the pipe alone, and is killed
// and reaped on every way out. On any end but Done result may hold part of the answer, and the
// caller wipes it.
WorkEnd RunProgram(Window cancelButton, const char* const* argv, std::span<const uint8_t> input,
                   std::span<uint8_t> result);

} // namespace platform
