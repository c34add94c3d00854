/*
 * Turns option values into bytes and named text forms, reporting errors through Problem.
 * ReadPassPhrase builds on ReadSecret, which settles the form through ReadFormOption before it
 * reads and decodes the value.
 */
#include "cli/io/DataInput.h"

#include "buffer/AutoBuff.h"

bool ReadSecret(CommandContext& context, const char* name, const Options::Text& value, const char* formName,
                const Options::Text& formValue, TextForm fallback, AutoBuff& out, Problem& problem)
{
    // Bytes left from an earlier use of the buffer must not pass for this option's value.
    out.Clear();
    if (!value)
        return true;
    TextForm form = fallback;
    if (!ReadFormOption(formValue, formName, fallback, {TextForm::Text, TextForm::Hex, TextForm::Base64},
                        form, problem))
        return false;
    const std::string what = std::string("--") + name;
    // An empty pass phrase (see ReadPassPhrase) or salt means something in any form.
    return context.input.ReadOption(what, *value, out, problem) &&
           DecodeFormOrEmpty(out, form, what, problem);
}

bool ReadPassPhrase(CommandContext& context, AutoBuff& pass, Problem& problem)
{
    const Options& options = context.options;
    if (!ReadSecret(context, "pass", options.pass, "pass-form", options.passForm, TextForm::Text, pass,
                    problem))
        return false;
    // Tests the decoded bytes, so a value that decodes to nothing is refused like one given empty.
    // An absent --pass succeeds with pass empty, and callers that need one must check.
    if (!pass.IsEmpty() || !options.pass || options.emptyPass)
        return true;
    return problem.Set(kExitBadInput,
                       "--pass is empty: a key derived from an empty pass phrase is one anyone "
                       "can derive; give --empty-pass if that is meant");
}

bool ReadFormOption(const Options::Text& value, const std::string& name, TextForm fallback,
                    std::initializer_list<TextForm> allowed, TextForm& form, Problem& problem)
{
    if (!value) {
        form = fallback;
        return true;
    }
    TextForm parsed = TextForm::Text;
    bool known = ParseTextForm(*value, parsed);
    std::string names;
    // The list of names is complete only when nothing matched, which is when the message needs it.
    // A known form that is not allowed ends there too.
    for (const TextForm candidate : allowed) {
        names += std::string(names.empty() ? "" : ", ") + TextFormName(candidate);
        if (known && candidate == parsed) {
            form = parsed;
            return true;
        }
    }
    return problem.Set(kExitUsage, "--" + name + " takes one of: " + names);
}
