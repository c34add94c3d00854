#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/CliApp.h"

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
    std::istringstream in(stdinText);
    std::ostringstream out;
    std::ostringstream err;
    CliResult result;
    result.code = RunCli(static_cast<int>(argv.size()), argv.data(), in, out, err);
    result.out = out.str();
    result.err = err.str();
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
