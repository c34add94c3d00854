/*
 * Allocates the OpenSSL context on construction and frees it on destruction; a failed allocation
 * leaves ctx null.
 */
#include "crypto/ciphers/BaseCryptoCtx.h"

namespace Veltra {

BaseCryptoCtx::BaseCryptoCtx() : ctx(EVP_CIPHER_CTX_new()) {}

int BaseCryptoCtx::KeyLength() const
{
    return cipher == nullptr ? 0 : EVP_CIPHER_get_key_length(cipher);
}

BaseCryptoCtx::~BaseCryptoCtx()
{
    if (ctx != nullptr)
        EVP_CIPHER_CTX_free(ctx);
}

} // namespace Veltra
