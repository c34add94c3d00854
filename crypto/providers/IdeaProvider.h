#pragma once

#include <openssl/core.h>

namespace Veltra {

// Our built-in OpenSSL provider for IDEA, whose ciphers IDEA-ECB, IDEA-CBC, IDEA-OFB and IDEA-CFB
// (64-bit feedback) behave like OpenSSL's own and run on libgcrypt's block cipher.
constexpr const char* kIdeaProviderName = "varnel-idea";
constexpr const char* kIdeaProperty = "provider=varnel-idea";

// The provider's entry point, for OSSL_PROVIDER_add_builtin.
int IdeaProviderInit(const OSSL_CORE_HANDLE* handle, const OSSL_DISPATCH* in, const OSSL_DISPATCH** out,
                     void** providerCtx);

} // namespace Veltra
