#pragma once

#include <optional>
#include <string>

namespace platform {

// The program's settings file, read only: $XDG_CONFIG_HOME/varnel/varnel.conf, else
// ~/.config/varnel/varnel.conf, written by hand. Lines "key=value" at the top or in [General];
// white space around keys and values is ignored. A line whose first mark is '#' or ';' is a
// comment, and so is the rest of a line from a '#' or ';' that follows white space. A value in
// double quotes is taken as written between them, '#', ';' and outer spaces included. Otherwise a
// value is taken whole: a comma is part of the text (a pass phrase may hold one). Only a regular
// file of at most kLargestFile bytes is read; anything else (a FIFO, a device, a larger file) counts
// as no file.
class SettingsFile
{
public:
    // A hand-written file of a few settings is far smaller; a larger one is not such a file.
    static constexpr long kLargestFile = 64 * 1024;

    static std::string Path(); // empty when neither directory can be named
    static std::optional<std::string> Value(const char* key);
};

} // namespace platform
