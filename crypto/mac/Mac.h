#pragma once

#include <cstdint>

#include <openssl/evp.h>

#include "crypto/ciphers/TextForm.h"

class AutoBuff;

namespace Veltra {

// The MAC algorithms, by the library's key type numbers.
enum class MacType : int {
    Hmac = EVP_PKEY_HMAC,
    Cmac = EVP_PKEY_CMAC,
    Poly1305 = EVP_PKEY_POLY1305,
    SipHash = EVP_PKEY_SIPHASH,
};

// What DigestBuffer did. The output is empty unless the result is Ok.
// No caller may drop one; the attribute has a declaration of its own, which clang-format keeps tidy.
enum class [[nodiscard]] DigestResult : int;
enum class DigestResult : int {
    Ok = 0,
    NothingToDo = 1,   // no digest, no data, or a digest output length of 0
    NoRoom = 3,        // no room for the output, or its text form is empty
    DigestFailed = 13, // the digest computation failed
};

// What ComputeMac (and so MacBuffer) did, numbered by the step that failed. The output is empty
// unless the result is Ok.
// No caller may drop one; the attribute has a declaration of its own, which clang-format keeps tidy.
enum class [[nodiscard]] MacResult : int;
enum class MacResult : int {
    XofDigest = -2,        // HMAC with an extendable-output digest
    MissingAlgorithm = -1, // HMAC without a digest, or CMAC without a cipher
    Ok = 0,
    NoKeyContext = 1, // the library has no key method for the type, or no memory
    KeygenInitFailed = 2,
    CipherRefused = 3, // setting the CMAC cipher failed
    KeyRefused = 4,    // for example a key of the wrong length
    KeygenFailed = 5,
    NoDigestContext = 6,
    SignInitFailed = 7,
    SignUpdateFailed = 8,
    LengthFailed = 9, // asking for the MAC's length failed
    NoRoom = 10,
    SignFailed = 11,
    FormFailed = 12, // the output is empty after the text form conversion
};

DigestResult DigestBuffer(AutoBuff& out, const AutoBuff& data, const EVP_MD* digest, TextForm form,
                          int32_t requested);
[[nodiscard]] bool VerifyDigestBuffer(const AutoBuff& expected, const AutoBuff& data, const EVP_MD* digest,
                                      int32_t requested);

MacResult ComputeMac(AutoBuff& out, MacType type, const EVP_MD* digest, const EVP_CIPHER* cipher,
                     const uint8_t* key, int keyLength, const uint8_t* data, int dataLength, TextForm form);
MacResult MacBuffer(AutoBuff& out, const AutoBuff& data, const AutoBuff& key, MacType type,
                    const EVP_MD* digest, TextForm form);
[[nodiscard]] bool VerifyMacBuffer(const AutoBuff& expected, const AutoBuff& data, const AutoBuff& key,
                                   MacType type, const EVP_MD* digest);

} // namespace Veltra
