#pragma once

#include "cli/io/Console.h"

// Runs varnel-cli with its arguments (argv[0] is the program), input and outputs; returns the exit
// code.
int RunCli(int argc, const char* const* argv, ByteSource& in, TextSink& out, TextSink& err);
