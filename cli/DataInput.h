#pragma once

#include <initializer_list>
#include <string>

#include "CommandContext.h"
#include "TextForms.h"

class AutoBuff;

// The data a command works on: --data TEXT, --in FILE, or standard input (also --in -), in the
// form --in-form names. Refused when empty or larger than a buffer holds.
bool ReadData(CommandContext& context, TextForm form, AutoBuff& data, Problem& problem);

// The form an option names (name without "--"), the default when it is absent; only the
// allowed forms are accepted.
bool ReadFormOption(const Options& options, const std::string& name, TextForm fallback,
                    std::initializer_list<TextForm> allowed, TextForm& form, Problem& problem);
