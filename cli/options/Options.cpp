/*
 * Parses the command line through one table, kFields, that ties each option name to the member of
 * Options it fills. ParseOptions walks the arguments and ParseOption handles one option with its
 * value, accepting only names the command takes. If that fails, FindJson scans the rest for
 * --json, so the flag is known even when it stands after the mistake. The destructor of Options
 * uses the same table to wipe the stored text values, so a row matters for cleaning up as well as
 * for parsing.
 */
#include "cli/options/Options.h"

#include <string_view>

#include "cli/io/TextForms.h"
#include "buffer/WipeBytes.h"

namespace {

// Where each option goes: a value into text, a flag into flag, a value of an option that may
// come again into list.
struct Field {
    const char* name;
    // In each row exactly one of text, flag and list is set, and which one it is tells the parser
    // whether the option takes a value and whether it may be repeated.
    Options::Text Options::*text;
    bool Options::*flag;
    std::vector<Options::Repeated> Options::*list = nullptr;
};

// A new option needs a row here and its name in the list of each command that takes it. "aad" and
// "aad-hex" share one list, where the name stored with each value tells them apart and the order
// given is kept.
const Field kFields[] = {
    {"help", nullptr, &Options::help},
    {"json", nullptr, &Options::json},
    {"cipher", &Options::cipher, nullptr},
    {"mode", &Options::mode, nullptr},
    {"key", &Options::key, nullptr},
    {"iv", &Options::iv, nullptr},
    {"aad", nullptr, nullptr, &Options::aad},
    {"aad-hex", nullptr, nullptr, &Options::aad},
    {"tag", &Options::tag, nullptr},
    {"tag-len", &Options::tagLen, nullptr},
    {"layout", &Options::layout, nullptr},
    {"iv-len", &Options::ivLen, nullptr},
    {"pad-key", nullptr, &Options::padKey},
    {"weak-key", nullptr, &Options::weakKey},
    {"no-pad", nullptr, &Options::noPad},
    {"in", &Options::in, nullptr},
    {"data", &Options::data, nullptr},
    {"in-form", &Options::inForm, nullptr},
    {"out", &Options::out, nullptr},
    {"out-form", &Options::outForm, nullptr},
    {"tag-out", &Options::tagOut, nullptr},
    {"salted", nullptr, &Options::salted},
    {"pbkdf2", nullptr, &Options::pbkdf2},
    {"md", &Options::md, nullptr},
    {"iter", &Options::iter, nullptr},
    {"pass", &Options::pass, nullptr},
    {"pass-form", &Options::passForm, nullptr},
    {"salt", &Options::salt, nullptr},
    {"salt-form", &Options::saltForm, nullptr},
    {"empty-pass", nullptr, &Options::emptyPass},
    {"method", &Options::method, nullptr},
    {"n", &Options::n, nullptr},
    {"r", &Options::r, nullptr},
    {"p", &Options::p, nullptr},
    {"iterations", &Options::iterations, nullptr},
    {"id", &Options::id, nullptr},
    {"length", &Options::length, nullptr},
    {"max-mem", &Options::maxMem, nullptr},
    {"digest", &Options::digest, nullptr},
    {"expected", &Options::expected, nullptr},
    {"form", &Options::form, nullptr},
    {"custom", &Options::custom, nullptr},
    {"rounds", &Options::rounds, nullptr},
    {"info", &Options::info, nullptr},
    {"secret", &Options::secret, nullptr},
    {"m", &Options::m, nullptr},
    {"t", &Options::t, nullptr},
    {"drop", &Options::drop, nullptr},
    {"format", &Options::format, nullptr},
    {"timestamp", &Options::timestamp, nullptr},
    {"max-age", &Options::maxAge, nullptr},
    {"key-form", &Options::keyForm, nullptr},
    {"known", &Options::known, nullptr},
    {"max-trials", &Options::maxTrials, nullptr},
    {"max-seconds", &Options::maxSeconds, nullptr},
};

// Searches the whole table, whatever the command takes. FindJson needs that to know that an option
// foreign to the command still has a value after it.
const Field* AnyField(std::string_view name)
{
    for (const Field& field : kFields)
        if (name == field.name)
            return &field;
    return nullptr;
}

// The field of an option the command takes, or null. Every name a command takes has a field
// (tests/cli/options_test.cpp checks).
const Field* FindField(const std::string& name, std::span<const char* const> names)
{
    // These two are accepted by every command without being in its list.
    bool taken = name == "help" || name == "json";
    for (const char* known : names)
        taken = taken || name == known;
    return taken ? AnyField(name) : nullptr;
}

// Sets options.json when --json stands in argv[first..argc) as an option of its own: an option that
// takes a value takes the argument after it, whatever that is.
void FindJson(int argc, const char* const* argv, int first, Options& options)
{
    for (int i = first; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--json") {
            options.json = true;
        } else if (argument.starts_with("--") && argument.find('=') == std::string_view::npos) {
            // In "--data --json" the second argument is the value of the first, so it is skipped
            // and does not count as the flag. An unknown option skips nothing, as it cannot be
            // known to take a value.
            const Field* field = AnyField(argument.substr(2));
            if (field != nullptr && (field->text != nullptr || field->list != nullptr))
                ++i;
        }
    }
}

// Moves i onto the value when that is a separate argument. Nothing can fail after that step, so on
// false i still points at the offending argument, which is where ParseOptions starts its search
// for --json.
bool ParseOption(int argc, const char* const* argv, int& i, std::span<const char* const> names,
                 bool takesOperands, Options& options, Problem& problem)
{
    std::string argument = argv[i];
    // With operands allowed, whatever does not start with "--" is one, including "-" and "-x". A
    // bare "--" is not, and is refused below for having no name.
    if (takesOperands && argument.compare(0, 2, "--") != 0) {
        options.operands.push_back(argument);
        return true;
    }
    // Not shown: a value misplaced here may be a secret.
    if (argument.size() < 3 || argument.compare(0, 2, "--") != 0)
        return problem.Set(kExitUsage, "unexpected argument at position " + std::to_string(i) +
                                           ": options start with --, and a value follows its option");
    std::string name = argument.substr(2);
    std::string value;
    bool inlineValue = false;
    // Splits at the first '=', so "--data=a=b" gives the value "a=b". The separate flag keeps
    // "--iv=", an empty value, apart from "--iv" with its value still to come.
    if (const size_t equals = name.find('='); equals != std::string::npos) {
        value = name.substr(equals + 1);
        name.resize(equals);
        inlineValue = true;
    }
    const Field* field = FindField(name, names);
    if (field == nullptr)
        return problem.Set(kExitUsage, "unknown option --" + Excerpt(name));
    const bool takesValue = field->text != nullptr || field->list != nullptr;
    // A list option has neither text nor flag and so never counts as given, which is what lets it
    // be repeated.
    const bool given = field->text != nullptr ? (options.*field->text).has_value()
                                              : field->flag != nullptr && options.*field->flag;
    if (given)
        return problem.Set(kExitUsage, "--" + name + " is given twice");
    if (takesValue && !inlineValue) {
        if (i + 1 >= argc)
            return problem.Set(kExitUsage, "--" + name + " needs a value");
        // The next argument is taken whatever it looks like, even if it starts with "--"; FindJson
        // follows the same rule and has to stay in step with it.
        value = argv[++i];
    } else if (!takesValue && inlineValue) {
        return problem.Set(kExitUsage, "--" + name + " takes no value");
    }
    if (field->list != nullptr)
        (options.*field->list).push_back({name, value});
    else if (takesValue)
        options.*field->text = value;
    else
        options.*field->flag = true;
    // The options hold their own copy by now, so overwriting these local strings does not touch
    // it.
    WipeBytes(value.data(), value.size());
    WipeBytes(argument.data(), argument.size());
    return true;
}

} // namespace

Options::~Options()
{
    for (const Field& field : kFields) {
        // Flags hold nothing to wipe, and the rows for the list are skipped because it is wiped
        // once below.
        if (field.text == nullptr)
            continue;
        if (Text& value = this->*field.text)
            WipeBytes(value->data(), value->size());
    }
    // Named directly, not found through the table, so another list option would need a loop of its
    // own here.
    for (Repeated& given : aad)
        WipeBytes(given.value.data(), given.value.size());
}

// Stops at the first mistake and leaves in options what was stored before it, so after false they
// are incomplete.
bool ParseOptions(int argc, const char* const* argv, int first, std::span<const char* const> names,
                  bool takesOperands, Options& options, Problem& problem)
{
    for (int i = first; i < argc; ++i) {
        // The argument that failed may be an option whose value follows: the rest is read from it.
        if (!ParseOption(argc, argv, i, names, takesOperands, options, problem)) {
            FindJson(argc, argv, i, options);
            return false;
        }
    }
    return true;
}

bool AsksForJson(int argc, const char* const* argv, int first)
{
    // A throwaway object receives the flag. No names are checked here, so the question can be
    // answered before the command is known.
    Options options;
    FindJson(argc, argv, first, options);
    return options.json;
}
