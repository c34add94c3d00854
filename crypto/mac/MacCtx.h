#pragma once

#include <cstdint>
#include <span>

#include <openssl/evp.h>

#include "crypto/mac/Mac.h"

class AutoBuff;

namespace Veltra {

// One MAC computation over a message given in pieces: Start with the algorithm and key, Update with
// each piece (none for the empty message), then Finish. The results are numbered by the step that
// failed, as ComputeMac reports them. The library's objects, the key among them, are freed when
// the object goes or starts again.
class MacCtx
{
public:
    MacCtx() = default;
    ~MacCtx();

    MacCtx(const MacCtx&) = delete;
    MacCtx& operator=(const MacCtx&) = delete;

    // HMAC needs digest and CMAC cipher; SipHash takes a 16-byte key and Poly1305 a 32-byte one.
    MacResult Start(MacType type, const EVP_MD* digest, const EVP_CIPHER* cipher,
                    std::span<const uint8_t> key);
    MacResult Update(std::span<const uint8_t> data);
    // The raw MAC into out, which is emptied first.
    MacResult Finish(AutoBuff& out);

private:
    void Free();

    EVP_PKEY_CTX* keyCtx = nullptr;
    EVP_PKEY* macKey = nullptr;
    EVP_MD_CTX* mdCtx = nullptr;
};

// Whether two values are the same bytes, compared in constant time for equal lengths.
bool SameBytes(std::span<const uint8_t> a, std::span<const uint8_t> b);

} // namespace Veltra
