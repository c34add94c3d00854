/*
 * Converts between the text forms a command line can name and the bytes they stand for, and words
 * the messages about them. The decoding functions declared in the header all end in one Decode,
 * which has DecodeText rewrite the buffer in place and hands its verdict to ExplainHex or
 * ExplainBase64 to be put into the Problem. EncodeForm goes the other way, sizing a string for the
 * codec and trimming it to what was written.
 */
#include "cli/io/TextForms.h"

#include "buffer/AutoBuff.h"
#include "buffer/Base64Codec.h"
#include "buffer/HexCodec.h"
#include "buffer/TextDecoder.h"

namespace {

// Changes the ASCII letters alone, so the result does not depend on the locale.
std::string Lower(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

} // namespace

std::string DescribeByte(uint8_t c)
{
    // 0x20 to 0x7E print as themselves, the space included; 0x7F is a control character and
    // becomes "byte 0x7F".
    if (c >= 0x20 && c < 0x7F)
        return std::string("'") + static_cast<char>(c) + "'";
    const char* digits = "0123456789ABCDEF";
    return std::string("byte 0x") + digits[c >> 4] + digits[c & 15];
}

std::string Excerpt(const std::string& text)
{
    constexpr size_t kShown = 40;
    std::string shown = text.substr(0, kShown);
    // The cast keeps bytes from 0x80 up, which are negative where char is signed, from being taken
    // for control characters.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    // Exactly 40 characters are shown whole; 50 give the first 40 and "... (50 characters)", the
    // length being that of the uncut text.
    if (text.size() > kShown)
        shown += "... (" + std::to_string(text.size()) + " characters)";
    return shown;
}

// The form is left as it was when the name is unknown. Spaces are not trimmed, so " hex" is
// refused.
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

namespace {

// Partial and Padding leave the switch for the message about an odd count, where units is the
// number of digits: 5 gives "an odd number of hex digits (5)".
bool ExplainHex(TextVerdict verdict, const std::string& what, Problem& problem)
{
    switch (verdict.fault) {
    case TextFault::None:
        return true;
    case TextFault::Stray:
        // The character itself is not shown: the value may be a key.
        return problem.Set(kExitBadInput, what + " holds a character that is not a hex digit at position " +
                                              std::to_string(verdict.position));
    case TextFault::Empty:
        return problem.Set(kExitBadInput, what + " holds no hex digits");
    case TextFault::Partial:
    case TextFault::Padding:
        break;
    }
    return problem.Set(kExitBadInput, what + " holds an odd number of hex digits (" +
                                          std::to_string(verdict.units) + "); each byte takes two");
}

bool ExplainBase64(TextVerdict verdict, const std::string& what, Problem& problem)
{
    switch (verdict.fault) {
    case TextFault::None:
        return true;
    case TextFault::Stray:
        return problem.Set(kExitBadInput, what + " holds a character that is not Base64 at position " +
                                              std::to_string(verdict.position));
    case TextFault::Empty:
        return problem.Set(kExitBadInput, what + " holds no Base64 characters");
    case TextFault::Partial:
        return problem.Set(kExitBadInput, what + " is not valid Base64: " + std::to_string(verdict.units) +
                                              " characters, not a whole number of four-character groups");
    case TextFault::Padding:
        break;
    }
    return problem.Set(kExitBadInput, what + " is not valid Base64: '=' may only pad the last group");
}

bool Decode(AutoBuff& buffer, TextForm form, const std::string& what, bool emptyMeansNothing,
            Problem& problem)
{
    // Text and Raw pass untouched, even when empty, so the rules about empty values below concern
    // hex and Base64 alone.
    if (form != TextForm::Hex && form != TextForm::Base64)
        return true;
    const TextVerdict verdict = DecodeText(buffer, form == TextForm::Hex ? TextCode::Hex : TextCode::Base64);
    // The buffer may still hold spacing at this point; clearing it makes a value of blanks come
    // out as no bytes, not as the blanks themselves.
    if (verdict.fault == TextFault::Empty && emptyMeansNothing) {
        buffer.Clear();
        return true;
    }
    return form == TextForm::Hex ? ExplainHex(verdict, what, problem) : ExplainBase64(verdict, what, problem);
}

} // namespace

bool DecodeHex(AutoBuff& buffer, const std::string& what, Problem& problem)
{
    return Decode(buffer, TextForm::Hex, what, false, problem);
}

bool DecodeBase64(AutoBuff& buffer, const std::string& what, Problem& problem)
{
    return Decode(buffer, TextForm::Base64, what, false, problem);
}

bool DecodeForm(AutoBuff& buffer, TextForm form, const std::string& what, Problem& problem)
{
    return Decode(buffer, form, what, false, problem);
}

bool DecodeHexOrEmpty(AutoBuff& buffer, const std::string& what, Problem& problem)
{
    return Decode(buffer, TextForm::Hex, what, true, problem);
}

bool DecodeFormOrEmpty(AutoBuff& buffer, TextForm form, const std::string& what, Problem& problem)
{
    return Decode(buffer, form, what, true, problem);
}

std::string EncodeForm(const uint8_t* bytes, int32_t count, TextForm form)
{
    // Comes before the casts to size_t, which would turn a negative count into a huge size.
    if (count < 1)
        return "";
    std::string text;
    if (form == TextForm::Hex) {
        // The codec is given room for one character more than the digits, and its return value
        // sets the final length: 3 bytes make room for 7.
        text.resize(2 * static_cast<size_t>(count) + 1);
        text.resize(static_cast<size_t>(HexEncode(reinterpret_cast<uint8_t*>(text.data()),
                                                  static_cast<int32_t>(text.size()), bytes, count)));
    } else if (form == TextForm::Base64) {
        text.resize(static_cast<size_t>(Base64EncodedSize(count)) + 1);
        text.resize(static_cast<size_t>(Base64Encode(reinterpret_cast<uint8_t*>(text.data()),
                                                     static_cast<int32_t>(text.size()), bytes, count)));
    } else {
        text.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
    }
    return text;
}
