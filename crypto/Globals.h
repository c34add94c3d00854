#pragma once

#include "buffer/AutoBuff.h"
#include "SymCryptoCtx.h"

// The one cipher context of the process and the buffer that receives the hex text of an AEAD tag.
extern Veltra::SymCryptoCtx g_symCryptoCtx;
extern AutoBuff g_scratchBuff;
