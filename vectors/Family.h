#pragma once

// A family of vectors (AES-GCM, SHA-256, ...): the files that hold it and the check each record
// goes through.

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Tally.h"
#include "VectorFile.h"

namespace vectors {

// Checks one record: returns when it ran (reporting any mismatch to the tally), throws Skip when
// the engine cannot take it and Malformed when the record lacks what the check needs.
using Check = std::function<void(const VectorRecord&, Tally&)>;

// The files of one folder of the package whose names match a pattern, read with one record key
// and one check. A file elsewhere is known by the folder it lies in (its path ends with folder),
// or, when byName is set, by its name alone: the NIST files' names say what they hold.
struct Source {
    std::string folder;
    std::string pattern;
    const char* recordKey;
    Check check;
    bool byName = false;
};

struct Family {
    std::string name;  // the test's name: letters and digits
    std::string title; // the name in the printed counts
    std::vector<Source> sources;
};

// Names the family in test output.
void PrintTo(const Family& family, std::ostream* out);

// The files under root/source.folder that the source reads, as paths relative to root, sorted.
std::vector<std::string> MatchingFiles(const std::filesystem::path& root, const Source& source);

// Runs every record of the file at path (shown as shown) through the source's check. A file
// without a record of the source's key is a fault, so that a changed file cannot pass unnoticed.
void RunFile(const std::filesystem::path& path, const std::string& shown, const Source& source, Tally& tally);

// Runs every file of the family under root. A source without a matching file is a fault too.
void RunFamily(const std::filesystem::path& root, const Family& family, Tally& tally);

} // namespace vectors
