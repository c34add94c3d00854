#pragma once

// A command run through the shell, for tests that compare with an independent program (Python's
// libraries, the real varnel-cli): what it wrote on standard output, and how it ended.

#include <cstdio>
#include <string>

#include <sys/wait.h>

struct ShellResult {
    int code; // the exit status; -1 when it could not start or did not end normally
    std::string out;
};

inline ShellResult RunShell(const std::string& command)
{
    ShellResult result{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        result.out.append(chunk, n);
    const int status = pclose(pipe);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Standard output without its last line breaks, as a one-line answer is compared.
inline std::string ShellOutput(const std::string& command)
{
    std::string output = RunShell(command).out;
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}
