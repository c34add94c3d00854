#include "SymCryptoCtx.h"

#include <cstring>

#include <openssl/crypto.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>

#include "buffer/AutoBuff.h"

namespace Veltra {

namespace {

// OpenSSL treats a null pass phrase or salt as "parameter missing" in some of its KDFs, while an
// empty one is a valid input; both therefore go in as this text with length 0.
const char kEmpty[] = "";

const char* PassText(const AutoBuff& pass)
{
    return pass.Length() > 0 ? reinterpret_cast<const char*>(pass.Data()) : kEmpty;
}

size_t PassLength(const AutoBuff& pass)
{
    return pass.Length() > 0 ? static_cast<size_t>(pass.Length()) : 0;
}

const uint8_t* SaltBytes(const AutoBuff& salt)
{
    return salt.Length() > 0 ? salt.Data() : reinterpret_cast<const uint8_t*>(kEmpty);
}

int SaltLength(const AutoBuff& salt)
{
    return salt.Length() > 0 ? salt.Length() : 0;
}

// Conversion of a signed parameter to scrypt's unsigned 64-bit one keeps the sign-extended bit
// pattern, so a negative value becomes a huge number that OpenSSL refuses.
uint64_t Widen(int32_t value)
{
    return static_cast<uint64_t>(static_cast<int64_t>(value));
}

// XORs the bytes into key, byte i of the run going to key[i % keyLength]; returns the index after
// the last byte.
int FoldBytes(uint8_t* key, int keyLength, const AutoBuff& bytes, int i)
{
    for (int32_t j = 0; j < bytes.Length(); ++j, ++i)
        key[i % keyLength] ^= bytes.Data()[j];
    return i;
}

} // namespace

bool SymCryptoCtx::DeriveScrypt(const AutoBuff& pass, const AutoBuff& salt, int32_t n, int32_t r, int32_t p,
                                int32_t maxMemory)
{
    OPENSSL_cleanse(key, sizeof key);
    return EVP_PBE_scrypt(PassText(pass), PassLength(pass), SaltBytes(salt),
                          static_cast<size_t>(SaltLength(salt)), Widen(n), Widen(r), Widen(p),
                          Widen(maxMemory), key, static_cast<size_t>(KeyLength())) > 0;
}

bool SymCryptoCtx::DerivePbkdf2(const AutoBuff& pass, const AutoBuff& salt, const EVP_MD* digest,
                                int32_t iterations)
{
    OPENSSL_cleanse(key, sizeof key);
    return PKCS5_PBKDF2_HMAC(PassText(pass), static_cast<int>(PassLength(pass)), SaltBytes(salt),
                             SaltLength(salt), iterations, digest, KeyLength(), key) > 0;
}

bool SymCryptoCtx::DerivePkcs12(const AutoBuff& pass, const AutoBuff& salt, const EVP_MD* digest,
                                int32_t iterations, int32_t id)
{
    OPENSSL_cleanse(key, sizeof key);
    // The bytes stand in for the already-encoded (BMP) password of RFC 7292 B.2: no conversion,
    // no terminating zero pair.
    auto* passBytes = reinterpret_cast<unsigned char*>(const_cast<char*>(PassText(pass)));
    auto* saltBytes = const_cast<unsigned char*>(SaltBytes(salt));
    return PKCS12_key_gen_uni(passBytes, static_cast<int>(PassLength(pass)), saltBytes, SaltLength(salt), id,
                              iterations, KeyLength(), key, digest) > 0;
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
    const int result =
        EVP_BytesToKey(cipher, digest, saltArg, reinterpret_cast<const unsigned char*>(PassText(pass)),
                       static_cast<int>(PassLength(pass)), count, key, iv);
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
    const int keyLength = KeyLength();
    // Without a cipher there is no key to fold into (and no modulus to fold by).
    if (keyLength < 1)
        return true;
    // The salt continues the running index where the pass phrase ended.
    const int next = FoldBytes(key, keyLength, pass, 0);
    FoldBytes(key, keyLength, salt, next);
    return true;
}

} // namespace Veltra
