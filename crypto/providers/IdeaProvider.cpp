/*
 * Offers the four IDEA modes to OpenSSL 3 as a built-in provider. IdeaProviderInit hands over
 * kProviderFunctions; a query for ciphers gets the list from Algorithms, where each row carries
 * the dispatch table CipherFunctions makes for its mode. OpenSSL creates a context with NewCtx,
 * calls EncryptInit or DecryptInit, then Update and Final, and these forward to one IdeaCipherCtx,
 * which holds the state of the operation. Its bool results reach OpenSSL as 1 for success and 0
 * for failure.
 */
#include "crypto/providers/IdeaProvider.h"

#include <new>

#include <openssl/core_dispatch.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include "crypto/libraries/GcryptLibrary.h"
#include "crypto/providers/IdeaCipherCtx.h"
#include "crypto/providers/ProviderParams.h"

namespace Veltra {

namespace {

// The pointer must be one that NewCtx or DupCtx returned; both give an IdeaCipherCtx, so the cast
// back is exact.
IdeaCipherCtx* Ctx(void* vctx)
{
    return static_cast<IdeaCipherCtx*>(vctx);
}

// The mode is a template argument because OpenSSL's call for a new context has no room for it. A
// context without a cipher handle is deleted at once, so OpenSSL sees a failure here and not at
// the first Init.
template <IdeaMode M> void* NewCtx(void* /*providerCtx*/)
{
    auto* ctx = new (std::nothrow) IdeaCipherCtx(M);
    if (ctx != nullptr && !ctx->IsOpen()) {
        delete ctx;
        return nullptr;
    }
    return ctx;
}

void FreeCtx(void* vctx)
{
    delete Ctx(vctx);
}

// The copy belongs to OpenSSL, which releases it through FreeCtx; null tells it that copying
// failed.
void* DupCtx(void* vctx)
{
    return Ctx(vctx)->Duplicate();
}

// Parameters are applied in the order below, and a failure leaves the earlier ones in force: with
// a valid padding and a num of 8, the padding changes and the call returns 0.
int SetCtxParams(void* vctx, const OSSL_PARAM params[])
{
    if (params == nullptr)
        return 1;
    IdeaCipherCtx* ctx = Ctx(vctx);
    if (const OSSL_PARAM* p = OSSL_PARAM_locate_const(params, OSSL_CIPHER_PARAM_PADDING)) {
        unsigned int pad = 0;
        if (!OSSL_PARAM_get_uint(p, &pad))
            return 0;
        ctx->SetPadding(pad != 0);
    }
    if (const OSSL_PARAM* p = OSSL_PARAM_locate_const(params, OSSL_CIPHER_PARAM_NUM)) {
        unsigned int num = 0;
        if (!OSSL_PARAM_get_uint(p, &num) || !ctx->SetNum(num))
            return 0;
    }
    // The key length is fixed; a request for another one must fail, not pass unnoticed.
    if (const OSSL_PARAM* p = OSSL_PARAM_locate_const(params, OSSL_CIPHER_PARAM_KEYLEN)) {
        size_t keyLength = 0;
        if (!OSSL_PARAM_get_size_t(p, &keyLength) || keyLength != IdeaCipherCtx::kKeyLength)
            return 0;
    }
    return 1;
}

int EncryptInit(void* vctx, const unsigned char* key, size_t keyLength, const unsigned char* iv,
                size_t ivLength, const OSSL_PARAM params[])
{
    // Init must come first because it resets num to 0: in the other order, a num given in params
    // would be lost.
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

int Final(void* vctx, unsigned char* out, size_t* outLength, size_t outSize)
{
    return Ctx(vctx)->Final(out, outLength, outSize);
}

int Cipher(void* vctx, unsigned char* out, size_t* outLength, size_t outSize, const unsigned char* in,
           size_t inLength)
{
    return Ctx(vctx)->Cipher(out, outLength, outSize, in, inLength);
}

// A caller may ask for the IV as a pointer or as bytes. The pointer form is tried first and fails
// for another parameter type, after which the bytes are copied. A pointer handed out leads into
// the context, so it must not be used after the context is freed.
bool SetIvIfWanted(OSSL_PARAM params[], const char* name, const uint8_t* iv, size_t length)
{
    OSSL_PARAM* p = OSSL_PARAM_locate(params, name);
    return p == nullptr || OSSL_PARAM_set_octet_ptr(p, iv, length) ||
           OSSL_PARAM_set_octet_string(p, iv, length);
}

constexpr unsigned int EvpMode(IdeaMode mode)
{
    switch (mode) {
    case IdeaMode::Ecb:
        return EVP_CIPH_ECB_MODE;
    case IdeaMode::Cbc:
        return EVP_CIPH_CBC_MODE;
    case IdeaMode::Ofb:
        return EVP_CIPH_OFB_MODE;
    case IdeaMode::Cfb:
        return EVP_CIPH_CFB_MODE;
    }
    // None of the four modes gets here; it gives the function a value on every path.
    return 0;
}

// With no context to ask, this repeats the rules of IvLength and BlockSize in IdeaCipherCtx and
// must change with them. CBC reports an IV of 8 and a block of 8, OFB an IV of 8 and a block of 1.
template <IdeaMode M> int GetParams(OSSL_PARAM params[])
{
    const bool block = M == IdeaMode::Ecb || M == IdeaMode::Cbc;
    const size_t ivLength = M == IdeaMode::Ecb ? 0 : IdeaCipherCtx::kBlockSize;
    return SetCipherParams(params, {EvpMode(M), IdeaCipherCtx::kKeyLength, ivLength,
                                    block ? IdeaCipherCtx::kBlockSize : size_t{1}, false});
}

int GetCtxParams(void* vctx, OSSL_PARAM params[])
{
    const IdeaCipherCtx* ctx = Ctx(vctx);
    // The chain stops at the first parameter that cannot be set. The IV is the one given to Init,
    // the updated IV the current chaining value; in ECB both have length 0.
    return SetIfWanted(params, OSSL_CIPHER_PARAM_KEYLEN, IdeaCipherCtx::kKeyLength) &&
           SetIfWanted(params, OSSL_CIPHER_PARAM_IVLEN, ctx->IvLength()) &&
           SetIfWanted(params, OSSL_CIPHER_PARAM_PADDING, static_cast<unsigned int>(ctx->Padding())) &&
           SetIfWanted(params, OSSL_CIPHER_PARAM_NUM, ctx->Num()) &&
           SetIvIfWanted(params, OSSL_CIPHER_PARAM_IV, ctx->OriginalIv(), ctx->IvLength()) &&
           SetIvIfWanted(params, OSSL_CIPHER_PARAM_UPDATED_IV, ctx->UpdatedIv(), ctx->IvLength());
}

// Only names and types count here, so the data pointers are null. Keep the list in step with
// GetCtxParams.
const OSSL_PARAM kGettableCtxParams[] = {
    OSSL_PARAM_size_t(OSSL_CIPHER_PARAM_KEYLEN, nullptr),
    OSSL_PARAM_size_t(OSSL_CIPHER_PARAM_IVLEN, nullptr),
    OSSL_PARAM_uint(OSSL_CIPHER_PARAM_PADDING, nullptr),
    OSSL_PARAM_uint(OSSL_CIPHER_PARAM_NUM, nullptr),
    OSSL_PARAM_octet_string(OSSL_CIPHER_PARAM_IV, nullptr, 0),
    OSSL_PARAM_octet_string(OSSL_CIPHER_PARAM_UPDATED_IV, nullptr, 0),
    OSSL_PARAM_END,
};

const OSSL_PARAM* GettableCtxParams(void* /*cctx*/, void* /*providerCtx*/)
{
    return kGettableCtxParams;
}

const OSSL_PARAM kSettableCtxParams[] = {
    OSSL_PARAM_uint(OSSL_CIPHER_PARAM_PADDING, nullptr),
    OSSL_PARAM_uint(OSSL_CIPHER_PARAM_NUM, nullptr),
    OSSL_PARAM_size_t(OSSL_CIPHER_PARAM_KEYLEN, nullptr),
    OSSL_PARAM_END,
};

const OSSL_PARAM* SettableCtxParams(void* /*cctx*/, void* /*providerCtx*/)
{
    return kSettableCtxParams;
}

// One static table per mode, ended by the zero entry. The DUPCTX entry is what lets
// EVP_CIPHER_CTX_copy work on these ciphers.
template <IdeaMode M> const OSSL_DISPATCH* CipherFunctions()
{
    static const OSSL_DISPATCH functions[] = {
        Entry(OSSL_FUNC_CIPHER_NEWCTX, &NewCtx<M>),
        Entry(OSSL_FUNC_CIPHER_FREECTX, &FreeCtx),
        Entry(OSSL_FUNC_CIPHER_DUPCTX, &DupCtx),
        Entry(OSSL_FUNC_CIPHER_ENCRYPT_INIT, &EncryptInit),
        Entry(OSSL_FUNC_CIPHER_DECRYPT_INIT, &DecryptInit),
        Entry(OSSL_FUNC_CIPHER_UPDATE, &Update),
        Entry(OSSL_FUNC_CIPHER_FINAL, &Final),
        Entry(OSSL_FUNC_CIPHER_CIPHER, &Cipher),
        Entry(OSSL_FUNC_CIPHER_GET_PARAMS, &GetParams<M>),
        Entry(OSSL_FUNC_CIPHER_GETTABLE_PARAMS, &CipherGettableParams),
        Entry(OSSL_FUNC_CIPHER_GET_CTX_PARAMS, &GetCtxParams),
        Entry(OSSL_FUNC_CIPHER_GETTABLE_CTX_PARAMS, &GettableCtxParams),
        Entry(OSSL_FUNC_CIPHER_SET_CTX_PARAMS, &SetCtxParams),
        Entry(OSSL_FUNC_CIPHER_SETTABLE_CTX_PARAMS, &SettableCtxParams),
        {0, nullptr},
    };
    return functions;
}

// The names and aliases are OpenSSL's own for IDEA, so code that asks for "IDEA-CBC" or "IDEA"
// finds these.
const OSSL_ALGORITHM* Algorithms()
{
    // Colons separate the names one cipher answers to, the dotted one being its OID. The null row
    // ends the list.
    static const OSSL_ALGORITHM algorithms[] = {
        {"IDEA-ECB", kIdeaProperty, CipherFunctions<IdeaMode::Ecb>(), "IDEA in ECB mode"},
        {"IDEA-CBC:IDEA:1.3.6.1.4.1.188.7.1.1.2", kIdeaProperty, CipherFunctions<IdeaMode::Cbc>(),
         "IDEA in CBC mode"},
        {"IDEA-OFB:IDEA-OFB64", kIdeaProperty, CipherFunctions<IdeaMode::Ofb>(), "IDEA in 64-bit OFB mode"},
        {"IDEA-CFB:IDEA-CFB64", kIdeaProperty, CipherFunctions<IdeaMode::Cfb>(), "IDEA in 64-bit CFB mode"},
        {nullptr, nullptr, nullptr, nullptr},
    };
    return algorithms;
}

const OSSL_PARAM kProviderGettable[] = {
    OSSL_PARAM_utf8_ptr(OSSL_PROV_PARAM_NAME, nullptr, 0),
    OSSL_PARAM_utf8_ptr(OSSL_PROV_PARAM_VERSION, nullptr, 0),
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
    // Only the pointer is stored, so the text must outlive the call, as a string literal does.
    if (p != nullptr && !OSSL_PARAM_set_utf8_ptr(p, "Varnel IDEA provider (libgcrypt)"))
        return 0;
    // libgcrypt's version, loading it when asked.
    p = OSSL_PARAM_locate(params, OSSL_PROV_PARAM_VERSION);
    // A request that leaves out the version does not load the library. If loading fails, the
    // version reads "unavailable" and the call can still succeed.
    const GcryptLibrary* gcrypt = p != nullptr ? Gcrypt() : nullptr;
    if (p != nullptr &&
        !OSSL_PARAM_set_utf8_ptr(p, gcrypt != nullptr ? gcrypt->checkVersion(nullptr) : "unavailable"))
        return 0;
    return SetIfWanted(params, OSSL_PROV_PARAM_STATUS, 1);
}

// Nothing to free: the provider context is a static int.
void Teardown(void* /*providerCtx*/) {}

const OSSL_DISPATCH kProviderFunctions[] = {
    Entry(OSSL_FUNC_PROVIDER_TEARDOWN, &Teardown),
    Entry(OSSL_FUNC_PROVIDER_GETTABLE_PARAMS, &ProviderGettableParams),
    Entry(OSSL_FUNC_PROVIDER_GET_PARAMS, &ProviderGetParams),
    Entry(OSSL_FUNC_PROVIDER_QUERY_OPERATION, &QueryCiphers<&Algorithms>),
    {0, nullptr},
};

} // namespace

int IdeaProviderInit(const OSSL_CORE_HANDLE* /*handle*/, const OSSL_DISPATCH* /*in*/,
                     const OSSL_DISPATCH** out, void** providerCtx)
{
    // libgcrypt is loaded by the first cipher context, not here: loading the provider is part of
    // every start, using IDEA is not.
    *out = kProviderFunctions;
    // Nothing per provider is kept; the core only needs a non-null context.
    static int context = 0;
    *providerCtx = &context;
    return 1;
}

} // namespace Veltra
