#pragma once

#include <span>

#include "cli/io/InputSource.h"
#include "cli/options/Options.h"
#include "cli/report/Reporter.h"

// What a command works with: its parsed options, the inputs and where results go.
struct CommandContext {
    const Options& options;
    InputSource& input;
    Reporter& reporter;
};

// One command of varnel-cli: its name, options, help text and the function that runs it.
struct Command {
    const char* name;
    const char* summary;
    // The names of the options it takes, without "--" (--help and --json are always taken).
    std::span<const char* const> options;
    const char* help;
    int (*run)(CommandContext& context);
    // Whether arguments that are no options are its operands (check's files).
    bool takesOperands = false;
};
