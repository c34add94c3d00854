#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class AutoBuff;

// The two text codes that carry bytes.
enum class TextCode { Hex, Base64 };

// The first thing wrong with a text, in the order a whole text is judged.
enum class TextFault {
    None,
    Stray,   // a character neither of the code nor spacing, at Position()
    Empty,   // a whole text without a digit or Base64 character
    Partial, // an odd number of hex digits, or Base64 that is not whole four-character groups
    Padding, // a '=' anywhere but as padding of the last group
};

// Decodes hex or Base64 text, which may come in pieces, strictly and in one pass: hex may carry
// white space (space, tab, CR, LF), ':' and '-' between its digits, Base64 white space. Any other
// character is refused with its position (never the text itself, which may be a secret), as are
// hex digits that do not pair up, Base64 that is not whole groups and '=' anywhere but at the end.
class TextDecoder
{
public:
    explicit TextDecoder(TextCode textCode) : code(textCode) {}
    ~TextDecoder();

    // The room out needs for a piece of n characters.
    static constexpr size_t Room(size_t n) { return n + 3; }
    // Decodes a piece into out, which may be the piece itself; produced is how many bytes it gave.
    // False at a stray character or a misplaced '=', where decoding stops.
    bool Feed(std::span<const uint8_t> text, uint8_t* out, size_t& produced);
    // The text has ended: false when a pair or group is left incomplete.
    bool Finish();

    TextFault Fault() const { return fault; }
    // The character at fault (Stray, Padding) and its position from 1.
    uint8_t FaultByte() const { return faultByte; }
    uint64_t Position() const { return position; }
    // Hex digits or Base64 characters (padding included) read so far.
    uint64_t Units() const { return units; }

private:
    bool FeedHex(std::span<const uint8_t> text, uint8_t* out, size_t& produced);
    bool FeedBase64(std::span<const uint8_t> text, uint8_t* out, size_t& produced);
    bool Fail(TextFault why, uint8_t c);

    TextCode code;
    TextFault fault = TextFault::None;
    uint8_t faultByte = 0;
    uint64_t position = 0; // characters read so far
    uint64_t units = 0;
    uint8_t pending[4] = {};
    int pendingCount = 0;
    bool padded = false; // a Base64 group with '=' has ended the text
};

// What went wrong with a whole text: the fault, the position of a stray character or misplaced '='
// (from 1) and the digits or characters the text holds.
struct TextVerdict {
    TextFault fault = TextFault::None;
    uint64_t position = 0;
    uint64_t units = 0;
};

// Decodes a whole text in place into its bytes, in one pass. A stray character anywhere is named
// before any other fault, then an empty text, then an incomplete pair or group,
// then a misplaced '='. The characters left behind the bytes are wiped, and on failure all of them.
TextVerdict DecodeText(AutoBuff& buffer, TextCode code);
