/*
 * Turns each source of a family into a sorted list of files, reads them record by record and hands
 * the records to the source's check. Checks answer by exception: Skip and Malformed become tally
 * entries here, so one unusable record or file does not stop the others.
 */
#include "Family.h"

#include <algorithm>
#include <regex>

namespace vectors {

void PrintTo(const Family& family, std::ostream* out)
{
    *out << family.title;
}

std::vector<std::string> MatchingFiles(const std::filesystem::path& root, const Source& source)
{
    std::vector<std::string> files;
    const std::regex pattern(source.pattern);
    std::error_code error;
    // With the error code, a missing folder gives an empty range instead of an exception;
    // RunFamily then reports the source as having no file.
    for (const auto& entry : std::filesystem::directory_iterator(root / source.folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && std::regex_match(name, pattern))
            files.push_back(source.folder + "/" + name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

void RunFile(const std::filesystem::path& path, const std::string& shown, const Source& source, Tally& tally)
{
    int records = 0;
    try {
        records = ReadVectorFile(path, shown, source.recordKey, [&](const VectorRecord& record) {
            // Comparing the counts tells RowDone whether this record added a fault, a Malformed
            // one included. A skipped record returns before RowDone.
            const size_t before = tally.FaultCount();
            try {
                source.check(record, tally);
            } catch (const Skip& skip) {
                tally.Skipped(skip.reason);
                return;
            } catch (const Malformed& malformed) {
                tally.Fault(record, malformed.what);
            }
            tally.RowDone(tally.FaultCount() > before);
        });
    } catch (const Malformed& malformed) {
        tally.FileFault(shown, malformed.what);
        return;
    }
    if (records == 0)
        tally.FileFault(shown, std::string("no record holds ") + source.recordKey);
}

void RunFamily(const std::filesystem::path& root, const Family& family, Tally& tally)
{
    for (const Source& source : family.sources) {
        const std::vector<std::string> files = MatchingFiles(root, source);
        if (files.empty())
            tally.FileFault(source.folder + "/" + source.pattern, "no such vector file");
        for (const std::string& file : files)
            RunFile(root / file, file, source, tally);
    }
}

} // namespace vectors
