/*
 * Runs published test vectors through the engine and reports what matched. RunCheck first builds a
 * Plan, from the installed package when no operand is given and otherwise from the files and
 * folders named, and a planning error ends the command before any vector runs. Each job, a file
 * paired with one source that reads it, then fills its own Tally, which is added to a total and
 * becomes a line of text or a JSON object. The total's failed rows decide the exit code.
 */
#include "CheckCommand.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "JsonObject.h"
#include "vectors/PackageFamilies.h"

namespace {

namespace fs = std::filesystem;

// The failures each file shows in detail; the rest are counted.
constexpr size_t kShownFailures = 5;

// One file and one source that reads it.
struct Job {
    // The path is what gets opened; shown is the name in reports, which for package files is
    // relative to the package folder.
    fs::path path;
    std::string shown;
    // Borrowed pointers: the families and sources must stay alive until the last job has run and
    // been reported.
    const vectors::Family* family;
    const vectors::Source* source;
};

// What the check was asked to run: the jobs, and what it found and could not run.
struct Plan {
    std::vector<Job> jobs;
    std::vector<std::string> unknown; // files in the folders named that hold no vectors varnel knows
    std::vector<std::string> missing; // sources of the package without their file (another version)
};

// A file that several sources read gets a job for each, and so a report for each. One that no
// source reads adds no job and goes to unknown.
void AddJobs(Plan& plan, const fs::path& path, const std::string& shown)
{
    const std::vector<vectors::SourceOfFile> sources = vectors::SourcesOf(path);
    if (sources.empty())
        plan.unknown.push_back(shown);
    for (const vectors::SourceOfFile& found : sources)
        plan.jobs.push_back({path, shown, found.family, found.source});
}

// False means nothing can be run and problem holds the reason, here and in PlanOperands; RunCheck
// then reports it and stops.
bool PlanPackage(Plan& plan, Problem& problem)
{
    const fs::path root = vectors::PackageFolder();
    // With an error code the test does not throw, and a folder that cannot be examined is treated
    // like an absent one.
    std::error_code error;
    if (!fs::is_directory(root, error))
        return problem.Set(kExitBadInput,
                           "the vector files of Debian's python3-cryptography-vectors are not at " +
                               root.string() +
                               ": install the package (apt install python3-cryptography-vectors), "
                               "or name vector files or folders");
    for (const vectors::Family& family : vectors::PackageFamilies()) {
        for (const vectors::Source& source : family.sources) {
            const std::vector<std::string> files = vectors::MatchingFiles(root, source);
            // A source without files is only noted for the report; the rest of the package still
            // runs.
            if (files.empty())
                plan.missing.push_back(source.folder + "/" + source.pattern);
            for (const std::string& file : files)
                plan.jobs.push_back({root / file, file, &family, &source});
        }
    }
    return true;
}

bool PlanOperands(Plan& plan, const std::vector<std::string>& operands, Problem& problem)
{
    for (const std::string& operand : operands) {
        std::error_code error;
        // A path that does not exist gives a status that is neither a regular file nor a
        // directory, so it falls through to the "no such file or folder" refusal.
        const fs::file_status status = fs::status(operand, error);
        if (fs::is_regular_file(status)) {
            // AddJobs returns nothing, so an unchanged job count is the sign that no source reads
            // the file. A file named outright must be known, or the command ends; one found inside
            // a folder is merely listed as unknown.
            const size_t before = plan.jobs.size();
            AddJobs(plan, operand, operand);
            if (plan.jobs.size() == before)
                return problem.Set(kExitBadInput,
                                   operand +
                                       ": no vectors varnel knows; it reads NIST CAVP files by their names "
                                       "(gcmDecrypt128.rsp, CBCMMT256.rsp, KW_AE_128.txt, ...) and the files "
                                       "of python3-cryptography-vectors in the package's folders");
            continue;
        }
        if (!fs::is_directory(status))
            return problem.Set(kExitBadInput, operand + ": no such file or folder");
        std::vector<fs::path> files;
        // Opening the folder and stepping through it both report through error instead of
        // throwing. An error ends the loop, and the check after it refuses the operand rather than
        // running a partial list.
        for (fs::recursive_directory_iterator it(operand, error), end; !error && it != end;
             it.increment(error))
            if (it->is_regular_file())
                files.push_back(it->path());
        if (error)
            return problem.Set(kExitBadInput, operand + ": cannot read the folder: " + error.message());
        // Directory iteration has no fixed order; sorting makes the jobs and the report come out
        // the same from run to run. The operands themselves keep the order they were given in.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            AddJobs(plan, file, file.string());
    }
    return true;
}

std::string Skips(const vectors::Tally& tally)
{
    std::string text;
    // Joins the reasons with their counts, as in "reason 3, other 2"; with no skips the text is
    // empty, and the callers leave it out.
    for (const auto& [reason, count] : tally.SkipReasons())
        text += (text.empty() ? "" : ", ") + reason + " " + std::to_string(count);
    return text;
}

std::string FileLine(const Job& job, const vectors::Tally& tally)
{
    std::string line = job.shown + " (" + job.family->title + "): " + std::to_string(tally.RanCount()) +
                       " rows run, " + std::to_string(tally.Passed()) + " passed, " +
                       std::to_string(tally.Failed()) + " failed, " + std::to_string(tally.SkippedCount()) +
                       " skipped";
    // The reasons go in brackets after the skipped count, and only when there is something to
    // explain.
    if (tally.SkippedCount() > 0)
        line += " (" + Skips(tally) + ")";
    line += '\n';
    const std::vector<vectors::Failure>& failures = tally.Failures();
    for (size_t i = 0; i < failures.size() && i < kShownFailures; ++i)
        line += "  FAILED " + vectors::Describe(failures[i]) + '\n';
    // The remainder comes from FaultCount, not from the size of the failure list: a count of 12
    // prints "... and 7 more".
    if (tally.FaultCount() > kShownFailures)
        line += "  ... and " + std::to_string(tally.FaultCount() - kShownFailures) + " more\n";
    return line;
}

// Unlike FileLine, this gives every failure the tally holds, without the kShownFailures limit.
// Reasons and failures are put together as JSON text first, with a comma before each entry but the
// first, and so go in through AddJson.
std::string FileJson(const Job& job, const vectors::Tally& tally)
{
    std::string reasons;
    for (const auto& [reason, count] : tally.SkipReasons())
        reasons += (reasons.empty() ? "" : ",") + JsonObject::Quote(reason) + ":" + std::to_string(count);
    std::string failures;
    for (const vectors::Failure& failure : tally.Failures()) {
        failures += failures.empty() ? "" : ",";
        failures += JsonObject()
                        .Add("file", failure.file)
                        .Add("line", int64_t{failure.line})
                        .Add("count", failure.count)
                        .Add("what", failure.what)
                        .Add("expected", failure.expected)
                        .Add("got", failure.actual)
                        .Text();
    }
    return JsonObject()
        .Add("file", job.shown)
        .Add("family", job.family->title)
        .Add("run", int64_t{tally.RanCount()})
        .Add("passed", int64_t{tally.Passed()})
        .Add("failed", int64_t{tally.Failed()})
        .Add("skipped", int64_t{tally.SkippedCount()})
        .AddJson("skip_reasons", "{" + reasons + "}")
        .AddJson("failures", "[" + failures + "]")
        .Text();
}

std::string JsonList(const std::vector<std::string>& texts)
{
    std::string list;
    for (const std::string& text : texts)
        list += (list.empty() ? "" : ",") + JsonObject::Quote(text);
    return "[" + list + "]";
}

// "[12/431] ciphers/AES/GCM/gcmDecrypt128.rsp", over what was there before; a long path keeps its
// end, where the file's name is.
void ShowProgress(TextSink& err, size_t done, size_t total, const std::string& file)
{
    // One column short of an 80-column terminal, so the line does not wrap and '\r' can return to
    // its start. RunCheck blanks the same 79 columns at the end, so the two numbers must change
    // together.
    constexpr size_t kWidth = 79;
    const std::string counter = "[" + std::to_string(done) + "/" + std::to_string(total) + "] ";
    // Never less than 3, the length of "...", so neither this subtraction nor room - 3 below can
    // wrap around. For "[12/431] ", 9 characters, room is 70, and a path of 100 characters shows
    // as "..." and its last 67.
    const size_t room = kWidth > counter.size() + 3 ? kWidth - counter.size() : 3;
    std::string line = counter + (file.size() <= room ? file : "..." + file.substr(file.size() - (room - 3)));
    // The padding covers what a longer line left behind; a line beyond the width is cut.
    line.resize(kWidth, ' ');
    err << '\r' << line;
}

int RunCheck(CommandContext& context)
{
    Problem problem;
    Plan plan;
    const std::vector<std::string>& operands = context.options.operands;
    if (!(operands.empty() ? PlanPackage(plan, problem) : PlanOperands(plan, operands, problem)))
        return context.reporter.Fail(problem);
    // Folders without a known file pass planning, as does a package with all its files missing.
    // Without this check such a run would have no failed rows and exit as a success.
    if (plan.jobs.empty())
        return context.reporter.Fail(
            {kExitBadInput,
             "no vector file varnel knows in " + (operands.size() == 1 ? operands[0] : "these folders")});

    const bool json = context.reporter.Json();
    TextSink& out = context.reporter.Out();
    TextSink& err = context.reporter.Err();
    // Progress would be noise in a log or a pipe, and with --json it is left out even on a
    // terminal.
    const bool progress = !json && err.IsTerminal();
    vectors::Tally total;
    std::string files;
    for (size_t i = 0; i < plan.jobs.size(); ++i) {
        const Job& job = plan.jobs[i];
        if (progress)
            ShowProgress(err, i + 1, plan.jobs.size(), job.shown);
        // A fresh tally for each job keeps the counts of one file out of the next one's line; the
        // sums are kept in total.
        vectors::Tally tally;
        vectors::RunFile(job.path, job.shown, *job.source, tally);
        total.Add(tally);
        if (json)
            files += (files.empty() ? "" : ",") + FileJson(job, tally);
        else
            out << FileLine(job, tally);
    }
    // Blanks the last progress line and returns to its start, so the summary does not run into it.
    if (progress)
        err << '\r' << std::string(79, ' ') << '\r';

    // Skipped rows do not affect the code: a run with skips but no failures still ends with
    // kExitOk.
    const int code = total.Failed() > 0 ? kExitAuthFailed : kExitOk;
    if (json) {
        out << JsonObject()
                   .AddJson("files", "[" + files + "]")
                   .Add("passed", int64_t{total.Passed()})
                   .Add("failed", int64_t{total.Failed()})
                   .Add("skipped", int64_t{total.SkippedCount()})
                   .AddJson("unknown_files", JsonList(plan.unknown))
                   .AddJson("missing_files", JsonList(plan.missing))
                   .Add("exit", int64_t{code})
                   .Text()
            << '\n';
        // Leaving here keeps the summary lines below out of the JSON output, which must stay a
        // single object.
        return code;
    }
    // The text form gives only the number of unknown files; the JSON form lists their names.
    if (!plan.unknown.empty())
        out << std::to_string(plan.unknown.size())
            << " file(s) hold no vectors varnel knows, and were not read\n";
    for (const std::string& missing : plan.missing)
        out << "not in this version of the package: " << missing << '\n';
    if (total.SkippedCount() > 0)
        out << std::to_string(total.SkippedCount()) << " rows skipped: " << Skips(total) << '\n';
    out << std::to_string(total.Passed()) << " passed, " << std::to_string(total.Failed()) << " failed\n";
    return code;
}

} // namespace

// The help text restates what the code above fixes: the JSON keys of RunCheck and FileJson, the
// wording of the last line and the exit codes. A change to one of these needs the same change
// here.
const Command kCheckCommand = {
    "check",
    "run published vector files through the engine and report what matched",
    {},
    R"(Usage: varnel-cli check [--json] [FILE|FOLDER]...

Reads published vector files and runs each row through the engine the window and the other
commands use: encryption and decryption (streamed, and as the window does them), AEAD tags and
the refusal of forged ones, key wraps, digests, HMAC, Poly1305, PBKDF2 and scrypt. With no
FILE or FOLDER it reads all that Debian's python3-cryptography-vectors holds for these (at
/usr/lib/python3/dist-packages/cryptography_vectors), a check of this machine's OpenSSL and of
Varnel together.

It knows NIST CAVP response files by their names wherever they lie: the AES block modes (KAT
and MMT files: ECBGFSbox128.rsp, CBCMMT256.rsp, CFB8VarKey192.rsp, ...), XTS (XTSGenAES128.rsp),
GCM and CCM with their must-fail rows (gcmDecrypt128.rsp, DVPT256.rsp, ...), key wrap with and
without padding (KW_AE_128.txt, KWP_AD_256.txt, ...), TDES (TCBCMMT2.rsp, ...) and SHA-1, SHA-2
and SHA-3 (SHA256ShortMsg.rsp, ...). The package's other files (ChaCha20, ChaCha20-Poly1305,
Poly1305, AES-SIV, OCB, Camellia, SEED, CAST5, IDEA, Blowfish, SM4, MD5, RIPEMD-160, BLAKE2, SM3,
HMAC, PBKDF2, scrypt) are known by the folder they lie in, as the package lays them out.
A folder is read with all it holds; files that hold no vectors varnel knows are counted and left.

It prints a line per file: the rows run, passed and failed, and those skipped (with why: a nonce,
tag or key length no cell takes, a mode no cell offers, ...), then the first failing rows with
their file, line and COUNT, what was expected and what came out; then the total:
  N passed, M failed
On a terminal a progress line shows the file being read (on standard error).

  --json            print one JSON object: files (each with its counts: run, passed, failed,
                    skipped, and its skip reasons and
                    failures), passed, failed, skipped, unknown_files, missing_files, exit
  --help            show this text

Examples:
  varnel-cli check
  varnel-cli check ~/cavp/gcmtestvectors ~/cavp/KAT_AES
Exit codes: 0 every row that ran matched, 1 a row did not match (or a file could not be read),
2 usage error, 3 no such file or folder, or a file that holds no vectors varnel knows, 4 the
ciphers cannot be offered.
)",
    RunCheck,
    true,
};
