/*
 * Wraps one OpenSSL digest context for hashing in pieces or in one call. Init comes before Update
 * and Final; Compute runs all three over a single buffer. Failures come back as false or as a
 * length of 0.
 */
#include "crypto/mac/DigestCtx.h"

namespace Veltra {

DigestCtx::DigestCtx(const EVP_MD* digestType) : mdCtx(EVP_MD_CTX_new()), digest(digestType) {}

DigestCtx::~DigestCtx()
{
    if (mdCtx != nullptr)
        EVP_MD_CTX_free(mdCtx);
}

bool DigestCtx::Init()
{
    return mdCtx != nullptr && EVP_DigestInit_ex(mdCtx, digest, nullptr) == 1;
}

bool DigestCtx::Update(const uint8_t* data, int length)
{
    return EVP_DigestUpdate(mdCtx, data, static_cast<size_t>(length)) != 0;
}

int DigestCtx::Final(uint8_t* out, int requested)
{
    if (mdCtx == nullptr || digest == nullptr)
        return 0;
    if ((EVP_MD_get_flags(digest) & EVP_MD_FLAG_XOF) != 0) {
        // A negative length would reach OpenSSL as a huge size_t and overrun the output.
        if (requested < 0)
            return 0;
        return EVP_DigestFinalXOF(mdCtx, out, static_cast<size_t>(requested)) == 1 ? requested : 0;
    }
    // A fixed-length digest ignores requested: asked for 20 bytes, a 32-byte digest still writes
    // and returns 32, so out must have room for Size() bytes.
    unsigned int size = 0;
    return EVP_DigestFinal_ex(mdCtx, out, &size) == 1 ? static_cast<int>(size) : 0;
}

int DigestCtx::Size() const
{
    return digest != nullptr ? EVP_MD_get_size(digest) : 0;
}

int DigestCtx::Compute(const uint8_t* data, int length, uint8_t* out, int requested)
{
    if (mdCtx == nullptr || out == nullptr || data == nullptr || length < 1)
        return 0;
    if (!Init() || !Update(data, length))
        return 0;
    return Final(out, requested);
}

} // namespace Veltra
