#pragma once

#include <cstdint>

#include <openssl/evp.h>

namespace Veltra {

// One digest computation over one OpenSSL digest context, which it owns.
class DigestCtx
{
public:
    explicit DigestCtx(const EVP_MD* digest);
    virtual ~DigestCtx();

    DigestCtx(const DigestCtx&) = delete;
    DigestCtx& operator=(const DigestCtx&) = delete;

    bool Init();
    bool Update(const uint8_t* data, int length);
    int Final(uint8_t* out, int requested);
    int Compute(const uint8_t* data, int length, uint8_t* out, int requested);
    // Output bytes of the digest; 0 without one.
    int Size() const;

private:
    EVP_MD_CTX* mdCtx = nullptr;
    const EVP_MD* digest = nullptr;
};

} // namespace Veltra
