#pragma once

// A family of vectors (AES-GCM, SHA-256, ...): the files that hold it and the check each record
// goes through, and the counts of what ran, what was skipped and why, and what did not match.

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "VectorFile.h"

class Tally
{
public:
    void Ran() { ++ran; }
    // An invalid row (a forged tag, a corrupted wrap) that ran: its refusal was checked.
    void RanInvalid() { ++invalid; }
    void Skipped(const std::string& reason) { ++skipped[reason]; }
    // A result that differs from the vector's, a record the check cannot read, a missing file.
    void Fault(const std::string& where, const std::string& what);

    int RanCount() const { return ran; }
    const std::vector<std::string>& Faults() const { return faults; }
    // "AES-GCM: 1800 ran (including 456 invalid rows), 45450 skipped (nonce length 31500, tag length 13500,
    // ...)"
    std::string Summary(const std::string& title) const;

private:
    int ran = 0;
    int invalid = 0;
    std::map<std::string, int> skipped;
    std::vector<std::string> faults;
};

// Checks one record: returns when it ran (reporting any mismatch to the tally), throws Skip when
// the catalogue cannot take it and Malformed when the record lacks what the check needs.
using Check = std::function<void(const VectorRecord&, Tally&)>;

// The files of one folder whose names match a pattern, read with one record key and one check.
struct Source {
    std::string folder;
    std::string pattern;
    const char* recordKey;
    Check check;
};

struct Family {
    std::string name;  // the test's name: letters and digits
    std::string title; // the name in the printed counts
    std::vector<Source> sources;
};

// Names the family in test output.
void PrintTo(const Family& family, std::ostream* out);

// Runs every record of every file of the family. A folder without a matching file or a file
// without a record is a fault, so that a moved or renamed file cannot pass unnoticed.
void RunFamily(const std::filesystem::path& root, const Family& family, Tally& tally);
