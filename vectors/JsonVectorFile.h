#pragma once

// A reader of the package's JSON vector files (fernet/*.json): an array of flat objects, each a
// record. Names are upper-cased as the text files' are; a string is its text, a number its
// decimal digits, an array of byte values their hex digits.

#include <filesystem>
#include <functional>
#include <string>

#include "VectorFile.h"

namespace vectors {

// As ReadVectorFile: calls visit for each object that holds recordKey and returns their number;
// a file that cannot be read or is not such an array gives Malformed.
int ReadJsonVectorFile(const std::filesystem::path& path, const std::string& shown, const char* recordKey,
                       const std::function<void(const VectorRecord&)>& visit);

} // namespace vectors
