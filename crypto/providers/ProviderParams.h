#pragma once

// What our built-in providers share: answering the parameters OpenSSL asks for and listing their
// functions.

#include <cstddef>

#include <openssl/core.h>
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

// A dispatch table entry; OpenSSL keeps every function as a plain function pointer.
template <typename F> OSSL_DISPATCH Entry(int id, F* function)
{
    return {id, reinterpret_cast<void (*)()>(function)};
}

} // namespace Veltra
