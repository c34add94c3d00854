#pragma once

#include <string>

// The program that runs the window's key derivations: varnel-cli, in the folder this program was
// started from. Both programs are installed there side by side (a package's /usr/bin, an install
// prefix's bin/), and the build puts a link to varnel-cli beside each program of the build tree that
// opens the window. Empty when it is not there or cannot be run.
std::string DerivationProgram();

// Where the derivation program was looked for, for the message that says it is missing.
std::string DerivationProgramPlace();
