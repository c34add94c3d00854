#pragma once

#include <cstdint>

namespace Veltra {

// XAES-256-GCM's key for one nonce (C2SP XAES-256-GCM): the CMAC under the AES-256 key of the two
// blocks 00 01 'X' 00 || nonce and 00 02 'X' 00 || nonce, where nonce is the first 12 bytes of the
// 24-byte XAES nonce. Each message is a single whole block, so its CMAC is one AES encryption of
// the block XORed with the subkey K1 (NIST SP 800-38B §6.1, §6.2). False when the library fails;
// out is then zeroes.
[[nodiscard]] bool DeriveXAesKey(const uint8_t* key32, const uint8_t* nonce12, uint8_t* out32);

} // namespace Veltra
