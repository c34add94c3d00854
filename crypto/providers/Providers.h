#pragma once

#include <openssl/evp.h>

#include "crypto/providers/IdeaCipherCtx.h"

namespace Veltra {

// Loads OpenSSL's default provider, our built-in IDEA provider (fetching the IDEA ciphers) and,
// when withLegacy, the legacy provider. On failure everything loaded so far is unloaded again and
// ProviderError() names the provider that failed.
[[nodiscard]] bool LoadProviders(bool withLegacy);
// Loads the legacy provider after the others; true when it is loaded. A failure unloads nothing.
[[nodiscard]] bool LoadLegacyProvider();
void UnloadProviders();
// What the last LoadProviders could not load, as a text for the user; empty after a success.
const char* ProviderError();
// The fetched IDEA cipher of a mode; null while the providers are not loaded.
const EVP_CIPHER* IdeaCipher(IdeaMode mode);

} // namespace Veltra
