#pragma once

#include <signal.h>

// Keeps a run that a signal ends from leaving a temporary file behind: a path given to
// RemoveOnSignal is removed when any signal whose default is to end the program ends it (SIGINT,
// SIGTERM, SIGHUP, SIGPIPE, SIGABRT from an abort, SIGSEGV, ...), which then ends by that signal as
// it would have. A signal the program was started ignoring stays ignored, and a handler another part
// of the process set stays. SIGKILL cannot be caught. One path at a time.
void RemoveOnSignal(const char* path);
// The path is gone or has become the result: a signal removes nothing any more.
void KeepOnSignal();

// Holds those signals back for its lifetime, so that a file's name and what the handlers know of it
// change together; a signal that came meanwhile acts when it ends.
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
