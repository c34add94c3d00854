#pragma once

#include <initializer_list>
#include <string>

#include "cli/commands/CommandContext.h"
#include "cli/io/TextForms.h"

class AutoBuff;

// A pass phrase or salt (value, of the option name without "--"): text as given, hex or Base64
// decoded, as the form option formName (formValue, or fallback) says; its bytes taken as they are.
// Empty when the option is absent.
bool ReadSecret(CommandContext& context, const char* name, const Options::Text& value, const char* formName,
                const Options::Text& formValue, TextForm fallback, AutoBuff& out, Problem& problem);

// --pass (with --pass-form) as ReadSecret reads it, refused when it was given empty unless
// --empty-pass asks for that: a key derived from an empty pass phrase is one anyone can derive.
bool ReadPassPhrase(CommandContext& context, AutoBuff& pass, Problem& problem);

// The form an option (value, of the name without "--") names, the default when it is absent; only
// the allowed forms are accepted.
bool ReadFormOption(const Options::Text& value, const std::string& name, TextForm fallback,
                    std::initializer_list<TextForm> allowed, TextForm& form, Problem& problem);
