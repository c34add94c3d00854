/*
 * Wipes through OPENSSL_cleanse, so callers need no OpenSSL header.
 */
#include "WipeBytes.h"

#include <openssl/crypto.h>

namespace Veltra {

void WipeBytes(void* bytes, size_t count)
{
    OPENSSL_cleanse(bytes, count);
}

} // namespace Veltra
