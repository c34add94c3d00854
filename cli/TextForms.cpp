/*
 * Reads and writes the text forms in which bytes come and go on the command line, and words the
 * errors about them. Decoding works in place in the caller's AutoBuff and keeps a fixed order:
 * look for a foreign character, strip separators and white space, check the count, then decode.
 * The search comes before the strip because the strip would drop a mistyped character unseen. On
 * failure the decoders fill a Problem and return false.
 */
#include "TextForms.h"

#include <cstring>

#include "buffer/AutoBuff.h"
#include "buffer/Base64Codec.h"
#include "buffer/HexCodec.h"

namespace {

bool IsHexDigit(uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsSpace(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsBase64Char(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/' || c == '=';
}

std::string Lower(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// The position of the first byte that is neither allowed nor white space, or -1.
template <typename Allowed> int32_t FirstStray(const AutoBuff& buffer, Allowed allowed)
{
    // The index is that of the text as given, white space counted; callers add 1 for a position
    // that starts at one.
    for (int32_t i = 0; i < buffer.Length(); ++i) {
        const uint8_t c = buffer.Data()[i];
        if (!allowed(c) && !IsSpace(c))
            return i;
    }
    return -1;
}

} // namespace

std::string DescribeByte(uint8_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return std::string("'") + static_cast<char>(c) + "'";
    const char* digits = "0123456789ABCDEF";
    // 0xE9 takes digits[14] and digits[9], which gives "byte 0xE9".
    return std::string("byte 0x") + digits[c >> 4] + digits[c & 15];
}

// Shortens text for a message: 45 characters give the first 40 and "... (45 characters)", while
// exactly 40 are shown whole. Control characters become '?' so that they cannot act on a terminal.
std::string Excerpt(const std::string& text)
{
    constexpr size_t kShown = 40;
    std::string shown = text.substr(0, kShown);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    if (text.size() > kShown)
        shown += "... (" + std::to_string(text.size()) + " characters)";
    return shown;
}

// Matches without regard to ASCII case, so "HEX" is Hex; an unknown name leaves form as it was.
bool ParseTextForm(const std::string& name, TextForm& form)
{
    const std::string lower = Lower(name);
    if (lower == "text")
        form = TextForm::Text;
    else if (lower == "hex")
        form = TextForm::Hex;
    else if (lower == "base64")
        form = TextForm::Base64;
    else if (lower == "raw")
        form = TextForm::Raw;
    else
        return false;
    return true;
}

const char* TextFormName(TextForm form)
{
    switch (form) {
    case TextForm::Text:
        return "text";
    case TextForm::Hex:
        return "hex";
    case TextForm::Base64:
        return "base64";
    case TextForm::Raw:
        return "raw";
    }
    return "";
}

// Leaves an even number of hex digits, which DecodeCleanHex relies on. "AB:CD" becomes "ABCD";
// "ABC" is refused. With allowEmpty an empty value passes, as its length 0 is even.
bool CleanHex(AutoBuff& buffer, const std::string& what, bool allowEmpty, Problem& problem)
{
    // The character itself is not shown: the value may be a key.
    const int32_t stray = FirstStray(buffer, [](uint8_t c) { return IsHexDigit(c) || c == ':' || c == '-'; });
    if (stray >= 0)
        return problem.Set(kExitBadInput, what + " holds a character that is not a hex digit at position " +
                                              std::to_string(stray + 1));
    StripNonHex(buffer);
    if (buffer.IsEmpty() && !allowEmpty)
        return problem.Set(kExitBadInput, what + " holds no hex digits");
    if (buffer.Length() % 2 != 0)
        return problem.Set(kExitBadInput, what + " holds an odd number of hex digits (" +
                                              std::to_string(buffer.Length()) + "); each byte takes two");
    return true;
}

void DecodeCleanHex(AutoBuff& buffer)
{
    // Setting bit 0x20 turns 'F' into 'f', so both cases give 15; "4F" becomes 4 << 4 | 15, which
    // is 0x4F.
    auto nibble = [](uint8_t c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    uint8_t* bytes = buffer.Data();
    const int32_t count = buffer.Length() / 2;
    // Byte i is written after digits 2i and 2i+1 are read, so writing never overtakes the digits
    // still to come.
    for (int32_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(nibble(bytes[2 * i]) << 4 | nibble(bytes[2 * i + 1]));
    // The digits after the bytes are the value's text too.
    std::memset(bytes + count, 0, static_cast<size_t>(buffer.Length() - count));
    buffer.SetLength(count);
    buffer.Terminate();
}

bool DecodeHex(AutoBuff& buffer, const std::string& what, Problem& problem)
{
    if (!CleanHex(buffer, what, false, problem))
        return false;
    DecodeCleanHex(buffer);
    return true;
}

bool DecodeBase64(AutoBuff& buffer, const std::string& what, Problem& problem)
{
    const int32_t stray = FirstStray(buffer, IsBase64Char);
    if (stray >= 0)
        return problem.Set(kExitBadInput, what + " holds a character that is not Base64 at position " +
                                              std::to_string(stray + 1));
    StripNonBase64(buffer);
    if (buffer.IsEmpty())
        return problem.Set(kExitBadInput, what + " holds no Base64 characters");
    // Ten characters are refused here, before the decoder sees them; twelve go on.
    if (buffer.Length() % 4 != 0)
        return problem.Set(kExitBadInput, what + " is not valid Base64: " + std::to_string(buffer.Length()) +
                                              " characters, not a whole number of four-character groups");
    if (Base64Decode(buffer) < 1)
        return problem.Set(kExitBadInput, what + " is not valid Base64: '=' may only pad the last group");
    return true;
}

// Text and Raw need no decoding: the buffer already holds the bytes.
bool DecodeForm(AutoBuff& buffer, TextForm form, const std::string& what, Problem& problem)
{
    if (form == TextForm::Hex)
        return DecodeHex(buffer, what, problem);
    if (form == TextForm::Base64)
        return DecodeBase64(buffer, what, problem);
    return true;
}

std::string EncodeForm(const uint8_t* bytes, int32_t count, TextForm form)
{
    // A count of 0 returns before bytes is touched, so it may then be null.
    if (count < 1)
        return "";
    std::string text;
    if (form == TextForm::Hex) {
        // Three bytes get room for 7 characters; the encoder's return value then sets the true
        // length.
        text.resize(2 * static_cast<size_t>(count) + 1);
        text.resize(static_cast<size_t>(HexEncode(reinterpret_cast<uint8_t*>(text.data()),
                                                  static_cast<int32_t>(text.size()), bytes, count, true)));
    } else if (form == TextForm::Base64) {
        text.resize(static_cast<size_t>(Base64EncodedSize(count)) + 1);
        text.resize(static_cast<size_t>(Base64Encode(reinterpret_cast<uint8_t*>(text.data()),
                                                     static_cast<int32_t>(text.size()), bytes, count)));
    } else {
        text.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
    }
    return text;
}
