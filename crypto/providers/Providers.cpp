/*
 * Keeps the process's OpenSSL providers and the fetched IDEA ciphers in globals. LoadProviders
 * fills the provider handles, IdeaCipher then fetches a cipher when it is first asked for and
 * caches it, and UnloadProviders releases both. A failed load or fetch leaves its text in g_error,
 * which ProviderError hands out.
 */
#include "crypto/providers/Providers.h"

#include <cstdio>

#include <openssl/provider.h>

#include "crypto/catalogue/CipherTable.h"
#include "crypto/providers/IdeaProvider.h"

namespace Veltra {

namespace {

constexpr int kIdeaModeCount = 4;
// Indexed by the IdeaMode value, so the order must match that enum.
constexpr const char* kIdeaNames[kIdeaModeCount] = {"IDEA-ECB", "IDEA-CBC", "IDEA-OFB", "IDEA-CFB"};

OSSL_PROVIDER* g_defaultProvider = nullptr;
OSSL_PROVIDER* g_legacyProvider = nullptr;
OSSL_PROVIDER* g_ideaProvider = nullptr;
EVP_CIPHER* g_ideaCiphers[kIdeaModeCount] = {};
bool g_ideaRegistered = false;
char g_error[160] = "";

// Writes the text before unloading; UnloadProviders leaves g_error alone, so the message survives
// the clean-up.
bool Fail(const char* what, const char* name)
{
    std::snprintf(g_error, sizeof g_error, "%s \"%s\"", what, name);
    UnloadProviders();
    return false;
}

bool Load(OSSL_PROVIDER*& provider, const char* name)
{
    provider = OSSL_PROVIDER_load(nullptr, name);
    return provider != nullptr;
}

} // namespace

bool LoadProviders(bool withLegacy)
{
    g_error[0] = '\0';
    // Loading any provider explicitly turns off OpenSSL's implicit loading of "default".
    if (!Load(g_defaultProvider, "default"))
        return Fail("Cannot load the OpenSSL provider", "default");
    if (withLegacy && !Load(g_legacyProvider, "legacy"))
        return Fail("Cannot load the OpenSSL provider", "legacy");
    // The flag stays set across UnloadProviders, so a later load skips the registration and only
    // loads the provider again.
    if (!g_ideaRegistered) {
        if (OSSL_PROVIDER_add_builtin(nullptr, kIdeaProviderName, IdeaProviderInit) != 1)
            return Fail("Cannot register the provider", kIdeaProviderName);
        g_ideaRegistered = true;
    }
    if (!Load(g_ideaProvider, kIdeaProviderName))
        return Fail("Cannot load the provider", kIdeaProviderName);
    return true;
}

bool LoadLegacyProvider()
{
    if (g_legacyProvider != nullptr)
        return true;
    if (Load(g_legacyProvider, "legacy"))
        return true;
    std::snprintf(g_error, sizeof g_error, "Cannot load the OpenSSL provider \"legacy\"");
    return false;
}

void UnloadProviders()
{
    // The ciphers are freed before their provider goes. Cleared slots make IdeaCipher fetch anew
    // after a reload; EVP_CIPHER_free accepts null for modes never used.
    for (auto& cipher : g_ideaCiphers) {
        EVP_CIPHER_free(cipher);
        cipher = nullptr;
    }
    // In reverse order of loading.
    OSSL_PROVIDER** providers[] = {&g_ideaProvider, &g_legacyProvider, &g_defaultProvider};
    for (OSSL_PROVIDER** provider : providers) {
        if (*provider != nullptr)
            OSSL_PROVIDER_unload(*provider);
        *provider = nullptr;
    }
}

const EVP_CIPHER* IdeaCipher(IdeaMode mode)
{
    // Fetched at first use: the process's first fetch builds OpenSSL's whole method store, a few
    // milliseconds that a run on another cell, or on another library's cell, never needs.
    const int i = static_cast<int>(mode);
    if (g_ideaCiphers[i] == nullptr && g_ideaProvider != nullptr) {
        // The property query keeps the fetch to our provider, even when the legacy one, which has
        // IDEA too, is loaded. A failure leaves the slot null, so the next call tries again.
        g_ideaCiphers[i] = EVP_CIPHER_fetch(nullptr, kIdeaNames[i], kIdeaProperty);
        if (g_ideaCiphers[i] == nullptr)
            std::snprintf(g_error, sizeof g_error, "Cannot fetch the cipher \"%s\"", kIdeaNames[i]);
    }
    return g_ideaCiphers[i];
}

const char* ProviderError()
{
    return g_error;
}

} // namespace Veltra
