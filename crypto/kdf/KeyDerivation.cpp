/*
 * Fills the key array of the cipher context, and in some methods its IV, from a pass phrase or the
 * random generator. The pass phrase methods leave the computing to the functions of Kdf.h and take
 * from them no more than the bound cipher's lengths. They clear the whole array first, so no bytes
 * of an earlier, longer key stay behind.
 */
#include "crypto/ciphers/SymCryptoCtx.h"

#include <cstring>

#include <openssl/rand.h>

#include "crypto/kdf/Kdf.h"
#include "buffer/AutoBuff.h"
#include "buffer/WipeBytes.h"

namespace Veltra {

std::span<uint8_t> SymCryptoCtx::KeyStorage()
{
    const int length = KeyLength();
    return {key, length > 0 ? static_cast<size_t>(length) : 0};
}

bool SymCryptoCtx::DeriveScrypt(const AutoBuff& pass, const AutoBuff& salt, int32_t n, int32_t r, int32_t p,
                                uint64_t maxMemory)
{
    // The IV is left alone, since GenerateKey may have drawn it already.
    WipeBytes(key, sizeof key);
    return Scrypt(pass, salt, n, r, p, maxMemory, KeyStorage());
}

bool SymCryptoCtx::DerivePbkdf2(const AutoBuff& pass, const AutoBuff& salt, const EVP_MD* digest,
                                int32_t iterations)
{
    WipeBytes(key, sizeof key);
    return Pbkdf2(pass, salt, digest, iterations, KeyStorage());
}

bool SymCryptoCtx::DerivePkcs12(const AutoBuff& pass, const AutoBuff& salt, const EVP_MD* digest,
                                int32_t iterations, int32_t id)
{
    WipeBytes(key, sizeof key);
    return Pkcs12KeyGen(pass, salt, digest, iterations, id, KeyStorage());
}

bool SymCryptoCtx::DeriveBytesToKey(const AutoBuff& pass, const EVP_MD* digest, const uint8_t* salt,
                                    int32_t saltLength, int32_t count)
{
    WipeBytes(key, sizeof key);
    WipeBytes(iv, sizeof iv);
    if (cipher == nullptr)
        return false;
    // EVP_BytesToKey's stream of bytes (Kdf.h) gives the key, then the IV. The library's own
    // function stops at 16 IV bytes, and XChaCha20-Poly1305's nonce has 24; the stream goes on as
    // its chain does.
    AutoBuff saltBytes;
    if (salt != nullptr && saltLength > 0 && !saltBytes.Assign(salt, saltLength))
        return false;
    const auto keyLength = static_cast<size_t>(KeyLength());
    const auto ivLength = static_cast<size_t>(IvLength());
    uint8_t derived[kKeySize + kIvSize];
    // One stream is cut in two: with a 32-byte digest, a 32-byte key and a 12-byte IV, D1 is the
    // key and the first 12 bytes of D2 are the IV.
    const bool ok = BytesToKey(pass, saltBytes, digest, count, {derived, keyLength + ivLength});
    if (ok) {
        std::memcpy(key, derived, keyLength);
        std::memcpy(iv, derived + keyLength, ivLength);
    }
    WipeBytes(derived, sizeof derived);
    return ok;
}

bool SymCryptoCtx::GenerateRandom(bool withIv)
{
    // Done even when no IV is wanted, so that an earlier one does not stay beside the new key.
    WipeBytes(iv, sizeof iv);
    if (RAND_bytes(key, KeyLength()) != 1)
        return false;
    return !withIv || RAND_bytes(iv, IvLength()) == 1;
}

bool SymCryptoCtx::GenerateRandomIv()
{
    WipeBytes(iv, sizeof iv);
    return RAND_bytes(iv, IvLength()) == 1;
}

// A phrase longer than the key wraps round: with a 32-byte key, byte 32 is XORed onto byte 0.
bool SymCryptoCtx::DeriveSimple(const AutoBuff& pass, const AutoBuff& salt)
{
    WipeBytes(key, sizeof key);
    // Without a cipher there is no key to fold into.
    XorFold(pass, salt, KeyStorage());
    return true;
}

} // namespace Veltra
