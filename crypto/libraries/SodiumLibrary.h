#pragma once

#include <sodium.h>

namespace Veltra {

// The part of libsodium that XChaCha20-Poly1305 derives its subkey with. Loaded when the cipher is
// first used, as libgcrypt is (GcryptLibrary.h), so that other runs do not pay for mapping it.
struct SodiumLibrary {
    decltype(&crypto_core_hchacha20) hchacha20 = nullptr;
};

// libsodium loaded and initialised; null when that cannot be had. The first call loads it, later
// calls give the same answer.
const SodiumLibrary* Sodium();

} // namespace Veltra
