/*
 * Fetches a command's input and settles which text form an option names. ReadData picks a single
 * source, loads it through the context's InputSource, refuses an empty result and passes the
 * buffer to DecodeForm. Both functions return false with the reason in problem.
 */
#include "DataInput.h"

#include "buffer/AutoBuff.h"

bool ReadData(CommandContext& context, TextForm form, AutoBuff& data, Problem& problem)
{
    const std::string* text = context.options.Value("data");
    const std::string* path = context.options.Value("in");
    if (text != nullptr && path != nullptr)
        return problem.Set(kExitUsage, "--data and --in both give the input; give one");

    bool read = false;
    // A path of "-" falls through to standard input, just as giving neither option does.
    if (text != nullptr)
        read = context.input.ReadText("--data", text->data(), text->size(), data, problem);
    else if (path != nullptr && *path != "-")
        read = context.input.ReadFile("the input", *path, data, problem);
    else
        read = context.input.ReadStdin("the input", data, problem);
    if (!read)
        return false;
    if (data.IsEmpty())
        return problem.Set(kExitBadInput, "the input is empty");
    return DecodeForm(data, form, std::string("the ") + TextFormName(form) + " input", problem);
}

bool ReadFormOption(const Options& options, const std::string& name, TextForm fallback,
                    std::initializer_list<TextForm> allowed, TextForm& form, Problem& problem)
{
    const std::string* value = options.Value(name);
    if (value == nullptr) {
        form = fallback;
        return true;
    }
    TextForm parsed = TextForm::Text;
    bool known = ParseTextForm(*value, parsed);
    std::string names;
    // The list of names is complete only when no candidate matches, which is when the message
    // needs it. A form that parses but is not allowed gets the same refusal as an unknown word.
    for (const TextForm candidate : allowed) {
        names += std::string(names.empty() ? "" : ", ") + TextFormName(candidate);
        if (known && candidate == parsed) {
            form = parsed;
            return true;
        }
    }
    return problem.Set(kExitUsage, "--" + name + " takes one of: " + names);
}
