#pragma once

#include <argon2.h>

namespace Veltra {

// The reference Argon2 library's functions the derivation calls. Loaded when Argon2 is first used,
// as libgcrypt and libsodium are, so that other runs do not pay for mapping it.
struct Argon2Library {
    decltype(&argon2_ctx) derive = nullptr;
    decltype(&argon2_error_message) errorMessage = nullptr;
};

// libargon2 loaded; null when it cannot be had. The first call loads it, later calls give the
// same answer.
const Argon2Library* Argon2();

} // namespace Veltra
