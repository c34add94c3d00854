#pragma once

#include "cli/commands/CommandContext.h"

// encrypt and decrypt --format fernet: Fernet tokens, AES-128-CBC and HMAC-SHA-256 under a 32-byte
// Fernet key (crypto/FernetToken.h), read and written as the token's URL-safe Base64 text.
int RunFernetEncrypt(CommandContext& context);
int RunFernetDecrypt(CommandContext& context);
