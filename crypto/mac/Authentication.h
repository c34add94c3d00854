#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "crypto/catalogue/CipherTable.h"
#include "crypto/mac/DigestCtx.h"
#include "crypto/mac/Mac.h"
#include "crypto/mac/MacCtx.h"
#include "crypto/mac/ParamMacCtx.h"

class AutoBuff;

namespace Veltra {

// Authentication by catalogue digest: SipHash and Poly1305 are MACs that need a key of one
// length; from Blake2-S on, HMAC with that digest when there is a key and the bare digest when
// there is none. The command line's SHA-512/t and SHAKE are digests as these are (SHAKE with
// HMAC refused); its CMAC, GMAC, KMAC and keyed BLAKE2 are MACs that need a key (ParamMacCtx).
constexpr DigestId kFirstAuthDigest = DigestId::Blake2s;
// The window's first choice.
constexpr DigestId kDefaultAuthDigest = DigestId::Sha3_256;

// What AuthenticateBuffer did: MacBuffer's result when a key was given, DigestBuffer's otherwise.
struct [[nodiscard]] AuthResult {
    bool keyed = false;
    MacResult mac = MacResult::Ok;
    DigestResult digest = DigestResult::Ok;

    bool Ok() const { return keyed ? mac == MacResult::Ok : digest == DigestResult::Ok; }
    // The number the MAC's or the digest's result stands for, as messages give it.
    int Code() const { return keyed ? static_cast<int>(mac) : static_cast<int>(digest); }
};

bool AuthNeedsKey(DigestId d);
// The MAC for d: SipHash, Poly1305 or HMAC.
MacType AuthMacType(DigestId d);
// Hex digits of the one key length d takes (32 for SipHash, 64 for Poly1305), 0 for any length.
int32_t AuthKeyDigits(DigestId d);

// Brings the hex key text in hexKey to the length SipHash or Poly1305 takes: a short key gets
// '0' digits appended, a long one is cut. Returns true when the text changed.
bool NormaliseAuthKey(AutoBuff& hexKey, DigestId d);

// The MAC (key not empty) or digest (empty key) of data into out in the given text form.
AuthResult AuthenticateBuffer(AutoBuff& out, const AutoBuff& data, const AutoBuff& key, DigestId d,
                              TextForm form);
// Whether expected (raw bytes) is what AuthenticateBuffer gives in raw form; false on failure.
[[nodiscard]] bool VerifyAuthentication(const AutoBuff& expected, const AutoBuff& data, const AutoBuff& key,
                                        DigestId d);

// The MAC (with a key) or digest (without) of a message given in pieces, by catalogue digest; the
// empty message, given in no piece, has one too. The key is held by the library until the object
// goes or starts again.
class AuthStream
{
public:
    // params: the cipher, IV, customisation, output length and rounds some MACs take, and the
    // output length of SHAKE.
    AuthResult Start(DigestId d, std::span<const uint8_t> key, const MacParams& params = {});
    AuthResult Update(std::span<const uint8_t> data);
    // The raw value into out, which is emptied first.
    AuthResult Finish(AutoBuff& out);

private:
    AuthResult result;
    MacCtx mac;
    ParamMacCtx paramMac;
    bool usesParamMac = false;
    std::optional<DigestCtx> digest;
    int32_t digestLength = 0;
};

} // namespace Veltra
