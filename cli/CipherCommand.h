/*
 * Declares the encrypt and decrypt commands for the program's command table.
 */
#pragma once

#include "CommandContext.h"

extern const Command kEncryptCommand;
extern const Command kDecryptCommand;
