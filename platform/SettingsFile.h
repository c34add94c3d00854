#pragma once

#include <optional>
#include <string>

namespace platform {

// The program's settings file, read only: $XDG_CONFIG_HOME/varnel/varnel.conf, else
// ~/.config/varnel/varnel.conf. Lines "key=value" at the top or in [General]; '#' and ';' start
// comments; a value in double quotes is taken without them. Values are taken whole: a comma is
// part of the text (a pass phrase may hold one).
class SettingsFile
{
public:
    static std::string Path(); // empty when neither directory can be named
    static std::optional<std::string> Value(const char* key);
};

} // namespace platform
