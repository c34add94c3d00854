/*
 * Builds the inside of a JSON object as text and decides what counts as UTF-8. Add and AddJson go
 * through Key, which writes the comma, the quoted name and the colon; the value follows, and the
 * object is returned so that calls chain. The braces are not stored, so members can grow after
 * Text() was called. Quote serves names and string values alike and uses Utf8SequenceLength to
 * tell whole characters from stray bytes. A name added twice stands twice.
 */
#include "cli/report/JsonObject.h"

JsonObject& JsonObject::Add(const std::string& key, const std::string& value)
{
    Key(key);
    members += Quote(value);
    return *this;
}

// Without this overload a string literal would go to the bool one, because pointer to bool is a
// standard conversion and wins over the one to std::string. The pointer must not be null, since a
// std::string is built from it.
JsonObject& JsonObject::Add(const std::string& key, const char* value)
{
    return Add(key, std::string(value));
}

JsonObject& JsonObject::Add(const std::string& key, int64_t value)
{
    Key(key);
    members += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::Add(const std::string& key, bool value)
{
    Key(key);
    members += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::AddJson(const std::string& key, const std::string& value)
{
    Key(key);
    members += value;
    return *this;
}

void JsonObject::Key(const std::string& key)
{
    // Empty members means this is the first one; any later one needs the comma, as in "a":1,"b":2.
    if (!members.empty())
        members += ',';
    members += Quote(key);
    members += ':';
}

size_t Utf8SequenceLength(const std::string& text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t extra = 0;
    uint32_t point = 0;
    // 0x80 to 0xBF only continue a sequence, C0 and C1 could only start overlong forms, and F5 and
    // above would pass U+10FFFF, so none of them is a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        point = lead & 0x07;
    } else {
        return 0;
    }
    // at + extra is the index of the last byte needed: with at 1, extra 2 and a size of 3, index 3
    // is past the end and the sequence is cut short.
    if (at + extra >= text.size())
        return 0;
    for (size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 gives 3 << 6 | 0x29, which is U+00E9.
        point = point << 6 | (next & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and points beyond U+10FFFF are not UTF-8.
    if ((extra == 2 && point < 0x800) || (extra == 3 && (point < 0x10000 || point > 0x10FFFF)) ||
        (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    return extra + 1;
}

std::string JsonObject::Quote(const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            quoted += "\\u00";
            quoted += digits[byte >> 4];
            quoted += digits[byte & 15];
        } else if (byte >= 0x80) {
            // A byte that is not UTF-8 (a path's, a name's) has no character; JSON text must be
            // UTF-8, so it stands as the replacement character.
            const size_t length = Utf8SequenceLength(text, i);
            if (length == 0) {
                quoted += "\\ufffd";
            } else {
                quoted.append(text, i, length);
                // The loop's own ++i takes the last step, so a sequence of three bytes adds two
                // here.
                i += length - 1;
            }
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

bool IsUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        // ASCII must be passed over first, because Utf8SequenceLength returns 0 for it as for a
        // bad byte. Empty text never enters the loop and counts as UTF-8.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t length = Utf8SequenceLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}
