#pragma once

#include <openssl/evp.h>

#include "IdeaCipherCtx.h"

namespace Veltra {

// Loads OpenSSL's default and legacy providers and our built-in IDEA provider, and fetches the
// IDEA ciphers. On failure everything loaded so far is unloaded again and ProviderError() names
// the provider that failed.
[[nodiscard]] bool LoadProviders();
void UnloadProviders();
// What the last LoadProviders could not load, as a text for the user; empty after a success.
const char* ProviderError();
// The fetched IDEA cipher of a mode; null while the providers are not loaded.
const EVP_CIPHER* IdeaCipher(IdeaMode mode);

} // namespace Veltra
