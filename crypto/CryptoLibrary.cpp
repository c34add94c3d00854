/*
 * Thin layer over OpenSSL that describes ciphers, finds digests, draws random bytes and shuts the
 * library down. The cell queries accept a null cipher and answer false or 0 for it.
 */
#include "CryptoLibrary.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "CipherTable.h"

namespace Veltra {

bool IsAeadCell(const EVP_CIPHER* cell)
{
    return cell != nullptr && (EVP_CIPHER_get_flags(cell) & EVP_CIPH_FLAG_AEAD_CIPHER) != 0;
}

bool IsWrapCell(const EVP_CIPHER* cell)
{
    // The mode is a number held in several flag bits, so it is masked out and compared whole.
    return cell != nullptr && (EVP_CIPHER_get_flags(cell) & EVP_CIPH_MODE) == EVP_CIPH_WRAP_MODE;
}

int CellKeyLength(const EVP_CIPHER* cell)
{
    return cell != nullptr ? EVP_CIPHER_get_key_length(cell) : 0;
}

int CellIvLength(const EVP_CIPHER* cell)
{
    return cell != nullptr ? EVP_CIPHER_get_iv_length(cell) : 0;
}

const EVP_MD* FindDigest(int digestIndex)
{
    if (digestIndex < 0 || digestIndex >= DigestCount)
        return nullptr;
    return EVP_get_digestbyname(DigestNames[digestIndex]);
}

bool RandomReady()
{
    return RAND_status() == 1;
}

bool RandomBytes(uint8_t* out, int count)
{
    return RAND_bytes(out, count) == 1;
}

const char* LibraryVersionText()
{
    return OpenSSL_version(OPENSSL_VERSION);
}

void CleanupLibrary()
{
    // OpenSSL cannot be initialised again in this process afterwards.
    OPENSSL_cleanup();
}

} // namespace Veltra
