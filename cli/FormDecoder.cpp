/*
 * Decodes hex or Base64 that arrives in pieces of arbitrary length. Feed collects characters in
 * pending until a unit is whole (two hex digits, four Base64 characters) and writes its bytes out,
 * so a unit may straddle two calls. Call Finish after the last piece, since only it notices a unit
 * left incomplete.
 */
#include "FormDecoder.h"

#include <cstring>

#include "buffer/Base64Codec.h"

namespace {

int Nibble(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool IsSpace(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// '=' counts as a Base64 character here, so misplaced padding is reported as such by Feed and not
// as a stray character.
bool IsBase64Char(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/' || c == '=';
}

} // namespace

// Feed advances position before it looks at a character, so positions count from 1 across all
// pieces, separators included: in "0g" the 'g' is at position 2.
bool FormDecoder::Stray(uint8_t c, const char* kind, Problem& problem) const
{
    return problem.Set(kExitBadInput, what + " holds " + DescribeByte(c) + " at position " +
                                          std::to_string(position) + ", which is not " + kind);
}

bool FormDecoder::Feed(std::span<const uint8_t> text, uint8_t* out, size_t& produced, Problem& problem)
{
    produced = 0;
    if (form != TextForm::Hex && form != TextForm::Base64) {
        if (!text.empty())
            std::memcpy(out, text.data(), text.size());
        produced = text.size();
        return true;
    }
    for (const uint8_t c : text) {
        ++position;
        if (form == TextForm::Hex) {
            const int value = Nibble(c);
            if (value < 0) {
                if (IsSpace(c) || c == ':' || c == '-')
                    continue;
                return Stray(c, "a hex digit", problem);
            }
            ++units;
            // For "4A" pending holds 4 and 10, giving 4 << 4 | 10 = 74 (0x4A). The '4' may have
            // come from the previous piece.
            pending[pendingCount++] = static_cast<uint8_t>(value);
            if (pendingCount == 2) {
                out[produced++] = static_cast<uint8_t>(pending[0] << 4 | pending[1]);
                pendingCount = 0;
            }
            continue;
        }
        if (!IsBase64Char(c)) {
            if (IsSpace(c))
                continue;
            return Stray(c, "Base64", problem);
        }
        ++units;
        // After a padded group, white space may still follow, but any further Base64 character is
        // refused, even when it arrives in a later piece.
        if (padded)
            return problem.Set(kExitBadInput, what + " is not valid Base64: '=' may only pad the last group");
        pending[pendingCount++] = c;
        if (pendingCount == 4) {
            uint8_t group[3];
            const int32_t n = Base64Decode(group, sizeof group, pending, 4);
            if (n < 1)
                return problem.Set(kExitBadInput,
                                   what + " is not valid Base64: '=' may only pad the last group");
            std::memcpy(out + produced, group, static_cast<size_t>(n));
            produced += static_cast<size_t>(n);
            // A group such as "TQ==" gives one byte and closes the text.
            padded = pending[3] == '=';
            pendingCount = 0;
        }
    }
    return true;
}

bool FormDecoder::Finish(Problem& problem) const
{
    if (form == TextForm::Hex && pendingCount != 0)
        return problem.Set(kExitBadInput, what + " holds an odd number of hex digits (" +
                                              std::to_string(units) + "); each byte takes two");
    if (form == TextForm::Base64 && pendingCount != 0)
        return problem.Set(kExitBadInput, what + " is not valid Base64: " + std::to_string(units) +
                                              " characters, not a whole number of four-character groups");
    return true;
}
