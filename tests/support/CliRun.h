#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cli/CliApp.h"

// Standard input from a string, given out in pieces of at most a few KiB as a pipe would.
class StringSource final : public ByteSource
{
public:
    explicit StringSource(std::string bytes) : text(std::move(bytes)) {}
    bool Read(char* into, size_t size, size_t& got) override
    {
        got = std::min({size, text.size() - at, size_t{4096}});
        std::memcpy(into, text.data() + at, got);
        at += got;
        return true;
    }

private:
    std::string text;
    size_t at = 0;
};

// Standard output or error into a string.
class StringSink final : public TextSink
{
public:
    bool Write(const char* bytes, size_t size) override
    {
        text.append(bytes, size);
        return true;
    }
    std::string text;
};

// One run of the command logic, as the program would run it, with its streams captured.
struct CliResult {
    int code = -1;
    std::string out;
    std::string err;
};

inline CliResult RunArgs(const std::vector<std::string>& args, const std::string& stdinText = "")
{
    std::vector<const char*> argv{"varnel-cli"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    StringSource in(stdinText);
    StringSink out;
    StringSink err;
    CliResult result;
    result.code = RunCli(static_cast<int>(argv.size()), argv.data(), in, out, err);
    result.out = out.text;
    result.err = err.text;
    return result;
}

// The value of "key":"value" in a one-line JSON object (values without escapes).
inline std::string JsonField(const std::string& json, const std::string& key)
{
    const std::string marker = "\"" + key + "\":\"";
    const size_t start = json.find(marker);
    if (start == std::string::npos)
        return "";
    const size_t from = start + marker.size();
    return json.substr(from, json.find('"', from) - from);
}
