#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "Problem.h"
#include "TextForms.h"

// Turns hex or Base64 text that comes in pieces into its bytes, as strictly as the command line
// reads every text form: hex may carry white space, ':' and '-' between its digits and Base64 white
// space; any other character is refused with its position, as are an odd number of hex digits,
// Base64 that is not whole four-character groups and '=' anywhere but at the end. Text and raw
// pass as they are.
class FormDecoder
{
public:
    // what names the text in messages ("the hex input").
    FormDecoder(TextForm textForm, std::string name) : form(textForm), what(std::move(name)) {}

    // The room out needs for a piece of n characters.
    static constexpr size_t Room(size_t n) { return n + 3; }
    // Decodes a piece into out; produced is how many bytes it gave.
    bool Feed(std::span<const uint8_t> text, uint8_t* out, size_t& produced, Problem& problem);
    // The text has ended: what is left over must be complete.
    bool Finish(Problem& problem) const;

private:
    bool Stray(uint8_t c, const char* kind, Problem& problem) const;

    TextForm form;
    std::string what;
    uint64_t position = 0; // characters read so far
    uint64_t units = 0;    // hex digits or Base64 characters so far
    uint8_t pending[4] = {};
    int pendingCount = 0;
    bool padded = false; // a Base64 group with '=' has ended the text
};
