#pragma once

#include "platform/DialogTemplate.h"

// The program's entry: checks that the desktop and the crypto library can serve the program, runs
// the main window, and on return tears down the window before the crypto library. Returns the exit code: 0
// after the window has run, 1 when no display can be opened, 2 when the random generator is not ready, 3 when
// a crypto provider cannot be loaded.
int WinMain(platform::Instance instance, int argc, char** argv);
