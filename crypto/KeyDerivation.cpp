#include "SymCryptoCtx.h"

#include <cstring>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "Kdf.h"
#include "buffer/AutoBuff.h"

namespace Veltra {

std::span<uint8_t> SymCryptoCtx::KeyStorage()
{
    const int length = KeyLength();
    return {key, length > 0 ? static_cast<size_t>(length) : 0};
}

bool SymCryptoCtx::DeriveScrypt(const AutoBuff& pass, const AutoBuff& salt, int32_t n, int32_t r, int32_t p,
                                uint64_t maxMemory)
{
    OPENSSL_cleanse(key, sizeof key);
    return Scrypt(pass, salt, n, r, p, maxMemory, KeyStorage());
}

bool SymCryptoCtx::DerivePbkdf2(const AutoBuff& pass, const AutoBuff& salt, const EVP_MD* digest,
                                int32_t iterations)
{
    OPENSSL_cleanse(key, sizeof key);
    return Pbkdf2(pass, salt, digest, iterations, KeyStorage());
}

bool SymCryptoCtx::DerivePkcs12(const AutoBuff& pass, const AutoBuff& salt, const EVP_MD* digest,
                                int32_t iterations, int32_t id)
{
    OPENSSL_cleanse(key, sizeof key);
    return Pkcs12KeyGen(pass, salt, digest, iterations, id, KeyStorage());
}

bool SymCryptoCtx::DeriveBytesToKey(const AutoBuff& pass, const EVP_MD* digest, const uint8_t* salt,
                                    int32_t saltLength, int32_t count)
{
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(iv, sizeof iv);
    // EVP_BytesToKey reads the cipher's lengths without a null check, and a negative count turns
    // into about four billion rounds.
    if (cipher == nullptr || count < 0)
        return false;

    // EVP_BytesToKey always reads 8 salt bytes. A shorter salt is padded with zero bytes, as the
    // OpenSSL command line does with a short -S value, so keys agree with it.
    uint8_t salt8[PKCS5_SALT_LEN] = {};
    const uint8_t* saltArg = nullptr;
    if (salt != nullptr && saltLength > 0) {
        std::memcpy(salt8, salt,
                    static_cast<size_t>(saltLength < PKCS5_SALT_LEN ? saltLength : PKCS5_SALT_LEN));
        saltArg = salt8;
    }
    // The whole pass phrase counts: one given in hex may hold zero bytes.
    static const unsigned char kNoPass[] = "";
    const unsigned char* passBytes = pass.Length() > 0 ? pass.Data() : kNoPass;
    const int result = EVP_BytesToKey(cipher, digest, saltArg, passBytes,
                                      pass.Length() > 0 ? pass.Length() : 0, count, key, iv);
    OPENSSL_cleanse(salt8, sizeof salt8);
    return result > 0;
}

bool SymCryptoCtx::GenerateRandom(bool withIv)
{
    OPENSSL_cleanse(iv, sizeof iv);
    if (RAND_bytes(key, KeyLength()) != 1)
        return false;
    return !withIv || RAND_bytes(iv, IvLength()) == 1;
}

bool SymCryptoCtx::GenerateRandomIv()
{
    OPENSSL_cleanse(iv, sizeof iv);
    return RAND_bytes(iv, IvLength()) == 1;
}

bool SymCryptoCtx::DeriveSimple(const AutoBuff& pass, const AutoBuff& salt)
{
    OPENSSL_cleanse(key, sizeof key);
    // Without a cipher there is no key to fold into.
    XorFold(pass, salt, KeyStorage());
    return true;
}

} // namespace Veltra
