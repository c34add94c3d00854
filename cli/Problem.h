#pragma once

#include <string>
#include <utility>

#include "cli/ExitCode.h"

// Why a step of a command failed, with the exit code the failure ends the program with.
struct Problem {
    int code = kExitOk;
    std::string text;

    // Records the failure and returns false, so a step can end with `return problem.Set(...)`.
    bool Set(int exitCode, std::string message)
    {
        code = exitCode;
        text = std::move(message);
        return false;
    }
};
