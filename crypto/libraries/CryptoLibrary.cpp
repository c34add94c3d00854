/*
 * Ties OpenSSL's cleanup to an object's lifetime and reduces its random generator calls to true or
 * false.
 */
#include "crypto/libraries/CryptoLibrary.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "crypto/catalogue/CipherTable.h"

namespace Veltra {

LibraryScope::~LibraryScope()
{
    ReleaseCipherTable();
    OPENSSL_cleanup();
}

bool RandomReady()
{
    return RAND_status() == 1;
}

bool RandomBytes(uint8_t* out, int count)
{
    // On false, out must not be used as random data.
    return RAND_bytes(out, count) == 1;
}

const char* LibraryVersionText()
{
    return OpenSSL_version(OPENSSL_VERSION);
}

} // namespace Veltra
