#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <openssl/evp.h>

#include "crypto/catalogue/CipherTable.h"

// The key derivations of the library's EVP_KDF interface and of libargon2, as functions of their
// inputs filling out whole, for the command line's derive: HKDF (RFC 5869), SP 800-108's
// counter-mode KBKDF, ANSI X9.63's KDF and Argon2 (RFC 9106). Each returns false when the
// derivation refuses its inputs, and then leaves out zeroed.
namespace Veltra {

using ByteSpan = std::span<const uint8_t>;

enum class HkdfStep { ExtractAndExpand, ExtractOnly, ExpandOnly };
// ikm is the input keying material, or the pseudorandom key for ExpandOnly; an empty salt means
// HashLen zero bytes (RFC 5869 §2.2). ExtractOnly gives the digest's length only.
[[nodiscard]] bool Hkdf(HkdfStep step, const EVP_MD* digest, ByteSpan ikm, ByteSpan salt, ByteSpan info,
                        std::span<uint8_t> out);

// Counter mode with a 32-bit counter before the fixed input data, as OpenSSL 3.0 builds it:
// K(i) = PRF(key, [i]_32 || fixed), the PRF HMAC with digest, or CMAC with cmacCipher when set.
[[nodiscard]] bool KbkdfCounter(const EVP_MD* digest, std::optional<CipherId> cmacCipher, ByteSpan key,
                                ByteSpan fixed, std::span<uint8_t> out);

// K(i) = H(Z || [i]_32 || SharedInfo), i from 1.
[[nodiscard]] bool X963Kdf(const EVP_MD* digest, ByteSpan z, ByteSpan sharedInfo, std::span<uint8_t> out);

enum class Argon2Type { Argon2d = 0, Argon2i = 1, Argon2id = 2 };
struct Argon2Cost {
    uint32_t memoryKiB = 0; // m
    uint32_t passes = 0;    // t
    uint32_t lanes = 0;     // p
};
// Version 1.3 (0x13). The secret K and associated data X may be empty. error, when not null, gets
// the library's reason on a refusal ("Salt is too short", "Memory cost is too small", ...).
[[nodiscard]] bool Argon2Derive(Argon2Type type, Argon2Cost cost, ByteSpan pass, ByteSpan salt,
                                ByteSpan secret, ByteSpan associated, std::span<uint8_t> out,
                                std::string* error);
// ByteSpan the derivation takes for its memory: m KiB, rounded down to 4 p blocks of 1 KiB as the
// library rounds it.
uint64_t Argon2MemoryNeed(Argon2Cost cost);

} // namespace Veltra
