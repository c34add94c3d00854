#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "Window.h"

namespace platform {

// How a piece of background work ended.
enum class WorkEnd {
    Done,      // the job ran to its end and its result arrived whole
    Cancelled, // the user cancelled it; the job was stopped where it stood
    Failed,    // the job could not be started or ended without its result (killed, out of memory)
};

// Runs job in a child process of its own and waits for its result while the window thread goes
// on serving the windows: they stay painted, the cursor shows that work is going on, and the
// cancel button reads "Cancel" and then the seconds gone by. No input reaches the dialog
// meanwhile, so no command runs or waits in a queue: a click on the cancel button, Space or Enter
// on it, or Escape cancels; closing the window cancels and then closes it. A process rather than
// a thread because the library calls a job makes cannot be interrupted: stopping the process
// stops the computation at once, and its memory, with whatever secrets it held, goes with it.
//
// The job fills result (in the child); Done hands its bytes back in result. On any other end
// result may hold part of them, and the caller wipes it. The job must not touch the window system.
WorkEnd RunInBackground(Window cancelButton, std::span<uint8_t> result,
                        const std::function<void(std::span<uint8_t>)>& job);

} // namespace platform
