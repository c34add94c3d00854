#pragma once

#include <string>

#include "Problem.h"

// Writes bytes to a new or truncated file, readable by its owner only: the bytes may be a
// decrypted secret.
bool WriteOutputFile(const std::string& path, const std::string& bytes, Problem& problem);
