#pragma once

#include <cstdint>

class AutoBuff;

namespace Veltra {

// Authentication by catalogue digest index d: d 0 is SipHash and d 1 Poly1305, MACs that need a
// key of one length; from d 2 on, HMAC with that digest when there is a key and the bare digest
// when there is none.
constexpr int kAuthSipHash = 0;
constexpr int kAuthPoly1305 = 1;
constexpr int kFirstAuthDigest = 2;
// SHA3-256, the window's first choice.
constexpr int kDefaultAuthDigest = 5;

bool AuthNeedsKey(int d);
// The OpenSSL MAC type for d: SipHash, Poly1305 or HMAC.
int AuthMacType(int d);
// Hex digits of the one key length d takes (32 for SipHash, 64 for Poly1305), 0 for any length.
int32_t AuthKeyDigits(int d);

// Brings the hex key text in hexKey to the length SipHash or Poly1305 takes: a short key gets
// '0' digits appended, a long one is cut. Returns true when the text changed.
bool NormaliseAuthKey(AutoBuff& hexKey, int d);

// The MAC (key not empty) or digest (empty key) of data into out in the given text form; returns
// the code of MacBuffer or DigestBuffer.
int AuthenticateBuffer(AutoBuff& out, const AutoBuff& data, const AutoBuff& key, int d, int form);
// Whether expected (raw bytes) is what AuthenticateBuffer gives in raw form; false on failure.
bool VerifyAuthentication(const AutoBuff& expected, const AutoBuff& data, const AutoBuff& key, int d);

} // namespace Veltra
