#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <span>

#include "crypto/catalogue/CipherTable.h"

class AutoBuff;

namespace Veltra {

class SymCryptoCtx;

// The methods of key generation, each listed once, in the order the window lists them, with the
// name it lists: the enum, the count and the name table below are made from this list.
#define VELTRA_KEY_METHODS(METHOD)                                                                           \
    METHOD(Scrypt, "SCrypt")                                                                                 \
    METHOD(Pbkdf2, "PBKDF2")                                                                                 \
    METHOD(Pkcs12, "PKCS12")                                                                                 \
    METHOD(BytesToKey, "BytesToKey")                                                                         \
    METHOD(Random, "Random")                                                                                 \
    METHOD(Simple, "Simple")

// The command line's derivations beyond the window's list, after it so that the window's list and
// count stay: HKDF whole and its two steps (RFC 5869), SP 800-108's counter-mode KBKDF, ANSI
// X9.63's KDF and the three Argon2 types (RFC 9106). They give raw output only (derive --length).
#define VELTRA_MORE_KEY_METHODS(METHOD)                                                                      \
    METHOD(Hkdf, "HKDF")                                                                                     \
    METHOD(HkdfExtract, "HKDF-Extract")                                                                      \
    METHOD(HkdfExpand, "HKDF-Expand")                                                                        \
    METHOD(Kbkdf, "KBKDF")                                                                                   \
    METHOD(X963, "X963")                                                                                     \
    METHOD(Argon2id, "Argon2id")                                                                             \
    METHOD(Argon2i, "Argon2i")                                                                               \
    METHOD(Argon2d, "Argon2d")

#define VELTRA_METHOD_NAME(name, text) name,
#define VELTRA_METHOD_ID(name, text) KeyMethod::name,
#define VELTRA_METHOD_TEXT(name, text) text,

enum class KeyMethod : int {
    VELTRA_KEY_METHODS(VELTRA_METHOD_NAME) VELTRA_MORE_KEY_METHODS(VELTRA_METHOD_NAME)
};
inline constexpr KeyMethod AllKeyMethods[] = {VELTRA_KEY_METHODS(VELTRA_METHOD_ID)};
inline constexpr const char* KeyMethodNames[] = {VELTRA_KEY_METHODS(VELTRA_METHOD_TEXT)};
inline constexpr KeyMethod MoreKeyMethods[] = {VELTRA_MORE_KEY_METHODS(VELTRA_METHOD_ID)};
inline constexpr const char* MoreKeyMethodNames[] = {VELTRA_MORE_KEY_METHODS(VELTRA_METHOD_TEXT)};

#undef VELTRA_METHOD_NAME
#undef VELTRA_METHOD_ID
#undef VELTRA_METHOD_TEXT
#undef VELTRA_KEY_METHODS
#undef VELTRA_MORE_KEY_METHODS

constexpr int KeyMethodCount = static_cast<int>(std::size(AllKeyMethods));

// The method's position in the window's list.
constexpr int Index(KeyMethod method)
{
    return static_cast<int>(method);
}
constexpr const char* DisplayName(KeyMethod method)
{
    return Index(method) < KeyMethodCount ? KeyMethodNames[Index(method)]
                                          : MoreKeyMethodNames[Index(method) - KeyMethodCount];
}
// The command line's own methods, which give raw output only.
constexpr bool IsMoreMethod(KeyMethod method)
{
    return Index(method) >= KeyMethodCount;
}
constexpr bool IsArgon2(KeyMethod method)
{
    return method == KeyMethod::Argon2id || method == KeyMethod::Argon2i || method == KeyMethod::Argon2d;
}
constexpr bool IsHkdf(KeyMethod method)
{
    return method == KeyMethod::Hkdf || method == KeyMethod::HkdfExtract || method == KeyMethod::HkdfExpand;
}

// What a method reads besides the bound cipher; GenerateKey ignores the rest.
constexpr bool UsesPassPhrase(KeyMethod method)
{
    return method != KeyMethod::Random;
}
constexpr bool UsesSalt(KeyMethod method)
{
    return method != KeyMethod::Random && method != KeyMethod::Simple && method != KeyMethod::HkdfExpand &&
           method != KeyMethod::Kbkdf && method != KeyMethod::X963;
}
// The digest and the iteration count.
constexpr bool UsesDigest(KeyMethod method)
{
    return method == KeyMethod::Pbkdf2 || method == KeyMethod::Pkcs12 || method == KeyMethod::BytesToKey;
}
// The digest alone: HKDF's, X9.63's and KBKDF's HMAC.
constexpr bool UsesDigestOnly(KeyMethod method)
{
    return IsHkdf(method) || method == KeyMethod::Kbkdf || method == KeyMethod::X963;
}
// HKDF's info, KBKDF's fixed input data, X9.63's shared info.
constexpr bool UsesInfo(KeyMethod method)
{
    return method == KeyMethod::Hkdf || method == KeyMethod::HkdfExpand || method == KeyMethod::Kbkdf ||
           method == KeyMethod::X963;
}
// The exponent of N, r and p.
constexpr bool UsesScryptCost(KeyMethod method)
{
    return method == KeyMethod::Scrypt;
}
constexpr bool UsesPkcs12Id(KeyMethod method)
{
    return method == KeyMethod::Pkcs12;
}

// The parameters of every method, each starting at the value the window and varnel-cli start
// with. BLAKE2s-256 is the first catalogue digest a derivation may use.
struct KeyGenParams {
    static constexpr DigestId kFirstKdfDigest = DigestId::Blake2s;

    KeyMethod method = KeyMethod::Scrypt;
    DigestId digest = kFirstKdfDigest;
    int32_t iterations = 1000;
    int32_t pkcs12Id = 1;
    uint32_t scryptExponent = 14;
    int32_t scryptR = 8;
    int32_t scryptP = 1;
    // The most memory scrypt may take, in bytes: kScryptMemoryLimit, which varnel-cli's --max-mem
    // raises.
    uint64_t scryptMemoryLimit = 0x20000000;

    // The command line's methods. RFC 9106 §4's second recommended choice (64 MiB, 3 passes,
    // 4 lanes), within the memory limit above, which bounds Argon2 as it bounds scrypt.
    uint32_t argon2MemoryKiB = 65536;
    uint32_t argon2Passes = 3;
    uint32_t argon2Lanes = 4;
    // HKDF's info, KBKDF's fixed input data, X9.63's shared info; Argon2's secret K and
    // associated data X. Views of buffers the caller keeps.
    std::span<const uint8_t> info;
    std::span<const uint8_t> secret;
    std::span<const uint8_t> associated;
    // KBKDF: CMAC with this cipher instead of HMAC with the digest.
    std::optional<CipherId> cmacCipher;
};

// 512 MiB, sixteen times the library's default: enough for exponent 18 with r = 8.
constexpr int32_t kScryptMemoryLimit = 0x20000000;
static_assert(KeyGenParams().scryptMemoryLimit == kScryptMemoryLimit,
              "scrypt's limit starts at the window's");
// 2^31 does not fit the signed 32-bit N the derivation takes.
constexpr uint32_t kLargestScryptExponent = 30;

// What GenerateKey did. No caller may drop one; the attribute has a declaration of its own, which
// clang-format keeps tidy.
enum class [[nodiscard]] KeyGenStatus : int;
enum class KeyGenStatus : int {
    Ok,
    RandomFailed,  // the random generator gave no bytes (key or IV)
    NoDigest,      // the digest index names no digest
    BadIterations, // the derivation refused an iteration count below 1
    DigestRefused, // the derivation refused the digest (XOF digests, for one)
    BadScryptR,    // r below 1
    BadScryptP,    // p below 1
    BadScryptN,    // exponent above kLargestScryptExponent
    ScryptRefused, // scrypt refused N, r and p (memory limit, N >= 2^(16 r), ...)
    KdfRefused,    // HKDF, KBKDF or X9.63 refused its inputs (an empty key, a length, ...)
    Argon2Refused, // Argon2 refused its parameters, or its memory is over the limit
};

// Fills the key of the cipher bound to ctx by the chosen method and, when ivWanted, its IV:
// drawn at random before the key is derived, except that BytesToKey derives it and Random draws
// it with the key. The salt is ignored by Random and Simple; an empty salt means none. On a
// failure the context's key and IV are not a result and must not be shown.
KeyGenStatus GenerateKey(SymCryptoCtx& ctx, const KeyGenParams& params, const AutoBuff& pass,
                         const AutoBuff& salt, bool ivWanted);

// Bytes scrypt needs for N = 2^exponent, r and p, as OpenSSL counts them against the limit.
uint64_t ScryptMemoryNeed(uint32_t exponent, int32_t r, int32_t p);

// Fills all of out with the raw output of the chosen method, from the parameters GenerateKey takes:
// scrypt, PBKDF2, PKCS#12 key generation (params.pkcs12Id), BytesToKey (its key-and-IV stream),
// random bytes, or Simple's folding of the pass phrase. On a failure out is zeroed.
KeyGenStatus DeriveBytes(const KeyGenParams& params, const AutoBuff& pass, const AutoBuff& salt,
                         std::span<uint8_t> out);

} // namespace Veltra
