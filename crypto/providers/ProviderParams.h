#pragma once

// What our built-in providers share: answering the parameters OpenSSL asks for and listing their
// functions.

#include <cstddef>

#include <openssl/core.h>
#include <openssl/core_dispatch.h>
#include <openssl/core_names.h>
#include <openssl/params.h>

namespace Veltra {

// Sets a parameter when OpenSSL asked for it; true when it did not ask or the value fit.
inline bool SetIfWanted(OSSL_PARAM params[], const char* name, size_t value)
{
    OSSL_PARAM* p = OSSL_PARAM_locate(params, name);
    return p == nullptr || OSSL_PARAM_set_size_t(p, value);
}

inline bool SetIfWanted(OSSL_PARAM params[], const char* name, unsigned int value)
{
    OSSL_PARAM* p = OSSL_PARAM_locate(params, name);
    return p == nullptr || OSSL_PARAM_set_uint(p, value);
}

inline bool SetIfWanted(OSSL_PARAM params[], const char* name, int value)
{
    OSSL_PARAM* p = OSSL_PARAM_locate(params, name);
    return p == nullptr || OSSL_PARAM_set_int(p, value);
}

// The parameters every cipher of our providers answers, AEAD or not: its mode, key, IV and block
// lengths and whether it is AEAD (an AEAD cipher also takes an IV of its own choosing); none has
// CTS, TLS multi-block or random keys.
struct CipherShape {
    unsigned int mode;
    size_t keyLength;
    size_t ivLength;
    size_t blockSize;
    bool aead;
};

inline bool SetCipherParams(OSSL_PARAM params[], const CipherShape& shape)
{
    const int aead = shape.aead ? 1 : 0;
    return SetIfWanted(params, OSSL_CIPHER_PARAM_MODE, shape.mode) &&
           SetIfWanted(params, OSSL_CIPHER_PARAM_KEYLEN, shape.keyLength) &&
           SetIfWanted(params, OSSL_CIPHER_PARAM_IVLEN, shape.ivLength) &&
           SetIfWanted(params, OSSL_CIPHER_PARAM_BLOCK_SIZE, shape.blockSize) &&
           SetIfWanted(params, OSSL_CIPHER_PARAM_AEAD, aead) &&
           SetIfWanted(params, OSSL_CIPHER_PARAM_CUSTOM_IV, aead) &&
           SetIfWanted(params, OSSL_CIPHER_PARAM_CTS, 0) &&
           SetIfWanted(params, OSSL_CIPHER_PARAM_TLS1_MULTIBLOCK, 0) &&
           SetIfWanted(params, OSSL_CIPHER_PARAM_HAS_RAND_KEY, 0);
}

inline const OSSL_PARAM kCipherGettableParams[] = {
    OSSL_PARAM_uint(OSSL_CIPHER_PARAM_MODE, nullptr),
    OSSL_PARAM_size_t(OSSL_CIPHER_PARAM_KEYLEN, nullptr),
    OSSL_PARAM_size_t(OSSL_CIPHER_PARAM_IVLEN, nullptr),
    OSSL_PARAM_size_t(OSSL_CIPHER_PARAM_BLOCK_SIZE, nullptr),
    OSSL_PARAM_int(OSSL_CIPHER_PARAM_AEAD, nullptr),
    OSSL_PARAM_int(OSSL_CIPHER_PARAM_CUSTOM_IV, nullptr),
    OSSL_PARAM_int(OSSL_CIPHER_PARAM_CTS, nullptr),
    OSSL_PARAM_int(OSSL_CIPHER_PARAM_TLS1_MULTIBLOCK, nullptr),
    OSSL_PARAM_int(OSSL_CIPHER_PARAM_HAS_RAND_KEY, nullptr),
    OSSL_PARAM_END,
};

inline const OSSL_PARAM* CipherGettableParams(void* /*providerCtx*/)
{
    return kCipherGettableParams;
}

// A provider's answer to the core's query: its ciphers, which the core may keep.
template <const OSSL_ALGORITHM* (*Ciphers)()>
const OSSL_ALGORITHM* QueryCiphers(void* /*providerCtx*/, int operation, int* noCache)
{
    *noCache = 0;
    return operation == OSSL_OP_CIPHER ? Ciphers() : nullptr;
}

// A dispatch table entry; OpenSSL keeps every function as a plain function pointer.
template <typename F> OSSL_DISPATCH Entry(int id, F* function)
{
    return {id, reinterpret_cast<void (*)()>(function)};
}

} // namespace Veltra
