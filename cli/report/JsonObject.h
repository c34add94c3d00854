#pragma once

#include <cstdint>
#include <string>

// Builds one JSON object, member by member, for --json output.
class JsonObject
{
public:
    JsonObject& Add(const std::string& key, const std::string& value);
    JsonObject& Add(const std::string& key, const char* value);
    JsonObject& Add(const std::string& key, int64_t value);
    JsonObject& Add(const std::string& key, bool value);
    // value must already be JSON (an array or object).
    JsonObject& AddJson(const std::string& key, const std::string& value);

    std::string Text() const { return "{" + members + "}"; }

    // A JSON string literal of text; a byte that is not part of UTF-8 becomes U+FFFD, so that the
    // object stays valid JSON whatever a path or a name holds.
    static std::string Quote(const std::string& text);

private:
    void Key(const std::string& key);

    std::string members;
};

// Whether text is well-formed UTF-8, as JSON strings must be.
bool IsUtf8(const std::string& text);
// The length of the well-formed UTF-8 sequence that starts at text[at], a byte of 0x80 or more;
// 0 when none does.
size_t Utf8SequenceLength(const std::string& text, size_t at);
