#pragma once

#include <cstdint>
#include <string>

#include "cli/Problem.h"

class AutoBuff;

// The text forms of data on the command line. Reading is stricter than the window's boxes, which
// drop any stray character: a script's typo must not silently change a key. Hex may carry
// white space, ':' and '-' between digits; Base64 may carry white space.
enum class TextForm { Text, Hex, Base64, Raw };

// Parses "text", "hex", "base64" or "raw" (ignoring case).
bool ParseTextForm(const std::string& name, TextForm& form);
const char* TextFormName(TextForm form);

// The bytes of hex or Base64 text, in place. The text may carry spacing (white space, and for hex
// ':' and '-'); any other character is refused by its position, as the text may be a secret, as
// are an empty text, an odd number of hex digits, Base64 that is not whole
// groups and a misplaced '='.
bool DecodeHex(AutoBuff& buffer, const std::string& what, Problem& problem);
bool DecodeBase64(AutoBuff& buffer, const std::string& what, Problem& problem);
// Turns text in the given form into its bytes in place (Text and Raw are taken as they are).
bool DecodeForm(AutoBuff& buffer, TextForm form, const std::string& what, Problem& problem);
// The same for values where empty has a meaning (an AAD, a pass phrase, a salt): a text with no
// digits, or only spacing, is no bytes.
bool DecodeHexOrEmpty(AutoBuff& buffer, const std::string& what, Problem& problem);
bool DecodeFormOrEmpty(AutoBuff& buffer, TextForm form, const std::string& what, Problem& problem);

// A byte as messages name it: 'z' when it prints, else "byte 0x1F".
std::string DescribeByte(uint8_t c);
// A value a message repeats (an unknown name, a malformed number), never a secret's: control
// characters become '?', and a long one is cut after 40 characters, its length said.
std::string Excerpt(const std::string& text);

// Upper-case hex or Base64 of bytes; raw and text give the bytes themselves.
std::string EncodeForm(const uint8_t* bytes, int32_t count, TextForm form);
