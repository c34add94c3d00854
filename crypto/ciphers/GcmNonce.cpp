#include "crypto/ciphers/GcmNonce.h"

#include <openssl/obj_mac.h>

#include "buffer/WipeBytes.h"

namespace Veltra {

namespace {

// An element of GF(2^128) as GCM writes it: bit 0 is the most significant bit of byte 0, and
// hi holds bytes 0 to 7, big-endian.
struct Element {
    uint64_t hi = 0;
    uint64_t lo = 0;
};

Element Load(const uint8_t* bytes)
{
    Element e;
    for (int i = 0; i < 8; ++i) {
        e.hi = (e.hi << 8) | bytes[i];
        e.lo = (e.lo << 8) | bytes[8 + i];
    }
    return e;
}

void Store(Element e, uint8_t* bytes)
{
    for (int i = 7; i >= 0; --i) {
        bytes[i] = static_cast<uint8_t>(e.hi);
        bytes[8 + i] = static_cast<uint8_t>(e.lo);
        e.hi >>= 8;
        e.lo >>= 8;
    }
}

Element Add(Element a, Element b)
{
    return {a.hi ^ b.hi, a.lo ^ b.lo};
}

// SP 800-38D §6.3, algorithm 1.
Element Multiply(Element x, Element y)
{
    Element z;
    Element v = y;
    for (int i = 0; i < 128; ++i) {
        const uint64_t word = i < 64 ? x.hi : x.lo;
        if ((word >> (63 - i % 64)) & 1)
            z = Add(z, v);
        const bool carry = (v.lo & 1) != 0;
        v.lo = (v.lo >> 1) | (v.hi << 63);
        v.hi >>= 1;
        if (carry)
            v.hi ^= 0xE100000000000000u;
    }
    return z;
}

// a^(2^128 - 2), the inverse of a non-zero a; 0 for 0.
Element Inverse(Element a)
{
    Element result{0x8000000000000000u, 0}; // 1
    for (int bit = 0; bit < 128; ++bit) {
        result = Multiply(result, result);
        if (bit < 127)
            result = Multiply(result, a);
    }
    return result;
}

const EVP_CIPHER* BlockCipherOf(const EVP_CIPHER* gcm)
{
    switch (EVP_CIPHER_get_nid(gcm)) {
    case NID_aes_128_gcm:
        return EVP_aes_128_ecb();
    case NID_aes_192_gcm:
        return EVP_aes_192_ecb();
    case NID_aes_256_gcm:
        return EVP_aes_256_ecb();
    case NID_aria_128_gcm:
        return EVP_aria_128_ecb();
    case NID_aria_192_gcm:
        return EVP_aria_192_ecb();
    case NID_aria_256_gcm:
        return EVP_aria_256_ecb();
    default:
        return nullptr;
    }
}

// H, the block cipher of the zero block.
bool HashKey(const EVP_CIPHER* gcm, const uint8_t* key, uint8_t (&h)[kGcmBlock])
{
    const EVP_CIPHER* block = BlockCipherOf(gcm);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const uint8_t zero[kGcmBlock] = {};
    int outl = 0;
    const bool ok = block != nullptr && ctx != nullptr &&
                    EVP_EncryptInit_ex(ctx, block, nullptr, key, nullptr) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
                    EVP_EncryptUpdate(ctx, h, &outl, zero, sizeof zero) == 1 && outl == kGcmBlock;
    // Freeing the context wipes its key schedule.
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

} // namespace

bool ShortGcmNonce(const EVP_CIPHER* gcm, const uint8_t* key, std::span<const uint8_t> nonce,
                   uint8_t (&out)[kGcmBlock])
{
    uint8_t bytes[kGcmBlock] = {};
    if (!HashKey(gcm, key, bytes))
        return false;
    Element h = Load(bytes);

    // J0 = GHASH_H(N || 0^s || [8 len(N)]_64), over the nonce's whole blocks, its last part block
    // padded with zero bytes, and the length block.
    Element j0;
    for (size_t at = 0; at < nonce.size(); at += kGcmBlock) {
        WipeBytes(bytes, sizeof bytes);
        for (size_t i = 0; i < kGcmBlock && at + i < nonce.size(); ++i)
            bytes[i] = nonce[at + i];
        j0 = Multiply(Add(j0, Load(bytes)), h);
    }
    j0 = Multiply(Add(j0, Element{0, 8 * static_cast<uint64_t>(nonce.size())}), h);

    const Element lengthBlock{0, 8 * kGcmBlock};
    Element x = Multiply(Add(j0, Multiply(lengthBlock, h)), Inverse(Multiply(h, h)));
    Store(x, out);
    // H lets whoever knows it forge tags.
    WipeBytes(bytes, sizeof bytes);
    WipeBytes(&h, sizeof h);
    WipeBytes(&j0, sizeof j0);
    WipeBytes(&x, sizeof x);
    return true;
}

} // namespace Veltra
