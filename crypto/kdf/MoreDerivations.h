#pragma once

#include <cstdint>
#include <span>

#include "crypto/kdf/KeyGeneration.h"

class AutoBuff;

namespace Veltra {

// DeriveBytes for the command line's methods (IsMoreMethod): pass is HKDF's input keying material
// (HKDF-Expand's pseudorandom key), KBKDF's key, X9.63's shared secret Z or Argon2's password; salt
// is HKDF's or Argon2's; the rest comes from params.
KeyGenStatus DeriveMoreBytes(const KeyGenParams& params, const AutoBuff& pass, const AutoBuff& salt,
                             std::span<uint8_t> out);
// Why the last Argon2 on this thread was refused: the library's reason, that its memory is over
// the limit, or that the library cannot be loaded.
const char* LastArgon2Refusal();

} // namespace Veltra
