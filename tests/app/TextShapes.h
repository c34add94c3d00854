#pragma once

#include <cstddef>
#include <string>

// What the window's texts are made of, and the long texts the tests type: the checks and builders
// the app tests share.

// True when the text is not empty and every character is one of the alphabet's.
inline bool InAlphabet(const std::string& text, const std::string& alphabet)
{
    return !text.empty() && text.find_first_not_of(alphabet) == std::string::npos;
}

// Hex as the window writes it: digits and upper-case letters only.
inline bool IsUpperHex(const std::string& text)
{
    return InAlphabet(text, "0123456789ABCDEF");
}

// The unit repeated and cut to length bytes.
inline std::string Repeat(const std::string& unit, size_t length)
{
    std::string text;
    while (text.size() < length)
        text += unit;
    return text.substr(0, length);
}
