#pragma once

#include <cstdint>

#include <openssl/evp.h>

class AutoBuff;

namespace Veltra {

// Digest of a buffer: 0 success, 1 nothing to do, 3 no room, 13 digest failed.
int DigestBuffer(AutoBuff& out, const AutoBuff& data, const EVP_MD* digest, int form, int32_t requested);
bool VerifyDigestBuffer(const AutoBuff& expected, const AutoBuff& data, const EVP_MD* digest,
                        int32_t requested);

// MAC of bytes; type is EVP_PKEY_HMAC, EVP_PKEY_CMAC, EVP_PKEY_POLY1305 or EVP_PKEY_SIPHASH.
// Returns 0 on success, else one of the codes -2 to 12.
int ComputeMac(AutoBuff& out, int type, const EVP_MD* digest, const EVP_CIPHER* cipher,
               const uint8_t* key, int keyLength, const uint8_t* data, int dataLength, int form);
int MacBuffer(AutoBuff& out, const AutoBuff& data, const AutoBuff& key, int type, const EVP_MD* digest,
              int form);
bool VerifyMacBuffer(const AutoBuff& expected, const AutoBuff& data, const AutoBuff& key, int type,
                     const EVP_MD* digest);

} // namespace Veltra
