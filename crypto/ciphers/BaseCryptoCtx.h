#pragma once

#include <openssl/evp.h>

namespace Veltra {

// Binds one catalogue cipher to one OpenSSL cipher context, which it owns.
class BaseCryptoCtx
{
public:
    BaseCryptoCtx();
    virtual int KeyLength() const;
    virtual ~BaseCryptoCtx();

    BaseCryptoCtx(const BaseCryptoCtx&) = delete;
    BaseCryptoCtx& operator=(const BaseCryptoCtx&) = delete;

protected:
    const EVP_CIPHER* cipher = nullptr;
    EVP_CIPHER_CTX* ctx = nullptr;
};

} // namespace Veltra
