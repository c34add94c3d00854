/*
 * Checks the engine against published test vectors. RunCheck first makes a Plan, from the package
 * folder when no operand is given, else by Take and Walk, which call each other down a folder tree
 * and share plan.taken. Then it runs one Job after the other, each into a Tally of its own that is
 * added to a total, and reports as text or as one JSON object. Files and folders that could not be
 * read join the total after the jobs and before the exit code is worked out.
 */
#include "cli/commands/CheckCommand.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "cli/report/EscapedText.h"
#include "cli/io/FileIdentity.h"
#include "cli/report/JsonObject.h"
#include "vectors/PackageFamilies.h"

namespace {

namespace fs = std::filesystem;

// The failures each file shows in detail; the rest are counted.
constexpr size_t kShownFailures = 5;

// One file and one source that reads it.
struct Job {
    // path is what gets opened and shown is what the output names: for the package, shown is
    // relative to its folder; for operands both are the same path. family and source are borrowed
    // pointers, so what they point at must outlive the Plan.
    fs::path path;
    std::string shown;
    const vectors::Family* family;
    const vectors::Source* source;
};

// A path and what became of it.
struct PathNote {
    std::string path;
    std::string why;
};

// What the check was asked to run: the jobs, and what it found and could not run.
struct Plan {
    // A file that several sources read stands here once for each of them, and gets a line and
    // counts for each.
    std::vector<Job> jobs;
    std::vector<std::string> unknown; // files in the folders named that hold no vectors varnel knows
    std::vector<std::string> missing; // sources of the package without their file (another version)
    std::vector<PathNote> refused;    // arguments that name nothing the check reads
    std::vector<PathNote> unreadable; // files and folders that could not be read: failures
    std::vector<PathNote> notFiles;   // what the folders hold that is neither a file nor a folder
    // The files and folders taken, by device and inode: each is read once, and a link to a folder
    // that holds it cannot lead round.
    std::set<std::pair<uint64_t, uint64_t>> taken;
};

bool PlanPackage(Plan& plan, Problem& problem)
{
    const fs::path root = vectors::PackageFolder();
    std::error_code error;
    // With the error_code overload a missing folder gives false instead of an exception, and the
    // user gets the advice to install the package.
    if (!fs::is_directory(root, error))
        return problem.Set(kExitBadInput,
                           "the vector files of Debian's python3-cryptography-vectors are not at " +
                               root.string() +
                               ": install the package (apt install python3-cryptography-vectors), "
                               "or name vector files or folders");
    for (const vectors::Family& family : vectors::PackageFamilies()) {
        for (const vectors::Source& source : family.sources) {
            const std::vector<std::string> files = vectors::MatchingFiles(root, source);
            // A source without its file is only noted; it does not change the exit code.
            if (files.empty())
                plan.missing.push_back(source.folder + "/" + source.pattern);
            // The job keeps the addresses of family and source, so the list PackageFamilies gives
            // has to stay alive while the jobs run.
            for (const std::string& file : files)
                plan.jobs.push_back({root / file, file, &family, &source});
        }
    }
    return true;
}

// What a path is that is neither a regular file nor a folder.
std::string KindOf(mode_t mode)
{
    // Take gets here only after stat has followed symbolic links and after folders and regular
    // files are dealt with, so none of these needs a case.
    if (S_ISFIFO(mode))
        return "a FIFO (named pipe)";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "neither a file nor a folder";
}

// Why stat() found nothing to read at path.
std::string Missing(const fs::path& path, int error)
{
    // stat reports ENOENT both for a path that is absent and for a link whose target is absent;
    // lstat looks at the link itself and tells them apart. The error comes as a parameter because
    // lstat may change errno.
    struct stat link {
    };
    if (error == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        return "a symbolic link that leads nowhere";
    if (error == ENOENT)
        return "no such file or folder";
    return std::string("cannot be read: ") + std::strerror(error);
}

void Walk(const fs::path& folder, std::vector<fs::path>& files, Plan& plan);

// Takes the file or folder at path, once: a file into files, a folder with all it holds, through
// symbolic links. argument: named on the command line, where anything else is refused rather than
// noted.
void Take(const fs::path& path, bool argument, std::vector<fs::path>& files, Plan& plan)
{
    struct stat info {
    };
    if (::stat(path.c_str(), &info) != 0) {
        // errno is saved at once, because building the note makes further calls that can change
        // it.
        const int error = errno;
        const PathNote note{path.string(), Missing(path, error)};
        // Any error but ENOENT, such as EACCES, counts as a failure. ENOENT is a mistaken argument
        // on the command line, but within a folder it is only a link that leads nowhere or an
        // entry that has just gone.
        if (error != ENOENT)
            plan.unreadable.push_back(note);
        else
            (argument ? plan.refused : plan.notFiles).push_back(note);
        return;
    }
    const FileIdentity identity = FileIdentity::Of(info);
    // The pair goes in before Walk descends: a link inside folder a that leads back to a finds it
    // taken and stops. A second name for a file already taken is passed over without a note.
    if (!plan.taken.insert({identity.device, identity.inode}).second)
        return;
    if (S_ISDIR(info.st_mode))
        Walk(path, files, plan);
    else if (S_ISREG(info.st_mode))
        files.push_back(path);
    else if (argument)
        plan.refused.push_back({path.string(), KindOf(info.st_mode) + "; only files and folders are read"});
    else
        plan.notFiles.push_back({path.string(), KindOf(info.st_mode)});
}

// Takes what the folder holds in the order of the names, symbolic links last: a file reached both
// ways is named by where it lies.
void Walk(const fs::path& folder, std::vector<fs::path>& files, Plan& plan)
{
    // false sorts before true, so real entries come before links and each group is in path order.
    // As Take keeps the first name it sees, the real one wins over a link beside it.
    std::vector<std::pair<bool, fs::path>> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // A separate error code, so that an entry whose type cannot be told neither ends the loop
        // nor is taken for a fault of the folder; it counts as no link.
        std::error_code typeError;
        entries.emplace_back(it->is_symlink(typeError), it->path());
    }
    if (error)
        plan.unreadable.push_back({folder.string(), "cannot read the folder: " + error.message()});
    // What was listed before an error is still taken. The iterator is gone by now, so a deep tree
    // does not keep a folder open for each level.
    std::sort(entries.begin(), entries.end());
    for (const auto& [link, path] : entries)
        Take(path, false, files, plan);
}

// Each operand gets its own sorted list, but plan.taken is common to them: after "a/x.rsp", the
// operand "a" adds the rest of a without x.rsp.
void PlanOperands(Plan& plan, const std::vector<std::string>& operands)
{
    for (const std::string& operand : operands) {
        std::vector<fs::path> files;
        Take(operand, true, files, plan);
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            // The test file == operand below holds only if the operand is the file itself, because
            // Take passes an operand on as it was given and Walk adds names to it.
            const std::vector<vectors::SourceOfFile> sources = vectors::SourcesOf(file);
            // A file named on its own that the check cannot read is a mistake worth saying; one of a
            // folder's is counted.
            if (sources.empty() && file == operand)
                plan.refused.push_back(
                    {operand, "no vectors varnel knows; it reads NIST CAVP files by their names "
                              "(gcmDecrypt128.rsp, CBCMMT256.rsp, KW_AE_128.txt, ...) and the files "
                              "of python3-cryptography-vectors in the package's folders"});
            else if (sources.empty())
                plan.unknown.push_back(file.string());
            for (const vectors::SourceOfFile& found : sources)
                plan.jobs.push_back({file, file.string(), found.family, found.source});
        }
    }
}

// Two reasons give text like "tag length 4, mode 2"; with none it is empty.
std::string Skips(const vectors::Tally& tally)
{
    std::string text;
    for (const auto& [reason, count] : tally.SkipReasons())
        text += (text.empty() ? "" : ", ") + reason + " " + std::to_string(count);
    return text;
}

// A line of output; what it holds from outside (names, a file's fields) cannot act on a terminal.
std::string Line(const std::string& text)
{
    // The newline is added after escaping, since it has to stay a real line end.
    return Escaped(text) + '\n';
}

std::string FileLine(const Job& job, const vectors::Tally& tally)
{
    std::string line = job.shown + " (" + job.family->title + "): " + std::to_string(tally.RanCount()) +
                       " rows run, " + std::to_string(tally.Passed()) + " passed, " +
                       std::to_string(tally.Failed()) + " failed, " + std::to_string(tally.SkippedCount()) +
                       " skipped";
    if (tally.SkippedCount() > 0)
        line += " (" + Skips(tally) + ")";
    std::string lines = Line(line);
    const std::vector<vectors::Failure>& failures = tally.Failures();
    for (size_t i = 0; i < failures.size() && i < kShownFailures; ++i)
        lines += Line("  FAILED " + vectors::Describe(failures[i]));
    // With 12 faults, five are listed and this line says 7 more.
    if (tally.FaultCount() > kShownFailures)
        lines += Line("  ... and " + std::to_string(tally.FaultCount() - kShownFailures) + " more");
    return lines;
}

std::string FileJson(const Job& job, const vectors::Tally& tally)
{
    std::string reasons;
    for (const auto& [reason, count] : tally.SkipReasons())
        reasons += (reasons.empty() ? "" : ",") + JsonObject::Quote(reason) + ":" + std::to_string(count);
    std::string failures;
    // JSON gives every failure the tally lists, not just the first kShownFailures.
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

// field names the key for the reason: "error" where something went wrong, "what" for things that
// are merely not files.
std::string JsonNotes(const std::vector<PathNote>& notes, const char* field)
{
    std::string list;
    for (const PathNote& note : notes)
        list += (list.empty() ? "" : ",") + JsonObject().Add("path", note.path).Add(field, note.why).Text();
    return "[" + list + "]";
}

std::string Joined(const std::vector<PathNote>& notes)
{
    std::string text;
    for (const PathNote& note : notes)
        text += (text.empty() ? "" : "; ") + note.path + ": " + note.why;
    return text;
}

// "[12/431] ciphers/AES/GCM/gcmDecrypt128.rsp", over what was there before; a long path keeps its
// end, where the file's name is.
void ShowProgress(TextSink& err, size_t done, size_t total, const std::string& file)
{
    constexpr size_t kWidth = 79;
    const std::string shown = Escaped(file);
    const std::string counter = "[" + std::to_string(done) + "/" + std::to_string(total) + "] ";
    // The counter "[12/431] " takes 9 columns and leaves 70, so a path of 100 characters shows
    // "..." and its last 67. If the counter leaves 3 columns or fewer, room stays 3, so room - 3
    // cannot wrap below zero.
    const size_t room = kWidth > counter.size() + 3 ? kWidth - counter.size() : 3;
    std::string line =
        counter + (shown.size() <= room ? shown : "..." + shown.substr(shown.size() - (room - 3)));
    // The spaces up to kWidth cover what a longer line left behind.
    line.resize(kWidth, ' ');
    err << '\r' << line;
}

// Runs the file's rows into tally; a file whose rows do not fit in memory is a failure of its own,
// and the run goes on.
void RunJob(const Job& job, vectors::Tally& tally)
{
    // Only bad_alloc is caught here; whatever the tally has counted by then stays, and the fault
    // makes the file count as failed.
    try {
        vectors::RunFile(job.path, job.shown, *job.source, tally);
    } catch (const std::bad_alloc&) {
        tally.FileFault(job.shown, "out of memory");
    }
}

int RunCheck(CommandContext& context)
{
    Problem problem;
    Plan plan;
    const std::vector<std::string>& operands = context.options.operands;
    if (operands.empty() && !PlanPackage(plan, problem))
        return context.reporter.Fail(problem);
    // Does nothing without operands, so the package's plan stays as it is. Unreadable paths keep
    // the run going even when there are no jobs: the report below names them and the exit code
    // shows the failure.
    PlanOperands(plan, operands);
    // Nothing to run and nothing that failed: the arguments were all mistaken.
    if (plan.jobs.empty() && plan.unreadable.empty()) {
        if (!plan.refused.empty())
            return context.reporter.Fail({kExitBadInput, Joined(plan.refused)});
        return context.reporter.Fail(
            {kExitBadInput,
             "no vector file varnel knows in " + (operands.size() == 1 ? operands[0] : "these folders")});
    }

    const bool json = context.reporter.Json();
    TextSink& out = context.reporter.Out();
    // In JSON mode nothing is written here: refused arguments appear in the object and no progress
    // line is drawn.
    TextSink& err = context.reporter.Err();
    if (!json)
        for (const PathNote& note : plan.refused)
            err << Line("varnel-cli check: " + note.path + ": " + note.why);
    const bool progress = !json && err.IsTerminal();
    vectors::Tally total;
    std::string files;
    for (size_t i = 0; i < plan.jobs.size(); ++i) {
        const Job& job = plan.jobs[i];
        if (progress)
            ShowProgress(err, i + 1, plan.jobs.size(), job.shown);
        // A fresh tally per job keeps the file's own counts apart from the totals.
        vectors::Tally tally;
        RunJob(job, tally);
        total.Add(tally);
        if (json)
            files += (files.empty() ? "" : ",") + FileJson(job, tally);
        else
            out << FileLine(job, tally);
    }
    // 79 is ShowProgress's kWidth; the two must stay equal for the blank line to cover the last
    // progress line.
    if (progress)
        err << '\r' << std::string(79, ' ') << '\r';
    // These must be counted before code is worked out, or a folder that could not be read would
    // still end with kExitOk.
    for (const PathNote& note : plan.unreadable)
        total.FileFault(note.path, note.why);

    // A failure outranks a refused argument: one failed row and one mistaken path give
    // kExitAuthFailed, while a mistaken path beside rows that all passed gives kExitBadInput.
    const int code = total.Failed() > 0 ? kExitAuthFailed : plan.refused.empty() ? kExitOk : kExitBadInput;
    if (json) {
        out << JsonObject()
                   .AddJson("files", "[" + files + "]")
                   .Add("passed", int64_t{total.Passed()})
                   .Add("failed", int64_t{total.Failed()})
                   .Add("skipped", int64_t{total.SkippedCount()})
                   .AddJson("unknown_files", JsonList(plan.unknown))
                   .AddJson("missing_files", JsonList(plan.missing))
                   .AddJson("unreadable", JsonNotes(plan.unreadable, "error"))
                   .AddJson("not_files", JsonNotes(plan.notFiles, "what"))
                   .AddJson("refused_arguments", JsonNotes(plan.refused, "error"))
                   .Add("exit", int64_t{code})
                   .Text()
            << '\n';
        return code;
    }
    // No job ran for these, so no file line has named them yet.
    for (const PathNote& note : plan.unreadable)
        out << Line("FAILED " + note.path + ": " + note.why);
    for (const PathNote& note : plan.notFiles)
        out << Line(note.path + ": " + note.why + ", not read");
    if (!plan.unknown.empty())
        out << std::to_string(plan.unknown.size())
            << " file(s) hold no vectors varnel knows, and were not read\n";
    for (const std::string& missing : plan.missing)
        out << "not in this version of the package: " << missing << '\n';
    if (total.SkippedCount() > 0)
        out << Line(std::to_string(total.SkippedCount()) + " rows skipped: " + Skips(total));
    out << std::to_string(total.Passed()) << " passed, " << std::to_string(total.Failed()) << " failed\n";
    if (!plan.refused.empty())
        out << std::to_string(plan.refused.size()) << " argument(s) named nothing the check reads\n";
    return code;
}

} // namespace

// The empty braces stand where encrypt has its option list: check takes no options but --json and
// --help. The help is a raw string, so \xNN prints as written, and its exit codes describe the
// choice made at the end of RunCheck.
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
Poly1305, AES-SIV, OCB, Camellia, SEED, CAST5, IDEA, Blowfish, SM4, RC4 with its keystream
offsets, MD5, RIPEMD-160, BLAKE2, SM3, HMAC, PBKDF2, scrypt) are known by the folder they lie
in, as the package lays them out.
The command line's own algorithms are checked too: the SHA-512/t and SHAKE files (ShortMsg,
LongMsg, VariableOut) and the Monte Carlo files (SHA256Monte.rsp, SHA3_256Monte.rsp,
SHAKE128Monte.rsp, and the inner steps of SHA256Monte.txt) by their names, and the package's
CMAC, HKDF, KBKDF and ANS X9.63 files by their folders.
A folder is read with all it holds, through symbolic links, each file and folder once (a link
cannot lead round, and a file named twice counts once); files that hold no vectors varnel knows
are counted and left, and what is neither a file nor a folder (a FIFO, a device, a link that
leads nowhere) is named and left. A file or folder that cannot be read is named, counted as
failed, and the run goes on. An argument that names nothing the check reads is named on
standard error, and the other arguments still run. Rows of any length run: a text longer than
the window's 65534 bytes goes through the streamed operations alone.

It prints a line per file: the rows run, passed and failed, and those skipped (with why: a nonce,
tag or key length no cell takes, a mode no cell offers, ...), then the first failing rows with
their file, line and COUNT, what was expected and what came out; then the total:
  N passed, M failed
On a terminal a progress line shows the file being read (on standard error).

What it prints from the files (names, fields) shows control characters as \xNN.

  --json            print one JSON object: files (each with its counts: run, passed, failed,
                    skipped, and its skip reasons and failures), passed, failed, skipped,
                    unknown_files, missing_files, unreadable, not_files, refused_arguments
                    (each a path with its error or what it is), exit
  --help            show this text

Examples:
  varnel-cli check
  varnel-cli check ~/cavp/gcmtestvectors ~/cavp/KAT_AES
Exit codes: 0 every row that ran matched, 1 a row did not match (or a file or folder could not
be read), 2 usage error, 3 an argument named nothing the check reads (no such file or folder,
neither a file nor a folder, or a file that holds no vectors varnel knows) and no row failed,
4 the ciphers cannot be offered, or out of memory.
)",
    RunCheck,
    true,
};
