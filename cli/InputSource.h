#pragma once

#include <cstddef>
#include <string>

#include "Console.h"
#include "Problem.h"

class AutoBuff;

// Reads what commands take in: data from standard input or a file, and option values that may be
// secrets, given as "file:PATH", "env:NAME", "-" (standard input) or literally. Everything lands in
// an AutoBuff (wiped when released) and is refused, never truncated, when it exceeds the buffer.
class InputSource
{
public:
    // The most bytes a buffer holds with its terminating zero.
    static constexpr int kMaxInput = 65534;

    explicit InputSource(ByteSource& stdinSource) : in(stdinSource) {}

    // what names the input in messages ("--key"). A value read from a file, an environment
    // variable or standard input loses one trailing line break.
    bool ReadOption(const std::string& what, const std::string& value, AutoBuff& out, Problem& problem);
    // The whole of standard input, or of the file at path, as it is.
    bool ReadStdin(const std::string& what, AutoBuff& out, Problem& problem);
    bool ReadFile(const std::string& what, const std::string& path, AutoBuff& out, Problem& problem);
    bool ReadText(const std::string& what, const char* text, size_t size, AutoBuff& out, Problem& problem);
    // Standard input for what to read as it likes; null (with the problem) when another input
    // has taken it.
    ByteSource* TakeStdin(const std::string& what, Problem& problem);

private:
    bool ReadSource(const std::string& what, ByteSource& source, AutoBuff& out, Problem& problem);

    ByteSource& in;
    std::string stdinTakenBy;
};
