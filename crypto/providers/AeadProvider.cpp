/*
 * Offers AES in GCM-SIV and SIV mode to OpenSSL 3 as a built-in provider. AeadProviderInit hands
 * over the provider's function table; a query for ciphers gets the list from Algorithms, where
 * each row carries a dispatch table made by CipherFunctions. OpenSSL then creates a context
 * through NewCtx, starts it with EncryptInit or DecryptInit, feeds Update and ends with Final.
 * These functions only forward to the context, which holds the state of the operation.
 */
#include "crypto/providers/AeadProvider.h"

#include <new>

#include <openssl/core_dispatch.h>
#include <openssl/core_names.h>
#include <openssl/params.h>

#include "crypto/providers/GcmSivCipherCtx.h"
#include "crypto/providers/ProviderParams.h"
#include "crypto/providers/SivCipherCtx.h"

namespace Veltra {

namespace {

// NewCtx hands out a derived object's address as void*, and this reads it as the base class, so
// the base must stay at the start of every context class. Inside NewCtx the template parameter Ctx
// hides this function.
AeadCipherCtx* Ctx(void* vctx)
{
    return static_cast<AeadCipherCtx*>(vctx);
}

// A context of the cipher, or null when its library could not be loaded.
template <typename Ctx, size_t KeyLength> void* NewCtx(void* /*providerCtx*/)
{
    static_assert(KeyLength <= AeadCipherCtx::kMostKey, "the context's key array holds the cipher's key");
    auto* ctx = new (std::nothrow) Ctx(KeyLength);
    if (ctx != nullptr && !ctx->IsUsable()) {
        delete ctx;
        return nullptr;
    }
    return ctx;
}

void FreeCtx(void* vctx)
{
    delete Ctx(vctx);
}

int SetCtxParams(void* vctx, const OSSL_PARAM params[])
{
    if (params == nullptr)
        return 1;
    AeadCipherCtx* ctx = Ctx(vctx);
    // The expected tag for a decryption. The type is checked before the cast, since only an octet
    // string is a plain run of bytes.
    if (const OSSL_PARAM* p = OSSL_PARAM_locate_const(params, OSSL_CIPHER_PARAM_AEAD_TAG)) {
        if (p->data_type != OSSL_PARAM_OCTET_STRING ||
            !ctx->SetExpectedTag(static_cast<const uint8_t*>(p->data), p->data_size))
            return 0;
    }
    // The lengths are fixed; a request for another must fail, not pass unnoticed.
    if (const OSSL_PARAM* p = OSSL_PARAM_locate_const(params, OSSL_CIPHER_PARAM_AEAD_IVLEN)) {
        size_t length = 0;
        if (!OSSL_PARAM_get_size_t(p, &length) || length != ctx->IvLength())
            return 0;
    }
    if (const OSSL_PARAM* p = OSSL_PARAM_locate_const(params, OSSL_CIPHER_PARAM_KEYLEN)) {
        size_t length = 0;
        if (!OSSL_PARAM_get_size_t(p, &length) || length != ctx->KeyLength())
            return 0;
    }
    return 1;
}

int EncryptInit(void* vctx, const unsigned char* key, size_t keyLength, const unsigned char* iv,
                size_t ivLength, const OSSL_PARAM params[])
{
    // Init comes first, so the parameters meet a context already set up for this operation; if it
    // fails, they are not applied.
    return Ctx(vctx)->Init(true, key, keyLength, iv, ivLength) && SetCtxParams(vctx, params);
}

int DecryptInit(void* vctx, const unsigned char* key, size_t keyLength, const unsigned char* iv,
                size_t ivLength, const OSSL_PARAM params[])
{
    return Ctx(vctx)->Init(false, key, keyLength, iv, ivLength) && SetCtxParams(vctx, params);
}

int Update(void* vctx, unsigned char* out, size_t* outLength, size_t outSize, const unsigned char* in,
           size_t inLength)
{
    return Ctx(vctx)->Update(out, outLength, outSize, in, inLength);
}

// Gives no bytes, so the length is 0 on success and failure alike. For a decryption, a result of 0
// means the message must not be used, even if Update already wrote output.
int Final(void* vctx, unsigned char* /*out*/, size_t* outLength, size_t /*outSize*/)
{
    *outLength = 0;
    return Ctx(vctx)->Final();
}

// OpenSSL asks for these before a context exists, so they come from the template arguments. The
// block size of 1 tells it to expect no padding.
template <unsigned int Mode, size_t KeyLength, size_t IvLength> int GetParams(OSSL_PARAM params[])
{
    return SetCipherParams(params, {Mode, KeyLength, IvLength, 1, true});
}

int GetCtxParams(void* vctx, OSSL_PARAM params[])
{
    const AeadCipherCtx* ctx = Ctx(vctx);
    // The caller's data_size says how many tag bytes are wanted and is reported back as
    // return_size. A null data pointer fails instead of acting as a size query.
    if (OSSL_PARAM* p = OSSL_PARAM_locate(params, OSSL_CIPHER_PARAM_AEAD_TAG)) {
        if (p->data_type != OSSL_PARAM_OCTET_STRING || p->data == nullptr ||
            !ctx->GetTag(static_cast<uint8_t*>(p->data), p->data_size))
            return 0;
        p->return_size = p->data_size;
    }
    return SetIfWanted(params, OSSL_CIPHER_PARAM_KEYLEN, ctx->KeyLength()) &&
           SetIfWanted(params, OSSL_CIPHER_PARAM_IVLEN, ctx->IvLength()) &&
           SetIfWanted(params, OSSL_CIPHER_PARAM_AEAD_TAGLEN, AeadCipherCtx::kTagLength);
}

const OSSL_PARAM kGettableCtxParams[] = {
    OSSL_PARAM_size_t(OSSL_CIPHER_PARAM_KEYLEN, nullptr),
    OSSL_PARAM_size_t(OSSL_CIPHER_PARAM_IVLEN, nullptr),
    OSSL_PARAM_size_t(OSSL_CIPHER_PARAM_AEAD_TAGLEN, nullptr),
    OSSL_PARAM_octet_string(OSSL_CIPHER_PARAM_AEAD_TAG, nullptr, 0),
    OSSL_PARAM_END,
};

const OSSL_PARAM* GettableCtxParams(void* /*cctx*/, void* /*providerCtx*/)
{
    return kGettableCtxParams;
}

// Must name the parameters SetCtxParams looks up. OSSL_CIPHER_PARAM_AEAD_IVLEN is the same key in
// OpenSSL as the OSSL_CIPHER_PARAM_IVLEN that GetCtxParams answers.
const OSSL_PARAM kSettableCtxParams[] = {
    OSSL_PARAM_octet_string(OSSL_CIPHER_PARAM_AEAD_TAG, nullptr, 0),
    OSSL_PARAM_size_t(OSSL_CIPHER_PARAM_AEAD_IVLEN, nullptr),
    OSSL_PARAM_size_t(OSSL_CIPHER_PARAM_KEYLEN, nullptr),
    OSSL_PARAM_END,
};

const OSSL_PARAM* SettableCtxParams(void* /*cctx*/, void* /*providerCtx*/)
{
    return kSettableCtxParams;
}

// Each set of template arguments gets its own static table, so the pointer OpenSSL keeps stays
// valid. There is no OSSL_FUNC_CIPHER_DUPCTX entry, so EVP_CIPHER_CTX_copy fails for these
// ciphers.
template <void* (*NewCtx)(void*), unsigned int Mode, size_t KeyLength, size_t IvLength>
const OSSL_DISPATCH* CipherFunctions()
{
    static_assert(KeyLength <= AeadCipherCtx::kMostKey && IvLength <= AeadCipherCtx::kMostIv,
                  "the context's arrays hold the cipher's key and nonce");
    static const OSSL_DISPATCH functions[] = {
        Entry(OSSL_FUNC_CIPHER_NEWCTX, NewCtx),
        Entry(OSSL_FUNC_CIPHER_FREECTX, &FreeCtx),
        Entry(OSSL_FUNC_CIPHER_ENCRYPT_INIT, &EncryptInit),
        Entry(OSSL_FUNC_CIPHER_DECRYPT_INIT, &DecryptInit),
        Entry(OSSL_FUNC_CIPHER_UPDATE, &Update),
        Entry(OSSL_FUNC_CIPHER_FINAL, &Final),
        Entry(OSSL_FUNC_CIPHER_GET_PARAMS, &GetParams<Mode, KeyLength, IvLength>),
        Entry(OSSL_FUNC_CIPHER_GETTABLE_PARAMS, &CipherGettableParams),
        Entry(OSSL_FUNC_CIPHER_GET_CTX_PARAMS, &GetCtxParams),
        Entry(OSSL_FUNC_CIPHER_GETTABLE_CTX_PARAMS, &GettableCtxParams),
        Entry(OSSL_FUNC_CIPHER_SET_CTX_PARAMS, &SetCtxParams),
        Entry(OSSL_FUNC_CIPHER_SETTABLE_CTX_PARAMS, &SettableCtxParams),
        {0, nullptr},
    };
    return functions;
}

constexpr unsigned int kGcmSiv = kGcmSivMode;
constexpr unsigned int kSiv = EVP_CIPH_SIV_MODE;

const OSSL_ALGORITHM* Algorithms()
{
    // The key length stands twice in each cipher's row, for NewCtx and for CipherFunctions. The
    // two must agree, or GetParams and the context would report different sizes. A SIV key is two
    // AES keys, so AES-128-SIV takes 32 bytes.
    static const OSSL_ALGORITHM algorithms[] = {
        {"AES-128-GCM-SIV", kAeadProperty, CipherFunctions<&NewCtx<GcmSivCipherCtx, 16>, kGcmSiv, 16, 12>(),
         "AES-128 in GCM-SIV mode (RFC 8452)"},
        {"AES-256-GCM-SIV", kAeadProperty, CipherFunctions<&NewCtx<GcmSivCipherCtx, 32>, kGcmSiv, 32, 12>(),
         "AES-256 in GCM-SIV mode (RFC 8452)"},
        {"AES-128-SIV", kAeadProperty, CipherFunctions<&NewCtx<SivCipherCtx, 32>, kSiv, 32, 0>(),
         "AES-128 in SIV mode (RFC 5297)"},
        {"AES-192-SIV", kAeadProperty, CipherFunctions<&NewCtx<SivCipherCtx, 48>, kSiv, 48, 0>(),
         "AES-192 in SIV mode (RFC 5297)"},
        {"AES-256-SIV", kAeadProperty, CipherFunctions<&NewCtx<SivCipherCtx, 64>, kSiv, 64, 0>(),
         "AES-256 in SIV mode (RFC 5297)"},
        {nullptr, nullptr, nullptr, nullptr},
    };
    return algorithms;
}

const OSSL_PARAM kProviderGettable[] = {
    OSSL_PARAM_utf8_ptr(OSSL_PROV_PARAM_NAME, nullptr, 0),
    OSSL_PARAM_int(OSSL_PROV_PARAM_STATUS, nullptr),
    OSSL_PARAM_END,
};

const OSSL_PARAM* ProviderGettableParams(void* /*providerCtx*/)
{
    return kProviderGettable;
}

int ProviderGetParams(void* /*providerCtx*/, OSSL_PARAM params[])
{
    OSSL_PARAM* p = OSSL_PARAM_locate(params, OSSL_PROV_PARAM_NAME);
    if (p != nullptr && !OSSL_PARAM_set_utf8_ptr(p, "Varnel AEAD provider (libgcrypt)"))
        return 0;
    return SetIfWanted(params, OSSL_PROV_PARAM_STATUS, 1);
}

// Nothing to release: the provider context is the address of a static int.
void Teardown(void* /*providerCtx*/) {}

const OSSL_DISPATCH kProviderFunctions[] = {
    Entry(OSSL_FUNC_PROVIDER_TEARDOWN, &Teardown),
    Entry(OSSL_FUNC_PROVIDER_GETTABLE_PARAMS, &ProviderGettableParams),
    Entry(OSSL_FUNC_PROVIDER_GET_PARAMS, &ProviderGetParams),
    Entry(OSSL_FUNC_PROVIDER_QUERY_OPERATION, &QueryCiphers<&Algorithms>),
    {0, nullptr},
};

} // namespace

int AeadProviderInit(const OSSL_CORE_HANDLE* /*handle*/, const OSSL_DISPATCH* /*in*/,
                     const OSSL_DISPATCH** out, void** providerCtx)
{
    // The libraries are loaded by the first cipher context, not here.
    *out = kProviderFunctions;
    // Only its address matters; the functions here that receive it ignore it.
    static int context = 0;
    *providerCtx = &context;
    return 1;
}

} // namespace Veltra
