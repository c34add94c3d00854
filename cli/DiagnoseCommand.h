/*
 * Declares one shared command constant; const without extern would be file-local.
 */
#pragma once

#include "CommandContext.h"

extern const Command kDiagnoseCommand;
