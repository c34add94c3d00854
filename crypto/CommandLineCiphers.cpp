/*
 * Fetches the command line's additional AEAD ciphers on first request and keeps them until they
 * are released. Position turns a cell into an index that kMoreCells and g_ciphers share;
 * CommandLineCipher fills that slot, first having ReadyAeadProvider register and load the
 * program's own provider when the cell comes from it.
 */
#include "CommandLineCiphers.h"

#include <iterator>

#include <openssl/provider.h>

#include "AeadProvider.h"

namespace Veltra {

namespace {

struct MoreCell {
    Cell cell;
    const char* name;
    bool ours; // from our AEAD provider, else from OpenSSL's default one
};

// Index-aligned with CommandLineCells; the names are OpenSSL's (AES-SIV) and ours.
constexpr MoreCell kMoreCells[] = {
    {CommandLineCells[0], "aes-128-gcm-siv", true}, {CommandLineCells[1], "aes-256-gcm-siv", true},
    {CommandLineCells[2], "aes-128-siv", false},    {CommandLineCells[3], "aes-192-siv", false},
    {CommandLineCells[4], "aes-256-siv", false},    {CommandLineCells[5], "xchacha20-poly1305", true},
};
static_assert(std::size(kMoreCells) == std::size(CommandLineCells), "every command-line cell has its name");

// Owned references from EVP_CIPHER_fetch. Null means not fetched yet or not obtained, so a failed
// fetch is tried again at the next request.
EVP_CIPHER* g_ciphers[std::size(kMoreCells)] = {};
OSSL_PROVIDER* g_aeadProvider = nullptr;
// Kept true across a release, so loading the provider again reuses the registration instead of
// adding a second one.
bool g_aeadRegistered = false;

bool ReadyAeadProvider()
{
    if (g_aeadProvider != nullptr)
        return true;
    if (!g_aeadRegistered && OSSL_PROVIDER_add_builtin(nullptr, kAeadProviderName, AeadProviderInit) != 1)
        return false;
    g_aeadRegistered = true;
    g_aeadProvider = OSSL_PROVIDER_load(nullptr, kAeadProviderName);
    return g_aeadProvider != nullptr;
}

int Position(Cell cell)
{
    for (size_t i = 0; i < std::size(kMoreCells); ++i)
        if (kMoreCells[i].cell == cell)
            return static_cast<int>(i);
    return -1;
}

} // namespace

const EVP_CIPHER* CommandLineCipher(Cell cell)
{
    const int i = Position(cell);
    if (i < 0)
        return nullptr;
    if (g_ciphers[i] == nullptr) {
        const MoreCell& more = kMoreCells[i];
        if (more.ours && !ReadyAeadProvider())
            return nullptr;
        g_ciphers[i] = EVP_CIPHER_fetch(nullptr, more.name, more.ours ? kAeadProperty : "provider=default");
    }
    return g_ciphers[i];
}

const char* CommandLineCipherName(Cell cell)
{
    const int i = Position(cell);
    return i < 0 ? nullptr : kMoreCells[i].name;
}

// Frees the ciphers before unloading the provider that implements some of them. The cleared
// pointers let a later request fetch anew.
void ReleaseCommandLineCiphers()
{
    for (EVP_CIPHER*& cipher : g_ciphers) {
        EVP_CIPHER_free(cipher);
        cipher = nullptr;
    }
    if (g_aeadProvider != nullptr)
        OSSL_PROVIDER_unload(g_aeadProvider);
    g_aeadProvider = nullptr;
}

} // namespace Veltra
