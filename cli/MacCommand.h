/*
 * Declares two shared command constants; const without extern would be file-local.
 */
#pragma once

#include "CommandContext.h"

extern const Command kMacCommand;
extern const Command kVerifyCommand;
