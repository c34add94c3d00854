#pragma once

#include <openssl/core.h>
#include <openssl/evp.h>

namespace Veltra {

// Our built-in OpenSSL provider for the AEAD modes OpenSSL 3.0 lacks or takes only in part, on
// libgcrypt's: AES-128-GCM-SIV and AES-256-GCM-SIV, and AES-128-SIV, AES-192-SIV and AES-256-SIV
// (OpenSSL 3.0's own SIV takes no empty associated-data string and no empty message). They run
// like OpenSSL's AEAD ciphers, so the cipher context streams them as it streams the catalogue's.
constexpr const char* kAeadProviderName = "varnel-aead";
constexpr const char* kAeadProperty = "provider=varnel-aead";

// The mode GCM-SIV reports. OpenSSL 3.0 has none for it; this number follows its last (SIV).
#ifdef EVP_CIPH_GCM_SIV_MODE
constexpr int kGcmSivMode = EVP_CIPH_GCM_SIV_MODE;
#else
constexpr int kGcmSivMode = EVP_CIPH_SIV_MODE + 1;
#endif

// The provider's entry point, for OSSL_PROVIDER_add_builtin.
int AeadProviderInit(const OSSL_CORE_HANDLE* handle, const OSSL_DISPATCH* in, const OSSL_DISPATCH** out,
                     void** providerCtx);

} // namespace Veltra
