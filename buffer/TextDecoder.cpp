/*
 * Turns hex or Base64 text into bytes, either in pieces or as one whole text in place. Two tables
 * built at compile time give each character its value or a mark, and Feed picks the loop for the
 * code. That loop takes whole pairs or groups straight from the input and keeps a broken one in
 * pending until later characters, perhaps of the next piece, complete it. The first fault sticks:
 * Feed and Finish return false from then on. DecodeText feeds a whole buffer once, ranks the
 * faults into one verdict and wipes what the bytes leave over.
 */
#include "TextDecoder.h"

#include <array>
#include <cstring>

#include "AutoBuff.h"
#include "Base64Codec.h"
#include "WipeBytes.h"

namespace {

// What a character is to a code: its value, or one of these marks.
constexpr uint8_t kPad = 64;
// The marks start at 64, above the largest Base64 value of 63, so each has bit 6 set and no value
// does. The tests that OR several lookups together depend on this.
constexpr uint8_t kSpace = 65;
constexpr uint8_t kStray = 66;

using ClassTable = std::array<uint8_t, 256>;

constexpr bool IsWhiteSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// '=' gets no mark of its own here and stays kStray, so hex decoding never reports
// TextFault::Padding.
constexpr ClassTable MakeHexClasses()
{
    ClassTable table{};
    for (int c = 0; c < 256; ++c) {
        uint8_t kind = kStray;
        if (c >= '0' && c <= '9')
            kind = static_cast<uint8_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            kind = static_cast<uint8_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            kind = static_cast<uint8_t>(c - 'a' + 10);
        else if (IsWhiteSpace(c) || c == ':' || c == '-')
            kind = kSpace;
        table[static_cast<size_t>(c)] = kind;
    }
    return table;
}

constexpr ClassTable MakeBase64Classes()
{
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    ClassTable table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<size_t>(c)] = c == '=' ? kPad : IsWhiteSpace(c) ? kSpace : kStray;
    for (uint8_t v = 0; v < 64; ++v)
        table[static_cast<uint8_t>(kAlphabet[v])] = v;
    return table;
}

constexpr ClassTable kHexClasses = MakeHexClasses();
constexpr ClassTable kBase64Classes = MakeBase64Classes();

// The bytes of four Base64 characters that are all of the alphabet.
void PutGroup(uint8_t* out, const uint8_t* chars)
{
    // Six bits from each character, the first one highest: "TWFu" has the values 19, 22, 5 and 46,
    // which make 0x4D616E, the bytes of "Man". All four are read before the first store, so out
    // may overlap chars.
    const uint32_t group = static_cast<uint32_t>(kBase64Classes[chars[0]]) << 18 |
                           static_cast<uint32_t>(kBase64Classes[chars[1]]) << 12 |
                           static_cast<uint32_t>(kBase64Classes[chars[2]]) << 6 | kBase64Classes[chars[3]];
    out[0] = static_cast<uint8_t>(group >> 16);
    out[1] = static_cast<uint8_t>(group >> 8);
    out[2] = static_cast<uint8_t>(group);
}

bool AllOfAlphabet(const uint8_t* chars)
{
    // Values below 64 cannot OR to 64 or more, while a single mark sets bit 6, so one comparison
    // judges all four.
    return (kBase64Classes[chars[0]] | kBase64Classes[chars[1]] | kBase64Classes[chars[2]] |
            kBase64Classes[chars[3]]) < 64;
}

} // namespace

// A text abandoned halfway leaves digits or characters of a possible secret in pending.
TextDecoder::~TextDecoder()
{
    WipeBytes(pending, sizeof pending);
}

bool TextDecoder::Fail(TextFault why, uint8_t c)
{
    fault = why;
    faultByte = c;
    return false;
}

bool TextDecoder::Feed(std::span<const uint8_t> text, uint8_t* out, size_t& produced)
{
    // Cleared before the fault check, so a call after a fault reports no bytes. A call that meets
    // the fault itself still reports the bytes written before it.
    produced = 0;
    if (fault != TextFault::None)
        return false;
    return code == TextCode::Hex ? FeedHex(text, out, produced) : FeedBase64(text, out, produced);
}

bool TextDecoder::FeedHex(std::span<const uint8_t> text, uint8_t* out, size_t& produced)
{
    const size_t size = text.size();
    const uint8_t* in = text.data();
    size_t i = 0;
    while (i < size) {
        // Whole pairs of digits, the common case, go without the pending state.
        if (pendingCount == 0) {
            // Locals, as the stores through out could otherwise alias the counters.
            const size_t from = i;
            size_t made = produced;
            while (i + 2 <= size && (kHexClasses[in[i]] | kHexClasses[in[i + 1]]) < 16) {
                out[made++] = static_cast<uint8_t>(kHexClasses[in[i]] << 4 | kHexClasses[in[i + 1]]);
                i += 2;
            }
            produced = made;
            // The fast loop passes no spacing, so both counters grow by the same amount; below,
            // position counts every character but units skips spacing.
            units += i - from;
            position += i - from;
            if (i == size)
                break;
        }
        // One character goes the slow way, then the fast loop is tried again if nothing is
        // pending. In "4 1" the 4 waits in pending, the space is skipped and the 1 completes 0x41.
        const uint8_t c = in[i++];
        ++position;
        const uint8_t kind = kHexClasses[c];
        if (kind == kSpace)
            continue;
        if (kind >= 16)
            return Fail(TextFault::Stray, c);
        ++units;
        if (pendingCount == 1) {
            out[produced++] = static_cast<uint8_t>(pending[0] << 4 | kind);
            pendingCount = 0;
        } else {
            pending[pendingCount++] = kind;
        }
    }
    return true;
}

bool TextDecoder::FeedBase64(std::span<const uint8_t> text, uint8_t* out, size_t& produced)
{
    const size_t size = text.size();
    const uint8_t* in = text.data();
    size_t i = 0;
    while (i < size) {
        // Whole groups of the alphabet, the common case, go without the pending state.
        if (pendingCount == 0 && !padded) {
            const size_t from = i;
            size_t made = produced;
            while (i + 4 <= size && AllOfAlphabet(in + i)) {
                PutGroup(out + made, in + i);
                made += 3;
                i += 4;
            }
            produced = made;
            units += i - from;
            position += i - from;
            if (i == size)
                break;
        }
        const uint8_t c = in[i++];
        ++position;
        const uint8_t kind = kBase64Classes[c];
        if (kind == kSpace)
            continue;
        if (kind == kStray)
            return Fail(TextFault::Stray, c);
        ++units;
        // After a padded group only spacing may follow; even a second well-formed group is
        // refused.
        if (padded)
            return Fail(TextFault::Padding, c);
        pending[pendingCount++] = c;
        if (pendingCount < 4)
            continue;
        // Base64Decode writes three bytes even for a padded group, so it decodes into a local and
        // only the n real bytes reach out: "TQ==" gives one, 0x4D.
        uint8_t group[3];
        const int32_t n = Base64Decode(group, sizeof group, pending, 4);
        if (n < 1)
            return Fail(TextFault::Padding, c);
        std::memcpy(out + produced, group, static_cast<size_t>(n));
        produced += static_cast<size_t>(n);
        // Both padded forms, "xx==" and "xxx=", end in '=', so the last character tells.
        padded = pending[3] == '=';
        pendingCount = 0;
    }
    return true;
}

bool TextDecoder::Finish()
{
    if (fault != TextFault::None)
        return false;
    // No single character is at fault here, hence the byte 0.
    if (pendingCount != 0)
        return Fail(TextFault::Partial, 0);
    return true;
}

TextVerdict DecodeText(AutoBuff& buffer, TextCode code)
{
    TextVerdict verdict;
    const auto count = static_cast<size_t>(buffer.Length());
    uint8_t* text = buffer.Data();
    TextDecoder decoder(code);
    size_t produced = 0;
    // Decoding in place works because nothing is pending at the start: two digits give one byte
    // and four characters three, so writing stays behind reading. A null buffer counts as fed and
    // ends up as Empty.
    const bool fed = text == nullptr || decoder.Feed({text, count}, text, produced);
    verdict.units = decoder.Units();
    if (!fed && decoder.Fault() == TextFault::Stray) {
        verdict.fault = TextFault::Stray;
        verdict.position = decoder.Position();
    } else if (!fed) {
        // A misplaced '=' counts only when no stray character and no incomplete group follows.
        verdict.fault = TextFault::Padding;
        verdict.position = decoder.Position();
        const ClassTable& classes = code == TextCode::Hex ? kHexClasses : kBase64Classes;
        // Position() counts the characters read, so it is also the index of the first unread one,
        // and the text from there on is still intact.
        for (auto i = static_cast<size_t>(decoder.Position()); i < count; ++i) {
            const uint8_t kind = classes[text[i]];
            if (kind == kStray) {
                verdict.fault = TextFault::Stray;
                verdict.position = i + 1;
                break;
            }
            verdict.units += kind != kSpace ? 1 : 0;
        }
        // "TQ==TQ" stops at its fifth character and the scan brings units to 6, so it is Partial;
        // "TQ==TWFu" has 8 and stays Padding.
        if (verdict.fault == TextFault::Padding && verdict.units % 4 != 0)
            verdict.fault = TextFault::Partial;
    } else if (verdict.units == 0) {
        verdict.fault = TextFault::Empty;
    } else if (!decoder.Finish()) {
        verdict.fault = TextFault::Partial;
    }
    if (text == nullptr)
        return verdict;
    // With produced at 0 the wipe below covers the whole text, including bytes already decoded.
    if (verdict.fault != TextFault::None)
        produced = 0;
    if (count > produced)
        WipeBytes(text + produced, count - produced);
    buffer.SetLength(static_cast<int32_t>(produced));
    buffer.Terminate();
    return verdict;
}
