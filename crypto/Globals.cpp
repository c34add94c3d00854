#include "Globals.h"

// Defined in this order in one file, so they are built in this order and destroyed in reverse.
Veltra::SymCryptoCtx g_symCryptoCtx;
AutoBuff g_scratchBuff;
