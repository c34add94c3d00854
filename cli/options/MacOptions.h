#pragma once

#include "cli/commands/CommandContext.h"
#include "cli/Problem.h"
#include "buffer/AutoBuff.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/mac/ParamMacCtx.h"

// What mac and verify read beyond the digest and key: --cipher (CMAC, GMAC), --iv (GMAC),
// --custom (KMAC), --length (KMAC, keyed BLAKE2, SipHash, SHAKE) and --rounds (SipHash). The
// params' views point into the buffers here.
struct MacOptions {
    Veltra::MacParams params;
    AutoBuff iv;
    AutoBuff custom;
};

// Reads the options d takes, refusing those it does not (a usage error).
bool ReadMacOptions(CommandContext& context, Veltra::DigestId d, MacOptions& mac, Problem& problem);
// The key length d takes, when it has bounds of its own: CMAC and GMAC the cipher's, KMAC 4 to
// 512 bytes (the library's bounds), keyed BLAKE2 1 to its output's most. True when key fits.
bool CheckMacKeyLength(Veltra::DigestId d, const MacOptions& mac, int32_t keyLength, Problem& problem);
// "CMAC-AES-128", "SipHash-1-3", "KMAC128": the algorithm as the results name it.
std::string ShapedName(Veltra::DigestId d, const MacOptions& mac);
