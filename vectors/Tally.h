#pragma once

// The counts of a run of vector files: rows that passed and failed, rows skipped and why, and the
// first failures in detail.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "VectorFile.h"

namespace vectors {

// A result that differs from the vector's, a record the check cannot read, or a file that cannot
// be read (line 0).
struct Failure {
    std::string file;
    int line = 0;
    std::string count;    // the record's COUNT, when it has one
    std::string what;     // "streamed tag", "decryption failed with code 8", "no such vector file"
    std::string expected; // empty when the failure has no expected value
    std::string actual;
};

class Tally
{
public:
    // The failures kept in detail; the rest are only counted.
    static constexpr size_t kKeptFailures = 25;

    // An invalid row (a forged tag, a corrupted wrap) that ran: its refusal was checked.
    void RanInvalid() { ++invalid; }
    void Skipped(const std::string& reason) { ++skipped[reason]; }
    void Fault(const VectorRecord& record, const std::string& what, const std::string& expected = "",
               const std::string& actual = "");
    void FileFault(const std::string& file, const std::string& what);
    // A row that ran: it failed when it reported a fault.
    void RowDone(bool failed) { ++(failed ? failedRows : passedRows); }
    void Add(const Tally& other);

    int Passed() const { return passedRows; }
    // Failed rows and files that could not be read.
    int Failed() const { return failedRows + fileFaults; }
    int RanCount() const { return passedRows + failedRows; }
    int SkippedCount() const;
    // Reasons, most frequent first.
    std::vector<std::pair<std::string, int>> SkipReasons() const;
    size_t FaultCount() const { return faults; }
    const std::vector<Failure>& Failures() const { return kept; }
    // "AES-GCM: 1800 ran (including 456 invalid rows), 45450 skipped (nonce length 31500, ...)"
    std::string Summary(const std::string& title) const;

private:
    void Keep(Failure failure);

    int passedRows = 0;
    int failedRows = 0;
    int fileFaults = 0;
    int invalid = 0;
    size_t faults = 0;
    std::map<std::string, int> skipped;
    std::vector<Failure> kept;
};

// A failure as one line: "ciphers/AES/GCM/gcmDecrypt128.rsp:345 COUNT 12: tag: expected 00ff, got 0102".
std::string Describe(const Failure& failure);

} // namespace vectors
