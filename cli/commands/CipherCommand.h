/*
 * Declares the two command entries for encrypting and for decrypting data.
 */
#pragma once

#include "cli/commands/CommandContext.h"

extern const Command kEncryptCommand;
extern const Command kDecryptCommand;
