#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <openssl/evp.h>

#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/mac/Mac.h"

class AutoBuff;

namespace Veltra {

// What the MACs of the library's EVP_MAC interface take beyond the key and the message.
struct MacParams {
    // CMAC: a catalogue cipher of 8- or 16-byte blocks (its CBC cell); GMAC: one with a GCM cell.
    std::optional<CipherId> cipher;
    // GMAC's nonce, of any length from 1 byte as GCM's.
    std::span<const uint8_t> iv;
    // KMAC's customisation string S (SP 800-185 §4.2).
    std::span<const uint8_t> custom;
    // Output bytes; 0 for the algorithm's own (MacLengths().usual).
    int32_t length = 0;
    // SipHash's compression and finalisation rounds; 0 for SipHash-2-4's.
    int32_t cRounds = 0;
    int32_t dRounds = 0;

    bool ShapesSipHash() const { return length != 0 || cRounds != 0 || dRounds != 0; }
};

// The output lengths a MAC or digest of the catalogue may be asked for, with the one it gives when
// none is asked for: KMAC any length (SP 800-185 §4.3; its usual one twice its strength), keyed
// BLAKE2 1 to its digest's length (RFC 7693 §2.1), SipHash 8 or 16 bytes, SHAKE any length (FIPS
// 202 §6.2; usual twice its strength). Others give one length only, which least and most hold.
struct OutputLengths {
    int32_t least = 0;
    int32_t most = 0;
    int32_t usual = 0;
    bool onlyEnds = false; // SipHash: least or most, nothing between

    bool Holds(int32_t length) const
    {
        return onlyEnds ? length == least || length == most : length >= least && length <= most;
    }
};
// The most bytes a MAC or SHAKE is asked for: what one buffer holds.
constexpr int32_t kLongestOutput = 65534;
// For catalogue digests without a length of their own (the HMAC digests, Poly1305, CMAC, GMAC)
// least == most == 0: their one length is the library's.
OutputLengths AuthOutputLengths(DigestId d);

// Whether d is computed through ParamMacCtx: CMAC, GMAC, KMAC and keyed BLAKE2 always, SipHash
// when params shape it (an output length or round counts).
bool UsesParamMac(DigestId d, const MacParams& params);
// Whether the cipher serves d: CMAC takes the ciphers with 8- or 16-byte blocks, GMAC those
// with a GCM cell.
bool MacTakesCipher(DigestId d, CipherId cipher);
// The key length d takes with params (CMAC, GMAC: the cipher's), 0 for any.
int32_t ParamMacKeyLength(DigestId d, const MacParams& params);

// One MAC of the library's EVP_MAC interface over a message in pieces, numbered by the step that
// failed as MacCtx numbers them. The library's objects, the key among them, are freed when the
// object goes or starts again.
class ParamMacCtx
{
public:
    ParamMacCtx() = default;
    ~ParamMacCtx();

    ParamMacCtx(const ParamMacCtx&) = delete;
    ParamMacCtx& operator=(const ParamMacCtx&) = delete;

    MacResult Start(DigestId d, const MacParams& params, std::span<const uint8_t> key);
    MacResult Update(std::span<const uint8_t> data);
    // The raw MAC into out, which is emptied first.
    MacResult Finish(AutoBuff& out);

private:
    void Free();

    EVP_MAC* mac = nullptr;
    EVP_MAC_CTX* ctx = nullptr;
};

} // namespace Veltra
