#pragma once

#include <istream>
#include <ostream>

// Runs varnel-cli with its arguments (argv[0] is the program) and streams; returns the exit code.
int RunCli(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err);
