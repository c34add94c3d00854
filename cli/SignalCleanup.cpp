#include "SignalCleanup.h"

#include <climits>
#include <cstring>

#include <unistd.h>

namespace {

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Written only while the signals are held back, read by the handler.
char g_path[PATH_MAX];
bool g_installed = false;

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
    for (const int signal : kSignals) {
        struct sigaction current {
        };
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {
        };
        action.sa_handler = RemoveAndEnd;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (const int other : kSignals)
            sigaddset(&action.sa_mask, other);
        ::sigaction(signal, &action, nullptr);
    }
    g_installed = true;
}

} // namespace

SignalHold::SignalHold()
{
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kSignals)
        sigaddset(&held, signal);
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
