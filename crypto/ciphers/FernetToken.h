#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Veltra {

// Fernet tokens (the published Fernet format, version 0x80): 0x80, the 64-bit big-endian creation
// time in seconds, the 16-byte IV, the AES-128-CBC ciphertext of the message with PKCS#7 padding,
// and HMAC-SHA-256 of all that. The 32-byte Fernet key is the HMAC key (its first 16 bytes), then
// the AES key. The tokens here are the bytes before their URL-safe Base64 form.
constexpr size_t kFernetKeyLength = 32;
constexpr size_t kFernetIvLength = 16;
// Version, time, IV and HMAC; the ciphertext is one block at least.
constexpr size_t kFernetOverhead = 1 + 8 + kFernetIvLength + 32;
// How far a token's time may lie ahead of the clock when its age is checked, as other Fernet
// libraries allow.
constexpr int64_t kFernetClockSkew = 60;

// What opening a token found. Other libraries give one error for all but a bad key; the
// command line names them.
enum class [[nodiscard]] FernetResult : int{
    Ok = 0,
    BadKey,      // not 32 bytes
    Malformed,   // too short, not whole blocks, or another version
    BadMac,      // the HMAC does not match: the token was changed or the key is another
    BadPadding,  // the HMAC matched but the padding is wrong (a token made wrongly)
    Expired,     // older than the maximum age
    FromFuture,  // more than kFernetClockSkew seconds ahead of the clock, with a maximum age
    CipherFailed // the library failed
};

// A fresh random IV from the library's generator; false when it has none to give.
[[nodiscard]] bool RandomFernetIv(std::span<uint8_t> iv);

// Seals message under key with the IV and creation time given; token gets the token's bytes.
FernetResult SealFernet(std::span<const uint8_t> key, std::span<const uint8_t> iv, uint64_t created,
                        std::span<const uint8_t> message, std::vector<uint8_t>& token);

// The age a token may have at the time now (seconds since 1970), when it is checked.
struct FernetAgeLimit {
    uint64_t maxAge = 0;
    int64_t now = 0;
};

// Checks the token's HMAC first, then its age (when a limit is given), then decrypts it into
// message; created gets the token's creation time once its HMAC matched. On any failure message is
// empty, its bytes wiped.
FernetResult OpenFernet(std::span<const uint8_t> key, std::span<const uint8_t> token,
                        const std::optional<FernetAgeLimit>& limit, uint64_t& created,
                        std::vector<uint8_t>& message);

// A token's text: URL-safe Base64 with its padding, as Fernet writes it; and back, strictly (any
// other character, a missing or misplaced '=', or bits left over refuse it).
std::string FernetText(std::span<const uint8_t> bytes);
[[nodiscard]] bool FernetBytes(std::string_view text, std::vector<uint8_t>& bytes);

} // namespace Veltra
