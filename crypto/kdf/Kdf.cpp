#include "crypto/kdf/Kdf.h"

#include <algorithm>
#include <cstring>

#include <openssl/pkcs12.h>
#include <openssl/rand.h>

#include "crypto/mac/DigestCtx.h"
#include "buffer/AutoBuff.h"
#include "buffer/WipeBytes.h"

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

bool Done(bool ok, std::span<uint8_t> out)
{
    if (!ok && !out.empty())
        WipeBytes(out.data(), out.size());
    return ok;
}

// RFC 7292 B.2 with an empty pass phrase and salt, which OpenSSL refuses (it cannot allocate their
// empty concatenation I): with I empty, every block A_i is H^c(D), D being v bits of the id byte.
bool Pkcs12OfNothing(const EVP_MD* digest, int32_t iterations, int32_t id, std::span<uint8_t> out)
{
    DigestCtx ctx(digest);
    const int size = ctx.Size();
    const int v = digest != nullptr ? EVP_MD_get_block_size(digest) : 0;
    if (size <= 0 || v <= 0 || (EVP_MD_get_flags(digest) & EVP_MD_FLAG_XOF) != 0)
        return false;
    const auto idByte = static_cast<uint8_t>(id);
    uint8_t block[EVP_MAX_MD_SIZE];
    bool ok = ctx.Init();
    for (int i = 0; ok && i < v; ++i)
        ok = ctx.Update(&idByte, 1);
    ok = ok && ctx.Final(block, size) == size;
    // As OpenSSL's, a count below 1 hashes once.
    for (int32_t round = 1; ok && round < iterations; ++round)
        ok = ctx.Init() && ctx.Update(block, size) && ctx.Final(block, size) == size;
    for (size_t done = 0; ok && done < out.size(); done += static_cast<size_t>(size))
        std::memcpy(out.data() + done, block, std::min(out.size() - done, static_cast<size_t>(size)));
    WipeBytes(block, sizeof block);
    return ok;
}

} // namespace

bool Scrypt(const AutoBuff& pass, const AutoBuff& salt, int32_t n, int32_t r, int32_t p, uint64_t maxMemory,
            std::span<uint8_t> out)
{
    return Done(EVP_PBE_scrypt(PassText(pass), PassLength(pass), SaltBytes(salt),
                               static_cast<size_t>(SaltLength(salt)), Widen(n), Widen(r), Widen(p), maxMemory,
                               out.data(), out.size()) > 0,
                out);
}

bool Pbkdf2(const AutoBuff& pass, const AutoBuff& salt, const EVP_MD* digest, int32_t iterations,
            std::span<uint8_t> out)
{
    if (out.size() > INT32_MAX)
        return Done(false, out);
    return Done(PKCS5_PBKDF2_HMAC(PassText(pass), static_cast<int>(PassLength(pass)), SaltBytes(salt),
                                  SaltLength(salt), iterations, digest, static_cast<int>(out.size()),
                                  out.data()) > 0,
                out);
}

bool Pkcs12KeyGen(const AutoBuff& pass, const AutoBuff& salt, const EVP_MD* digest, int32_t iterations,
                  int32_t id, std::span<uint8_t> out)
{
    if (out.size() > INT32_MAX)
        return Done(false, out);
    if (pass.IsEmpty() && salt.IsEmpty())
        return Done(Pkcs12OfNothing(digest, iterations, id, out), out);
    // No conversion and no terminating zero pair: the bytes are the encoded password.
    auto* passBytes = reinterpret_cast<unsigned char*>(const_cast<char*>(PassText(pass)));
    auto* saltBytes = const_cast<unsigned char*>(SaltBytes(salt));
    return Done(PKCS12_key_gen_uni(passBytes, static_cast<int>(PassLength(pass)), saltBytes, SaltLength(salt),
                                   id, iterations, static_cast<int>(out.size()), out.data(), digest) > 0,
                out);
}

bool BytesToKey(const AutoBuff& pass, const AutoBuff& salt, const EVP_MD* digest, int32_t count,
                std::span<uint8_t> out)
{
    if (digest == nullptr || count < 0)
        return Done(false, out);
    uint8_t salt8[PKCS5_SALT_LEN] = {};
    const bool salted = salt.Length() > 0;
    if (salted)
        std::memcpy(salt8, salt.Data(), std::min(static_cast<size_t>(salt.Length()), sizeof salt8));

    DigestCtx ctx(digest);
    uint8_t block[EVP_MAX_MD_SIZE];
    const int size = ctx.Size();
    bool ok = size > 0;
    size_t done = 0;
    for (bool first = true; ok && done < out.size(); first = false) {
        ok = ctx.Init() && (first || ctx.Update(block, size)) &&
             ctx.Update(reinterpret_cast<const uint8_t*>(PassText(pass)),
                        static_cast<int>(PassLength(pass))) &&
             (!salted || ctx.Update(salt8, sizeof salt8)) && ctx.Final(block, size) == size;
        for (int32_t round = 1; ok && round < count; ++round)
            ok = ctx.Init() && ctx.Update(block, size) && ctx.Final(block, size) == size;
        const size_t take = std::min(out.size() - done, static_cast<size_t>(size));
        if (ok)
            std::memcpy(out.data() + done, block, take);
        done += take;
    }
    WipeBytes(block, sizeof block);
    WipeBytes(salt8, sizeof salt8);
    return Done(ok, out);
}

void XorFold(const AutoBuff& pass, const AutoBuff& salt, std::span<uint8_t> out)
{
    if (out.empty())
        return;
    WipeBytes(out.data(), out.size());
    size_t i = 0;
    for (const AutoBuff* run : {&pass, &salt})
        for (const uint8_t byte : run->Bytes())
            out[i++ % out.size()] ^= byte;
}

bool RandomBytes(std::span<uint8_t> out)
{
    return Done(out.size() <= INT32_MAX && RAND_bytes(out.data(), static_cast<int>(out.size())) == 1, out);
}

} // namespace Veltra
