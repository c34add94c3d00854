/*
 * Declares the diagnose command's constant, so that other sources can refer to it.
 */
#pragma once

#include "cli/commands/CommandContext.h"

extern const Command kDiagnoseCommand;
