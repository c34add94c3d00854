/*
 * Parses a command's arguments into a map from option name to value and answers lookups from it.
 * Parse checks each argument against the common options and the command's own specs, and stops at
 * the first problem, leaving what it had already stored. Flags are stored with an empty value, so
 * Has finds them like any other option.
 */
#include "Options.h"

#include "TextForms.h"
#include "buffer/WipeBytes.h"

namespace {

const OptionSpec kCommonOptions[] = {{"help", false}, {"json", false}};

const OptionSpec* FindSpec(const std::string& name, std::span<const OptionSpec> specs)
{
    // The common options are searched first, so a command's spec cannot redefine them.
    for (const OptionSpec& spec : kCommonOptions)
        if (name == spec.name)
            return &spec;
    for (const OptionSpec& spec : specs)
        if (name == spec.name)
            return &spec;
    return nullptr;
}

} // namespace

Options::~Options()
{
    for (auto& entry : values)
        WipeBytes(entry.second.data(), entry.second.size());
}

bool Options::Parse(int argc, const char* const* argv, int first, std::span<const OptionSpec> specs,
                    Problem& problem, bool takesOperands)
{
    for (int i = first; i < argc; ++i) {
        std::string argument = argv[i];
        // With operands allowed, even "-" or "-x" is an operand; a bare "--" is still refused
        // below.
        if (takesOperands && argument.compare(0, 2, "--") != 0) {
            operands.push_back(argument);
            continue;
        }
        // Not shown: a value misplaced here may be a secret.
        if (argument.size() < 3 || argument.compare(0, 2, "--") != 0)
            return problem.Set(kExitUsage, "unexpected argument at position " + std::to_string(i) +
                                               ": options start with --, and a value follows its option");
        std::string name = argument.substr(2);
        std::string value;
        bool inlineValue = false;
        // Only the first '=' splits: "--data=a=b" gives the name data and the value "a=b".
        if (const size_t equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            inlineValue = true;
        }
        const OptionSpec* spec = FindSpec(name, specs);
        if (spec == nullptr)
            return problem.Set(kExitUsage, "unknown option --" + Excerpt(name));
        if (values.count(name) != 0)
            return problem.Set(kExitUsage, "--" + name + " is given twice");
        if (spec->takesValue && !inlineValue) {
            if (i + 1 >= argc)
                return problem.Set(kExitUsage, "--" + name + " needs a value");
            // The next argument is taken whatever it looks like, so "--data --in" makes "--in" the
            // value. The extra step of i keeps it from being parsed as an option.
            value = argv[++i];
        } else if (!spec->takesValue && inlineValue) {
            return problem.Set(kExitUsage, "--" + name + " takes no value");
        }
        values[name] = value;
        WipeBytes(value.data(), value.size());
        WipeBytes(argument.data(), argument.size());
    }
    return true;
}

bool Options::Has(const std::string& name) const
{
    return values.count(name) != 0;
}

// The pointer refers into the map, so it must not outlive this object.
const std::string* Options::Value(const std::string& name) const
{
    const auto found = values.find(name);
    return found == values.end() ? nullptr : &found->second;
}
