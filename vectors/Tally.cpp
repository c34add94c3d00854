/*
 * Collects the results of a run and turns them into text. Fault and FileFault both go through
 * Keep, which counts each failure but stores details only up to kKeptFailures. Rows are counted
 * apart from faults, so a row with three faults adds three to faults and, through RowDone, one to
 * failedRows.
 */
#include "Tally.h"

#include <algorithm>
#include <sstream>

namespace vectors {

void Tally::Keep(Failure failure)
{
    ++faults;
    if (kept.size() < kKeptFailures)
        kept.push_back(std::move(failure));
}

void Tally::Fault(const VectorRecord& record, const std::string& what, const std::string& expected,
                  const std::string& actual)
{
    Keep(Failure{record.File(), record.Line(), record.Count(), what, expected, actual});
}

void Tally::FileFault(const std::string& file, const std::string& what)
{
    ++fileFaults;
    Keep(Failure{file, 0, "", what, "", ""});
}

void Tally::Add(const Tally& other)
{
    passedRows += other.passedRows;
    failedRows += other.failedRows;
    fileFaults += other.fileFaults;
    invalid += other.invalid;
    for (const auto& [reason, count] : other.skipped)
        skipped[reason] += count;
    // Keep is not used here, because it would count failures that other.faults already holds.
    for (const Failure& failure : other.kept)
        if (kept.size() < kKeptFailures)
            kept.push_back(failure);
    faults += other.faults;
}

int Tally::SkippedCount() const
{
    int total = 0;
    for (const auto& reason : skipped)
        total += reason.second;
    return total;
}

std::vector<std::pair<std::string, int>> Tally::SkipReasons() const
{
    std::vector<std::pair<std::string, int>> reasons(skipped.begin(), skipped.end());
    // The map yields reasons in name order and the stable sort keeps that order among equal
    // counts: a 2, b 2, c 5 becomes c, a, b.
    std::stable_sort(reasons.begin(), reasons.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return reasons;
}

std::string Tally::Summary(const std::string& title) const
{
    const auto reasons = SkipReasons();
    std::ostringstream text;
    text << title << ": " << RanCount() << " ran";
    if (invalid > 0)
        text << " (including " << invalid << " invalid rows)";
    text << ", " << SkippedCount() << " skipped";
    for (size_t i = 0; i < reasons.size(); ++i)
        text << (i == 0 ? " (" : ", ") << reasons[i].first << " " << reasons[i].second;
    if (!reasons.empty())
        text << ")";
    // Failed() includes file faults and RanCount() does not, so one file fault and no rows reads
    // "0 ran, 0 skipped, 1 failed".
    if (Failed() > 0)
        text << ", " << Failed() << " failed";
    return text.str();
}

std::string Describe(const Failure& failure)
{
    std::string text = failure.file;
    if (failure.line > 0)
        text += ":" + std::to_string(failure.line);
    if (!failure.count.empty())
        text += " COUNT " + failure.count;
    text += ": " + failure.what;
    // Without an expected value, actual is not shown either.
    if (!failure.expected.empty())
        text += ": expected " + failure.expected + ", got " + failure.actual;
    return text;
}

} // namespace vectors
