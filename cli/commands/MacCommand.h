/*
 * Declares two constant command records; extern lets other source files share them.
 */
#pragma once

#include "cli/commands/CommandContext.h"

extern const Command kMacCommand;
extern const Command kVerifyCommand;
