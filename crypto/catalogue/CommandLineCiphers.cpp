#include "crypto/catalogue/CommandLineCiphers.h"

#include <iterator>

#include <openssl/provider.h>

#include "crypto/providers/AeadProvider.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/libraries/SodiumLibrary.h"

namespace Veltra {

namespace {

enum class Source {
    OurProvider,      // AeadProvider.h
    ChaCha20Poly1305, // the ChaCha20-Poly1305 cell, on a subkey
    Library,          // the library's own cipher of that name (RC4, from the legacy provider)
    Aes256Gcm,        // the AES-256 GCM cell, on a subkey
};

struct MoreCell {
    Cell cell;
    const char* name;
    Source source;
    int keyLength;
    int ivLength; // 0: the mode takes no nonce
};

// Index-aligned with CommandLineCells. AES-SIV's key is twice the AES key, as the library names it.
constexpr MoreCell kMoreCells[] = {
    {CommandLineCells[0], "aes-128-gcm-siv", Source::OurProvider, 16, 12},
    {CommandLineCells[1], "aes-256-gcm-siv", Source::OurProvider, 32, 12},
    {CommandLineCells[2], "aes-128-siv", Source::OurProvider, 32, 0},
    {CommandLineCells[3], "aes-192-siv", Source::OurProvider, 48, 0},
    {CommandLineCells[4], "aes-256-siv", Source::OurProvider, 64, 0},
    {CommandLineCells[5], "xchacha20-poly1305", Source::ChaCha20Poly1305, 32, kXChaChaNonceLength},
    {CommandLineCells[6], "rc4", Source::Library, 16, 0},
    {CommandLineCells[7], "xaes-256-gcm", Source::Aes256Gcm, 32, kXAesNonceLength},
};
static_assert(std::size(kMoreCells) == std::size(CommandLineCells), "every command-line cell has its name");
static_assert(kMoreCells[5].cell == kXChaCha20Poly1305,
              "XChaCha20-Poly1305 is one of the command line's cells");
static_assert(kMoreCells[6].cell == kRc4 && kMoreCells[7].cell == kXAes256Gcm,
              "RC4 and XAES-256-GCM are cells of the command line");

constexpr bool FitTheContext()
{
    for (const MoreCell& more : kMoreCells)
        if (more.keyLength > kLongestKey || more.ivLength > kLongestIv)
            return false;
    return true;
}
static_assert(FitTheContext(), "the cipher context's key and IV arrays hold every command-line cell's");

EVP_CIPHER* g_ciphers[std::size(kMoreCells)] = {};
// Our provider lives in a library context of its own: a fetch there builds the method store of
// our few ciphers only, not of every cipher the library's providers offer (milliseconds of a run
// that otherwise never touches the library's ciphers).
OSSL_LIB_CTX* g_aeadLibrary = nullptr;
OSSL_PROVIDER* g_aeadProvider = nullptr;

bool ReadyAeadProvider()
{
    if (g_aeadProvider != nullptr)
        return true;
    OSSL_LIB_CTX* library = OSSL_LIB_CTX_new();
    OSSL_PROVIDER* provider = nullptr;
    if (library != nullptr && OSSL_PROVIDER_add_builtin(library, kAeadProviderName, AeadProviderInit) == 1)
        provider = OSSL_PROVIDER_load(library, kAeadProviderName);
    if (provider == nullptr) {
        OSSL_LIB_CTX_free(library);
        return false;
    }
    g_aeadLibrary = library;
    g_aeadProvider = provider;
    return true;
}

const MoreCell* Find(Cell cell)
{
    for (const MoreCell& more : kMoreCells)
        if (more.cell == cell)
            return &more;
    return nullptr;
}

} // namespace

const EVP_CIPHER* CommandLineCipher(Cell cell)
{
    const MoreCell* more = Find(cell);
    if (more == nullptr)
        return nullptr;
    if (more->source == Source::ChaCha20Poly1305)
        return Sodium() != nullptr ? CellCipher({CipherId::ChaCha20, ModeId::Poly1305}) : nullptr;
    if (more->source == Source::Library)
        return EVP_rc4();
    if (more->source == Source::Aes256Gcm)
        return CellCipher({CipherId::Aes256, ModeId::Gcm});
    EVP_CIPHER*& cipher = g_ciphers[more - kMoreCells];
    if (cipher == nullptr && ReadyAeadProvider())
        cipher = EVP_CIPHER_fetch(g_aeadLibrary, more->name, kAeadProperty);
    return cipher;
}

const char* CommandLineCipherName(Cell cell)
{
    const MoreCell* more = Find(cell);
    return more == nullptr ? nullptr : more->name;
}

int CommandLineKeyLength(Cell cell)
{
    const MoreCell* more = Find(cell);
    return more == nullptr ? 0 : more->keyLength;
}

int CommandLineIvLength(Cell cell)
{
    const MoreCell* more = Find(cell);
    return more == nullptr ? 0 : more->ivLength;
}

void ReleaseCommandLineCiphers()
{
    for (EVP_CIPHER*& cipher : g_ciphers) {
        EVP_CIPHER_free(cipher);
        cipher = nullptr;
    }
    if (g_aeadProvider != nullptr)
        OSSL_PROVIDER_unload(g_aeadProvider);
    g_aeadProvider = nullptr;
    OSSL_LIB_CTX_free(g_aeadLibrary);
    g_aeadLibrary = nullptr;
}

} // namespace Veltra
