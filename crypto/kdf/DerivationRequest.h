#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "crypto/catalogue/CipherTable.h"
#include "crypto/kdf/KeyGeneration.h"
#include "buffer/AutoBuff.h"

namespace Veltra {

// A Generate handed to a process of its own: the window runs `varnel-cli derive --pipe`, which a
// cancel can stop at once, and gives it this request on its standard input. The pass phrase and
// salt go through that pipe only, never on a command line or in the environment, where other
// users' tools could read them.
// The pass phrase and salt go beside it.
struct DerivationRequest {
    Cell cell{};
    KeyGenParams params;
    bool ivWanted = false;
    int32_t requester = 0; // the process that asked: the derivation is for it alone
};

// The most bytes a request takes: what one buffer holds.
constexpr size_t kMostRequestBytes = AutoBuff::kMaxSize - 1;

// The request as bytes; false when it cannot be encoded (no room).
bool EncodeRequest(const DerivationRequest& request, const AutoBuff& pass, const AutoBuff& salt,
                   AutoBuff& bytes);
// False when the bytes are not exactly one request, or name no offered cell or method.
bool DecodeRequest(std::span<const uint8_t> bytes, DerivationRequest& request, AutoBuff& pass,
                   AutoBuff& salt);

// The answer: GenerateKey's status, then the key and the IV (when wanted) at the cell's lengths.
// keyLength and ivLength are the bound context's lengths.
constexpr size_t ResultSize(size_t keyLength, size_t ivLength)
{
    return 1 + keyLength + ivLength;
}

// Runs the request exactly as the window's Generate does on its own context, and writes the
// answer into result. False when the cell cannot be bound (nothing is written then).
bool RunRequest(const DerivationRequest& request, const AutoBuff& pass, const AutoBuff& salt,
                AutoBuff& result);

} // namespace Veltra
