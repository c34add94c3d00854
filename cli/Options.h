#pragma once

#include <map>
#include <span>
#include <string>
#include <vector>

#include "Problem.h"

struct OptionSpec {
    const char* name; // without the leading "--"
    bool takesValue;
};

// The options of one command: "--name value", "--name=value" and flags. Values may be secrets
// given on the command line, so they are wiped when the object goes.
class Options
{
public:
    Options() = default;
    ~Options();
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    // Parses argv[first..argc) against specs; --help and --json are always known. An argument that
    // is no option is an operand, when the command takes operands.
    bool Parse(int argc, const char* const* argv, int first, std::span<const OptionSpec> specs,
               Problem& problem, bool takesOperands = false);

    bool Has(const std::string& name) const;
    // The value of an option, or null when it was not given.
    const std::string* Value(const std::string& name) const;
    const std::vector<std::string>& Operands() const { return operands; }

private:
    std::map<std::string, std::string> values;
    std::vector<std::string> operands;
};
