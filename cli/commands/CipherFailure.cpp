/*
 * Works out, after a cipher operation has failed, which message fits. The causes that can be
 * proven from the input length or the key bytes are tried first, and what is left is put down to a
 * failed integrity check, a bad padding or the operation as a whole. ExplainCipherFailure picks
 * the path by the cell's mode and leaves key wraps to ExplainWrap. Each test relies on the earlier
 * ones not having matched, so their order matters.
 */
#include "cli/commands/CipherFailure.h"

#include <cstring>
#include <string>

#include "crypto/catalogue/CatalogueInfo.h"

namespace {

using Veltra::CipherId;
using Veltra::ModeId;

// XTS works on at least one 16-byte block.
constexpr int64_t kXtsMinimum = 16;

bool ExplainWrap(Veltra::Cell cell, bool decrypting, int64_t n, Problem& problem)
{
    const std::string label = CellLabel(cell);
    // RFC 3394 wraps whole 8-byte blocks, two at least, and adds one; RFC 3217 wraps whole 8-byte
    // blocks and adds 16 bytes; RFC 5649 wraps any length and gives whole blocks, two at least.
    int64_t minimum = 0;
    // The unwrap minimum is the wrapped size of the shortest input: 16 + 8 = 24 bytes for RFC
    // 3394, 8 + 16 = 24 for Triple-DES, and 16 for a single padded byte.
    if (cell.mode == ModeId::WrapPad)
        minimum = decrypting ? 16 : 1;
    else if (cell.cipher == CipherId::TripleDes3Keys)
        minimum = decrypting ? 24 : 8;
    else
        minimum = decrypting ? 24 : 16;
    const bool blocks = cell.mode == ModeId::WrapPad && !decrypting ? true : n % 8 == 0;
    if (n < minimum || !blocks) {
        const std::string what = decrypting ? " unwraps " : " wraps ";
        const std::string unit = cell.mode == ModeId::WrapPad && !decrypting ? "" : " in whole 8-byte blocks";
        return problem.Set(kExitBadInput, label + what + "at least " + ByteCount(minimum) + unit +
                                              "; the input has " + ByteCount(n));
    }
    // With the length ruled out as the cause, the integrity check is what remains for an unwrap.
    if (decrypting)
        return problem.Set(
            kExitAuthFailed,
            "the key unwrap failed its integrity check: wrong key, or damaged wrapped data; no output");
    return problem.Set(kExitFailed, label + " could not wrap " + ByteCount(n));
}

} // namespace

bool ExplainCipherFailure(Veltra::Cell cell, bool decrypting, int64_t inputLength, const uint8_t* key,
                          int keyLength, Problem& problem, uint64_t released)
{
    const std::string label = CellLabel(cell);
    if (cell.mode == ModeId::Xts) {
        if (inputLength < kXtsMinimum)
            return problem.Set(kExitBadInput, label + " needs at least " + ByteCount(kXtsMinimum) +
                                                  " of input; it has " + ByteCount(inputLength));
        // An XTS key is two keys end to end: for 64 bytes, bytes 0 to 31 are compared with 32 to
        // 63.
        const auto half = static_cast<size_t>(keyLength / 2);
        if (key != nullptr && std::memcmp(key, key + half, half) == 0)
            return problem.Set(kExitBadInput,
                               label + " refuses a key whose two halves are equal (IEEE 1619)");
    }
    if (Veltra::IsWrapCell(cell))
        return ExplainWrap(cell, decrypting, inputLength, problem);
    if (Veltra::IsAeadCell(cell) && decrypting)
        return problem.Set(kExitAuthFailed,
                           "authentication failed: the tag does not match the ciphertext, AAD, key "
                           "and IV (one of them is wrong or was changed); no cleartext is given");

    const int block = Veltra::CellBlockSize(cell);
    // Encryption, and cells whose block is 1 byte, have no padding to blame and get the general
    // message at the end.
    if (decrypting && block > 1) {
        if (inputLength % block != 0)
            return problem.Set(kExitBadInput, label + " ciphertext comes in whole " + std::to_string(block) +
                                                  "-byte blocks; the input has " + ByteCount(inputLength));
        // In CBC a wrong IV garbles the first block alone, so it can spoil the padding when the
        // message is one block long.
        const std::string iv = cell.mode == ModeId::Cbc ? " or IV" : "";
        const std::string given =
            released == 0 ? "no cleartext is given"
                          : "the first " + ByteCount(static_cast<int64_t>(released)) +
                                " of output had been written, as more than 16 MiB cannot be held back";
        return problem.Set(kExitFailed, "the padding of the last block is not valid: wrong key" + iv +
                                            ", or damaged ciphertext; " + given);
    }
    return problem.Set(kExitFailed, label + (decrypting ? " decryption" : " encryption") + " of " +
                                        ByteCount(inputLength) + " failed");
}
