#pragma once

#include <openssl/evp.h>

namespace Veltra {

constexpr int CipherCount = 19;
constexpr int ModeCount = 15;
constexpr int DigestCount = 17;

// Mode indices, the columns of CipherTable.
enum ModeIndex {
    kPoly1305 = 0,
    kStream = 1,
    kOcb = 2,
    kGcm = 3,
    kCcm = 4,
    kOfb = 5,
    kCfb = 6,
    kCfb1 = 7,
    kCfb8 = 8,
    kCtr = 9,
    kCbc = 10,
    kEcb = 11,
    kWrap = 12,
    kWrapPad = 13,
    kXts = 14,
};

extern const char* const CipherDisplayNames[CipherCount];
extern const char* const ModeDisplayNames[ModeCount];
extern const char* const DigestDisplayNames[DigestCount];
extern const char* const DigestNames[DigestCount];

// [cipher index][mode index]; a null cell is a combination that is not offered.
extern const EVP_CIPHER* CipherTable[CipherCount][ModeCount];

// Loads the default and legacy providers and our IDEA provider, then fills CipherTable.
// Returns false (and leaves the table empty) when a provider cannot be loaded; the text of
// ProviderError() then names it. Must run before anything reads the table.
[[nodiscard]] bool BuildCipherTable();
const char* ProviderError();
// Frees the fetched ciphers and unloads the providers; called before OPENSSL_cleanup.
void ReleaseCipherTable();

} // namespace Veltra
