/*
 * Copies the text once from front to back, writing each byte a terminal could act on as \xNN.
 * Utf8SequenceLength decides which bytes of 0x80 and above form a character and may pass as they
 * are.
 */
#include "cli/report/EscapedText.h"

#include "cli/report/JsonObject.h"

namespace {

void AddByte(std::string& to, unsigned char byte)
{
    // The high four bits come first: 0x1B gives digits[1] and digits[11], so \x1b.
    static const char digits[] = "0123456789abcdef";
    to += "\\x";
    to += digits[byte >> 4];
    to += digits[byte & 15];
}

} // namespace

std::string Escaped(const std::string& text)
{
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\') {
            shown += "\\\\";
            ++i;
        } else if (byte < 0x20 || byte == 0x7F) {
            AddByte(shown, byte);
            ++i;
        } else if (byte < 0x80) {
            shown += text[i++];
        } else {
            const size_t length = Utf8SequenceLength(text, i);
            // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
            const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
            if (length == 0 || c1) {
                // A stray byte is escaped alone, so the byte after it is tested as a possible
                // start; a C1 control takes both its bytes.
                const size_t end = i + (length == 0 ? 1 : length);
                for (; i < end; ++i)
                    AddByte(shown, static_cast<unsigned char>(text[i]));
            } else {
                shown.append(text, i, length);
                i += length;
            }
        }
    }
    return shown;
}
