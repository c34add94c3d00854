/*
 * Builds a 32-byte key from two CMACs worked out by hand on single-block AES: encrypting a zero
 * block gives L, doubling L gives K1, and K1 masks both messages before they are encrypted.
 */
#include "crypto/kdf/XAesKey.h"

#include <cstring>

#include <openssl/evp.h>

#include "buffer/WipeBytes.h"

namespace Veltra {

namespace {

constexpr int kBlock = 16;

// L shifted left by one bit, 0x87 folded in when its top bit fell out (SP 800-38B §6.1).
void Double(const uint8_t* in, uint8_t* out)
{
    // in and out must be different blocks, since in[0] is tested after the loop has written out.
    for (int i = 0; i < kBlock; ++i)
        out[i] = static_cast<uint8_t>((in[i] << 1) | (i + 1 < kBlock ? in[i + 1] >> 7 : 0));
    if ((in[0] & 0x80) != 0)
        out[kBlock - 1] ^= 0x87;
}

} // namespace

bool DeriveXAesKey(const uint8_t* key32, const uint8_t* nonce12, uint8_t* out32)
{
    // Zeroed first, so every failure below leaves zeroes; out32 must not overlap the key or nonce,
    // which are read later.
    std::memset(out32, 0, 2 * kBlock);
    EVP_CIPHER_CTX* aes = EVP_CIPHER_CTX_new();
    if (aes == nullptr)
        return false;
    // Blocks: L, K1, then the two messages, each encrypted in place.
    uint8_t blocks[4][kBlock] = {};
    int outl = 0;
    bool ok = EVP_EncryptInit_ex(aes, EVP_aes_256_ecb(), nullptr, key32, nullptr) == 1 &&
              EVP_CIPHER_CTX_set_padding(aes, 0) == 1 &&
              EVP_EncryptUpdate(aes, blocks[0], &outl, blocks[0], kBlock) == 1;
    if (ok) {
        Double(blocks[0], blocks[1]);
        for (int i = 0; i < 2; ++i) {
            uint8_t* message = blocks[2 + i];
            message[0] = 0x00;
            message[1] = static_cast<uint8_t>(i + 1);
            message[2] = 'X';
            message[3] = 0x00;
            std::memcpy(message + 4, nonce12, 12);
            for (int j = 0; j < kBlock; ++j)
                message[j] ^= blocks[1][j];
        }
        // ECB treats the two adjacent blocks independently, so one 32-byte call gives both halves.
        ok = EVP_EncryptUpdate(aes, blocks[2], &outl, blocks[2], 2 * kBlock) == 1 && outl == 2 * kBlock;
    }
    if (ok)
        std::memcpy(out32, blocks[2], 2 * kBlock);
    WipeBytes(blocks, sizeof blocks);
    EVP_CIPHER_CTX_free(aes);
    return ok;
}

} // namespace Veltra
