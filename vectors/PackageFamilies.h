#pragma once

// The families of vectors varnel checks, with the files of Debian's python3-cryptography-vectors
// that hold them: NIST CAVP files (SP 800-38A/C/D/E/F, FIPS 180-4, FIPS 202, the TDES and AES
// validation suites) and the RFC and reference files the package ships.

#include <filesystem>
#include <vector>

#include "Family.h"

namespace vectors {

// Where Debian installs the package's files.
std::filesystem::path PackageFolder();

const std::vector<Family>& PackageFamilies();

// A source that reads a file, with its family.
struct SourceOfFile {
    const Family* family;
    const Source* source;
};

// The sources that read the file at path: those whose folder its path ends with and whose pattern
// its name matches; failing these, those that know it by name (Source::byName). Empty when varnel
// knows no vectors in such a file. A file may have several: the TDES files run on the 3-key, 2-key
// and single DES rows.
std::vector<SourceOfFile> SourcesOf(const std::filesystem::path& path);

} // namespace vectors
