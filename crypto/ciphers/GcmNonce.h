#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <openssl/evp.h>

namespace Veltra {

// GCM takes nonces of any length (SP 800-38D §7.1); the library takes at most this many bytes.
constexpr size_t kLibraryLongestGcmNonce = 128;
constexpr size_t kGcmBlock = 16;

// The 16-byte nonce that gives the library's GCM the same pre-counter block J0 as a longer nonce
// N, so that the library runs GCM under N. For N, J0 = GHASH_H(N || 0^s || [8 len(N)]_64), and a
// 16-byte nonce X gives GHASH_H(X || L) = X H^2 + L H, with L = [128]_64 after 64 zero bits.
// GHASH is linear, so X = (J0 + L H) H^-2, where H is the block cipher of the zero block under the
// key (its GCM cell's cipher in ECB). False when gcm is no GCM cipher the catalogue has or the
// library refuses the key.
[[nodiscard]] bool ShortGcmNonce(const EVP_CIPHER* gcm, const uint8_t* key, std::span<const uint8_t> nonce,
                                 uint8_t (&out)[kGcmBlock]);

} // namespace Veltra
