/*
 * Runs a family of vector files and gathers the results in a Tally. For each source RunFamily
 * lists the matching files, has ReadVectorFile pass every record to the source's check, and sorts
 * the endings into ran, skipped and faulted. Summary then turns the counts into one line of text.
 */
#include "Family.h"

#include <algorithm>
#include <regex>
#include <sstream>

void Tally::Fault(const std::string& where, const std::string& what)
{
    faults.push_back(where + ": " + what);
}

std::string Tally::Summary(const std::string& title) const
{
    std::vector<std::pair<std::string, int>> reasons(skipped.begin(), skipped.end());
    // The commonest reason comes first, and equal counts keep their order. With 10 ran, 3 skipped
    // for "a" and 5 for "b", the text reads "10 ran, 8 skipped (b 5, a 3)".
    std::stable_sort(reasons.begin(), reasons.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    int total = 0;
    for (const auto& reason : reasons)
        total += reason.second;

    std::ostringstream text;
    text << title << ": " << ran << " ran";
    if (invalid > 0)
        text << " (including " << invalid << " invalid rows)";
    text << ", " << total << " skipped";
    for (size_t i = 0; i < reasons.size(); ++i)
        text << (i == 0 ? " (" : ", ") << reasons[i].first << " " << reasons[i].second;
    if (!reasons.empty())
        text << ")";
    if (!faults.empty())
        text << ", " << faults.size() << " failed";
    return text.str();
}

void PrintTo(const Family& family, std::ostream* out)
{
    *out << family.title;
}

namespace {

// The pattern has to match the whole file name. Passing an error code makes a missing folder give
// an empty list instead of an exception. Sorting fixes the order, which directory iteration leaves
// unspecified.
std::vector<std::string> MatchingFiles(const std::filesystem::path& root, const Source& source)
{
    std::vector<std::string> files;
    const std::regex pattern(source.pattern);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root / source.folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && std::regex_match(name, pattern))
            files.push_back(source.folder + "/" + name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

void RunFamily(const std::filesystem::path& root, const Family& family, Tally& tally)
{
    for (const Source& source : family.sources) {
        const std::vector<std::string> files = MatchingFiles(root, source);
        // Finding nothing is a fault, so a wrong folder or pattern cannot pass as a clean run.
        if (files.empty())
            tally.Fault(source.folder + "/" + source.pattern, "no such vector file");
        for (const std::string& file : files) {
            int records = 0;
            try {
                records = ReadVectorFile(root, file, source.recordKey, [&](const VectorRecord& record) {
                    try {
                        source.check(record, tally);
                        // Reached only when the check returns, so skipped and malformed records
                        // are not counted as run, while one whose mismatch the check recorded as a
                        // fault is.
                        tally.Ran();
                    } catch (const Skip& skip) {
                        tally.Skipped(skip.reason);
                    } catch (const Malformed& malformed) {
                        tally.Fault(record.Where(), malformed.what);
                    }
                });
            } catch (const Malformed& malformed) {
                tally.Fault(file, malformed.what);
            }
            // The count also stays 0 when the reader throws, so such a file gets this fault
            // besides the one above.
            if (records == 0)
                tally.Fault(file, std::string("no record holds ") + source.recordKey);
        }
    }
}
