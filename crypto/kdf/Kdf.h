#pragma once

#include <cstdint>
#include <span>

#include <openssl/evp.h>

class AutoBuff;

// The key derivations as functions of their inputs, filling out whole: the cipher context derives
// its key with them, and raw output of any length comes from them. An empty pass phrase or salt is
// a valid input. Each returns false when the derivation refuses its parameters, and then leaves
// out zeroed.
namespace Veltra {

[[nodiscard]] bool Scrypt(const AutoBuff& pass, const AutoBuff& salt, int32_t n, int32_t r, int32_t p,
                          uint64_t maxMemory, std::span<uint8_t> out);
[[nodiscard]] bool Pbkdf2(const AutoBuff& pass, const AutoBuff& salt, const EVP_MD* digest,
                          int32_t iterations, std::span<uint8_t> out);
// The pass phrase's bytes stand in for the already encoded (BMP) password of RFC 7292 B.2.
[[nodiscard]] bool Pkcs12KeyGen(const AutoBuff& pass, const AutoBuff& salt, const EVP_MD* digest,
                                int32_t iterations, int32_t id, std::span<uint8_t> out);
// EVP_BytesToKey's stream of bytes, of any length: D1 = H^count(pass || salt) and
// Di = H^count(D(i-1) || pass || salt), where a count of 0 hashes once as 1 does. The salt's
// first 8 bytes count, a shorter one padded with zero bytes; an empty salt means none.
[[nodiscard]] bool BytesToKey(const AutoBuff& pass, const AutoBuff& salt, const EVP_MD* digest, int32_t count,
                              std::span<uint8_t> out);

// Folds the pass phrase and then the salt, every byte of both, into out, which is zeroed first:
// byte i of the run is XORed into out[i % out.size()].
void XorFold(const AutoBuff& pass, const AutoBuff& salt, std::span<uint8_t> out);
// Random bytes from the library's generator; false (out zeroed) when it gives none.
[[nodiscard]] bool RandomBytes(std::span<uint8_t> out);

} // namespace Veltra
