#pragma once

#include <string>

// Text from outside (a path, a folder's name, a field of a vector file) as a terminal may be shown
// it: control characters, which could move the cursor, retitle the window or clear the screen, the
// C1 controls and bytes that are not UTF-8 stand as \xNN, and a backslash as \\, so that nothing
// printed acts on the terminal and what is shown reads back to the bytes.
std::string Escaped(const std::string& text);
