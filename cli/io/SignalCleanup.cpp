#include "cli/io/SignalCleanup.h"

#include <climits>
#include <cstring>

#include <unistd.h>

namespace {

// Written only while the signals are held back, read by the handler.
char g_path[PATH_MAX];
bool g_installed = false;

// The signals whose default action ends the program: all but those that cannot be caught, those
// that stop or continue it, those ignored by default, and those the C library keeps for itself
// (below SIGRTMIN).
bool EndsTheProgram(int signal)
{
    switch (signal) {
    case SIGKILL:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGCONT:
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
        return false;
    default:
        return signal < 32 || (signal >= SIGRTMIN && signal <= SIGRTMAX);
    }
}

sigset_t Handled()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal = 1; signal < NSIG; ++signal)
        if (EndsTheProgram(signal))
            sigaddset(&set, signal);
    return set;
}

void RemoveAndEnd(int signal)
{
    if (g_path[0] != '\0')
        ::unlink(g_path);
    // SA_RESETHAND has restored the default action; the signal, held while this handler runs,
    // ends the program as soon as it returns.
    ::raise(signal);
}

void Install()
{
    const sigset_t handled = Handled();
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current {
        };
        if (!EndsTheProgram(signal) || ::sigaction(signal, nullptr, &current) != 0 ||
            current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {
        };
        action.sa_handler = RemoveAndEnd;
        action.sa_flags = SA_RESETHAND;
        action.sa_mask = handled;
        ::sigaction(signal, &action, nullptr);
    }
    g_installed = true;
}

} // namespace

SignalHold::SignalHold()
{
    const sigset_t held = Handled();
    ::sigprocmask(SIG_BLOCK, &held, &saved);
}

SignalHold::~SignalHold()
{
    ::sigprocmask(SIG_SETMASK, &saved, nullptr);
}

void RemoveOnSignal(const char* path)
{
    const SignalHold hold;
    if (!g_installed)
        Install();
    const size_t length = std::strlen(path);
    g_path[0] = '\0';
    if (length < sizeof g_path)
        std::memcpy(g_path, path, length + 1);
}

void KeepOnSignal()
{
    const SignalHold hold;
    g_path[0] = '\0';
}
