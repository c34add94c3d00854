#pragma once

#include <signal.h>

// Keeps an interrupted run from leaving a temporary file behind: a path given to RemoveOnSignal is
// removed when SIGINT, SIGTERM or SIGHUP ends the program, which then ends by that signal as it
// would have. A signal the program was started ignoring stays ignored. One path at a time.
void RemoveOnSignal(const char* path);
// The path is gone or has become the result: a signal removes nothing any more.
void KeepOnSignal();

// Holds SIGINT, SIGTERM and SIGHUP back for its lifetime, so that a file's name and what the
// handlers know of it change together; a signal that came meanwhile acts when it ends.
class SignalHold
{
public:
    SignalHold();
    ~SignalHold();

    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

private:
    sigset_t saved;
};
