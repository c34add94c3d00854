/*
 * Turns the options into a belief about cipher, mode, key and input, has a table of candidate
 * decryptions built from it, and tries them in order until a count or time bound is met. The
 * results that show evidence are ranked, cut to the best few and printed as text or JSON, each
 * with a command that reproduces it. The belief must be complete before the table is built. Fits
 * refer to candidates by index, and candidates to input readings, so the table stays unchanged
 * until the report is written. Names of variables the user has to set are gathered while reading
 * options and listed in the report.
 */
#include "cli/diagnose/DiagnoseCommand.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "cli/options/Choices.h"
#include "cli/io/DataInput.h"
#include "cli/io/DataReader.h"
#include "cli/diagnose/DiagnoseTable.h"
#include "cli/diagnose/DiagnoseTrial.h"
#include "cli/report/JsonObject.h"
#include "cli/io/PieceBuffer.h"
#include "cli/io/TextForms.h"
#include "buffer/AutoBuff.h"
#include "buffer/WipeBytes.h"
#include "crypto/catalogue/CatalogueInfo.h"

namespace {

using Veltra::CipherId;
using Veltra::ModeId;

const char* const kDiagnoseOptions[] = {"cipher", "mode",    "key",        "key-form",   "pass",
                                        "iv",     "tag",     "aad",        "known",      "in",
                                        "data",   "in-form", "max-trials", "max-seconds"};

constexpr uint32_t kDefaultMostTrials = 50000;
constexpr uint32_t kDefaultMostSeconds = 10;
// 2^24 bytes, the 16 MiB that the help text promises; the two must change together.
constexpr size_t kMostInput = size_t{1} << 24;
// Applied after sorting, so the weakest fits are the ones dropped.
constexpr size_t kShownFits = 5;

// The modes tried, the common ones first.
constexpr ModeId kModes[] = {ModeId::Gcm,  ModeId::Cbc,     ModeId::Ctr,     ModeId::Ccm,
                             ModeId::Ocb,  ModeId::Ecb,     ModeId::Cfb,     ModeId::Ofb,
                             ModeId::Wrap, ModeId::WrapPad, ModeId::Poly1305};
// Serves twice: as the ciphers to try when none is fixed, and as the test of whether a named
// cipher brings in the other AES key lengths.
constexpr CipherId kAes[] = {CipherId::Aes128, CipherId::Aes192, CipherId::Aes256};

// A secret's option as the reproducing command names it: the user's own env: or file: reference,
// else a variable of ours, which the report asks the user to set.
std::string Reference(const std::string& value, const char* variable, std::vector<std::string>& toSet)
{
    // Searching from position 0 makes this a prefix test. "env:KEY" comes back unchanged, while a
    // literal secret given for the key becomes "env:VARNEL_KEY" and its variable joins toSet. "-"
    // also takes the second path, since standard input cannot be named again in a later command.
    if (value.rfind("env:", 0) == 0 || value.rfind("file:", 0) == 0)
        return value;
    toSet.emplace_back(variable);
    return std::string("env:") + variable;
}

// Keeps the bytes without decoding hex or Base64, because the form is one of the things diagnosis
// tries. An option that was not given succeeds and leaves out untouched.
bool ReadSecretText(CommandContext& context, const char* option, const Options::Text& value,
                    std::vector<uint8_t>& out, Problem& problem)
{
    if (!value)
        return true;
    AutoBuff bytes;
    if (!context.input.ReadOption(std::string("--") + option, *value, bytes, problem))
        return false;
    out.assign(bytes.Bytes().begin(), bytes.Bytes().end());
    return true;
}

// On a miss, cipher keeps its old value, so callers must go by the return value.
bool FindCipher(const std::string& name, CipherId& cipher)
{
    for (const CipherId id : Veltra::AllCiphers)
        if (SameName(name, Veltra::DisplayName(id))) {
            cipher = id;
            return true;
        }
    return false;
}

bool FindMode(const std::string& name, ModeId& mode)
{
    for (const ModeId id : Veltra::AllModes)
        if (SameName(name, Veltra::DisplayName(id))) {
            mode = id;
            return true;
        }
    return false;
}

// The ciphers and modes to try: the ones said first (a library name says both), the others after.
bool ChooseCells(const Options& options, DiagnoseBelief& belief, Problem& problem)
{
    Veltra::Cell cell{};
    Problem ignored;
    CipherId cipher{};
    ModeId mode{};
    // A name that settles the whole cell fixes cipher and mode at once. Failure is no error here,
    // hence the ignored problem: the name may still be a plain cipher such as AES-256, which the
    // other branch looks up.
    if (options.cipher && !options.mode && ChooseCell(options, cell, ignored)) {
        cipher = cell.cipher;
        mode = cell.mode;
        belief.cipherSaid = belief.modeSaid = true;
    } else {
        // A bare "aes" leaves cipherSaid false, since it gives no key length. It is tried like no
        // cipher at all: the three AES lengths, then ChaCha20.
        if (options.cipher && !SameName(*options.cipher, "aes")) {
            if (!FindCipher(*options.cipher, cipher))
                return problem.Set(
                    kExitUsage, "--cipher " + Excerpt(*options.cipher) +
                                    ": no such cipher (AES, AES-256, aes-256-gcm, ... as `list` names them)");
            belief.cipherSaid = true;
        }
        if (options.mode) {
            if (!FindMode(*options.mode, mode))
                return problem.Set(kExitUsage, "--mode " + Excerpt(*options.mode) + ": no such mode");
            belief.modeSaid = true;
        }
    }
    // If no cipher was said, this tests only the initial value of cipher, so the code below checks
    // cipherSaid first.
    const bool aes = std::find(std::begin(kAes), std::end(kAes), cipher) != std::end(kAes);
    if (belief.cipherSaid)
        belief.ciphers.push_back(cipher);
    // Naming AES-256 gives AES-256, AES-128, AES-192, in case the key length is what was mistaken.
    // Naming a cipher outside AES leaves it as the sole entry.
    if (!belief.cipherSaid || aes)
        for (const CipherId other : kAes)
            if (!belief.cipherSaid || other != cipher)
                belief.ciphers.push_back(other);
    if (!belief.cipherSaid)
        belief.ciphers.push_back(CipherId::ChaCha20);
    // The said mode goes first and is skipped in the loop, so it is not tried twice: CTR gives
    // CTR, GCM, CBC, CCM and so on. A mode absent from kModes is still tried when named.
    if (belief.modeSaid)
        belief.modes.push_back(mode);
    for (const ModeId other : kModes)
        if (!belief.modeSaid || other != mode)
            belief.modes.push_back(other);
    return true;
}

// An absent option takes the fallback. Zero is refused, because the trial loop would then end
// before its first candidate.
bool ReadBound(const Options::Text& value, const char* name, uint32_t fallback, uint32_t& bound,
               Problem& problem)
{
    bound = fallback;
    if (value && !ParseCount(name, *value, bound, problem))
        return false;
    if (bound < 1)
        return problem.Set(kExitUsage, std::string("--") + name + " takes 1 at least");
    return true;
}

// Fills belief from the options and the input, stopping at the first failure with its reason in
// problem. toSet gains a name for each literal key or pass phrase.
bool ReadBelief(CommandContext& context, DiagnoseBelief& belief, std::vector<std::string>& toSet,
                Problem& problem)
{
    const Options& options = context.options;
    if (!ChooseCells(options, belief, problem))
        return false;
    // The form is recorded only when given, so the Hex fallback passed here never passes for
    // something the user said.
    if (options.inForm) {
        TextForm form{};
        if (!ReadFormOption(options.inForm, "in-form", TextForm::Hex,
                            {TextForm::Hex, TextForm::Base64, TextForm::Raw}, form, problem))
            return false;
        belief.inputForm = TextFormName(form);
    }
    if (options.keyForm) {
        TextForm form{};
        if (!ReadFormOption(options.keyForm, "key-form", TextForm::Hex,
                            {TextForm::Hex, TextForm::Text, TextForm::Base64}, form, problem))
            return false;
        belief.keyForm = TextFormName(form);
    }
    // One of the two is enough: an openssl enc file may come with just a pass phrase.
    if (!options.key && !options.pass)
        return problem.Set(kExitUsage,
                           "--key or --pass is missing: diagnose re-reads the key you have, it guesses none");
    if (!ReadSecretText(context, "key", options.key, belief.key, problem) ||
        !ReadSecretText(context, "pass", options.pass, belief.pass, problem) ||
        !ReadSecretText(context, "iv", options.iv, belief.iv, problem) ||
        !ReadSecretText(context, "tag", options.tag, belief.tag, problem))
        return false;
    // The value is already in belief; this adds the name by which a printed command can refer to
    // it without showing it.
    if (options.key)
        belief.keyReference = Reference(*options.key, "VARNEL_KEY", toSet);
    if (options.pass)
        belief.passReference = Reference(*options.pass, "VARNEL_PASS", toSet);
    // aadGiven keeps an empty --aad apart from none at all, which the bytes alone could not show.
    for (const Options::Repeated& aad : options.aad) {
        belief.aad.assign(aad.value.begin(), aad.value.end());
        belief.aadGiven = true;
    }
    if (options.known)
        belief.known = *options.known;
    // Only a file path is recorded; "-" stands for standard input and names nothing a later
    // command could reopen.
    if (options.in && *options.in != "-")
        belief.inputOption = *options.in;

    // Opened as raw so that no decoding takes place: whether the bytes are hex, Base64 or binary
    // is for the table's readings to try.
    DataReader reader;
    PieceBuffer all(0);
    size_t length = 0;
    if (!reader.Open(context, TextForm::Raw, problem) ||
        !reader.ReadAll(all, kMostInput, length, "diagnose", problem))
        return false;
    // The explicit length keeps null bytes, which raw ciphertext may well contain.
    belief.input.assign(reinterpret_cast<const char*>(all.Data()), length);
    return true;
}

// None leaves the switch and shares the final return with values not listed, so the caller gets a
// string in each case.
const char* EvidenceName(Evidence evidence)
{
    switch (evidence) {
    case Evidence::Conclusive:
        return "conclusive";
    case Evidence::Likely:
        return "likely";
    case Evidence::Possible:
        return "possible";
    case Evidence::None:
        break;
    }
    return "none";
}

// Pairs a result with its candidate's position in the table. The position survives the sorting and
// erasing of fits, because the table itself is not reordered.
struct Fit {
    size_t index;
    TrialResult result;
};

// Joins the arguments in their order with single spaces: "--key" and "env:KEY" give "varnel-cli
// decrypt --key env:KEY".
std::string CommandLine(const Candidate& candidate)
{
    std::string line = "varnel-cli decrypt";
    for (const std::string& arg : candidate.args)
        line += " " + arg;
    return line;
}

// Changes follow the cell and the reading, separated by semicolons; a candidate that changes
// nothing ends after the reading.
std::string Describe(const Candidate& candidate, const InputReading& reading)
{
    std::string text = CellLabel(candidate.cell) + ", the input read as " + reading.how;
    for (const std::string& change : candidate.changes)
        text += "; " + change;
    return text;
}

// Two decimals, so 1.239 gives "1.24". The text is also placed unquoted in the JSON, so it must
// stay a bare number.
std::string Seconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds);
    return text;
}

// Runs the command from options to exit code in a fixed order: bounds and belief, table, trials,
// ranking, report. Cleartexts of the fits are held only until the ranking has used them; the
// report needs just the evidence, the reason and the candidate.
int RunDiagnose(CommandContext& context)
{
    Problem problem;
    DiagnoseBelief belief;
    std::vector<std::string> toSet;
    uint32_t mostTrials = 0;
    uint32_t mostSeconds = 0;
    // The bounds are read first, so a bad count is refused before secrets or a large input are
    // loaded. The chain stops at the first failure, and problem then holds its message.
    if (!ReadBound(context.options.maxTrials, "max-trials", kDefaultMostTrials, mostTrials, problem) ||
        !ReadBound(context.options.maxSeconds, "max-seconds", kDefaultMostSeconds, mostSeconds, problem) ||
        !ReadBelief(context, belief, toSet, problem))
        return context.reporter.Fail(problem);
    // The seconds count from here: building the table derives openssl enc's keys.
    const auto started = std::chrono::steady_clock::now();
    DiagnoseTable table;
    std::string error;
    if (!BuildDiagnoseTable(belief, table, error))
        return context.reporter.Fail({kExitUsage, error});

    // Tried in the table's order until a bound: the trials, or the seconds.
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    TextSink& err = context.reporter.Err();
    // The counter redraws itself with carriage returns, which would litter a redirected log, and a
    // JSON caller wants no chatter.
    const bool progress = err.IsTerminal() && !context.reporter.Json();
    std::vector<Fit> fits;
    size_t tried = 0;
    const size_t total = table.candidates.size();
    // The clock is read between trials, so a trial under way finishes even past the limit. With
    // --max-trials 2 and three candidates, indexes 0 and 1 run and tried ends at 2. If building
    // the table used up the seconds, nothing is tried.
    for (; tried < total && tried < mostTrials && elapsed() < mostSeconds; ++tried) {
        const Candidate& candidate = table.candidates[tried];
        TrialResult result = RunTrial(candidate, table.readings[candidate.reading], belief);
        if (result.evidence != Evidence::None)
            fits.push_back({tried, std::move(result)});
        // Drawn at 0, 256, 512 and so on, which keeps terminal writes rare beside the trials.
        if (progress && tried % 256 == 0)
            err << "\rdiagnose: " << std::to_string(tried) << " of " << std::to_string(total)
                << " candidates tried";
    }
    // Sixty blanks cover the last counter, and the second return puts the cursor back at the
    // line's start for the report.
    if (progress)
        err << "\r" << std::string(60, ' ') << "\r";
    // Taken once, before ranking and printing, so the text and the JSON give the time of the
    // search alone.
    const double seconds = elapsed();
    // The pointers are taken only now that fits has stopped growing; a push_back that reallocated
    // would leave them dangling. They serve the next call and are not used after the sort.
    std::vector<TrialResult*> results;
    for (Fit& fit : fits)
        results.push_back(&fit.result);
    // Works on the results together, so it waits until the trials are over. It must precede the
    // wipe, while the texts are still there, and the sort, which has to see the final evidence.
    DemoteTruncations(results);
    // The recovered cleartexts are overwritten once no later step reads them; the report prints
    // the reason for a fit, not its text.
    for (Fit& fit : fits)
        WipeBytes(fit.result.text.data(), fit.result.text.size());
    // Needs stronger Evidence values to compare greater. A likely fit of cost 1 and conclusive
    // fits of cost 3 and 2 come out as conclusive 2, conclusive 3, likely 1. Being stable, the
    // sort leaves full ties in the table's order.
    std::stable_sort(fits.begin(), fits.end(), [&](const Fit& a, const Fit& b) {
        if (a.result.evidence != b.result.evidence)
            return a.result.evidence > b.result.evidence;
        return table.candidates[a.index].cost < table.candidates[b.index].cost;
    });
    // A GCM key and nonce read without the tag say nothing more once a fit's tag checks.
    if (!fits.empty() && fits.front().result.evidence == Evidence::Conclusive)
        std::erase_if(fits, [&](const Fit& fit) { return table.candidates[fit.index].keystreamOnly; });
    // Cut after the erasure, so that fits removed there do not use up places among the five.
    if (fits.size() > kShownFits)
        fits.resize(kShownFits);
    // Goes by the candidates tried, not by the bound: a table of exactly mostTrials entries that
    // runs to its end is complete, not stopped.
    const bool complete = tried == total;
    const std::string bound =
        "bound: " + std::to_string(mostTrials) + " candidates or " + std::to_string(mostSeconds) + " s";
    // Reads, for example, "tried 50000 of 60000 candidates in 4.10 s (bound: 50000 candidates or
    // 10 s; stopped at it)".
    const std::string summary = "tried " + std::to_string(tried) + " of " + std::to_string(total) +
                                " candidates in " + Seconds(seconds) + " s (" + bound +
                                (complete ? ")" : "; stopped at it)");
    TextSink& out = context.reporter.Out();
    if (context.reporter.Json()) {
        std::string list;
        // Arrays are assembled as text, with a comma before each element but the first. Strings
        // pass through Quote, while objects and finished arrays go in as they are, so quoting
        // happens once.
        for (size_t i = 0; i < fits.size(); ++i) {
            const Candidate& c = table.candidates[fits[i].index];
            std::string changes;
            for (const std::string& change : c.changes)
                changes += (changes.empty() ? "" : ",") + JsonObject::Quote(change);
            JsonObject fit;
            // Ranks count from 1, matching the numbers in the text report.
            fit.Add("rank", static_cast<int64_t>(i + 1))
                .Add("evidence", EvidenceName(fits[i].result.evidence));
            fit.Add("why", fits[i].result.why).Add("cell", CellLabel(c.cell));
            fit.Add("input", table.readings[c.reading].how).AddJson("changes", "[" + changes + "]");
            fit.Add("command", CommandLine(c));
            list += (list.empty() ? "" : ",") + fit.Text();
        }
        std::string variables;
        for (const std::string& name : toSet)
            variables += (variables.empty() ? "" : ",") + JsonObject::Quote(name);
        std::string dimensions;
        for (const std::string& what : table.tried)
            dimensions += (dimensions.empty() ? "" : ",") + JsonObject::Quote(what);
        JsonObject json;
        json.AddJson("fits", "[" + list + "]").Add("tried", static_cast<int64_t>(tried));
        json.Add("candidates", static_cast<int64_t>(total)).Add("complete", complete);
        // Added as ready JSON so that the time appears as a number; Add would receive it as a
        // string.
        json.AddJson("seconds", Seconds(seconds)).Add("max_trials", static_cast<int64_t>(mostTrials));
        json.Add("max_seconds", static_cast<int64_t>(mostSeconds)).AddJson("set", "[" + variables + "]");
        json.AddJson("table", "[" + dimensions + "]");
        out << json.Text() << '\n';
    } else if (fits.empty()) {
        out << "nothing fits: no candidate gives a checked tag, the known cleartext, or valid padding with "
               "text.\n";
        out << "Tried:\n";
        // Lists the dimensions the table covered, so the user can see what was ruled out and what
        // was never in question.
        for (const std::string& what : table.tried)
            out << "  - " << what << "\n";
        out << summary << "\n";
    } else {
        for (size_t i = 0; i < fits.size(); ++i) {
            const Candidate& c = table.candidates[fits[i].index];
            out << std::to_string(i + 1) << ". " << EvidenceName(fits[i].result.evidence) << ": "
                << fits[i].result.why << "\n   " << Describe(c, table.readings[c.reading]) << "\n   "
                << CommandLine(c) << "\n";
        }
        // Empty when the secrets were given by reference. The option is told from the variable's
        // name, with anything but VARNEL_KEY taken as the pass phrase, so a further variable would
        // need its own case here.
        for (const std::string& name : toSet)
            out << "Set " << name << " to the --" << (name == "VARNEL_KEY" ? "key" : "pass")
                << " you gave before running a command (export " << name
                << "=...; never on a shared command line).\n";
        out << summary << "\n";
    }
    // A write that fails only when buffered output is pushed out must still change the exit code;
    // otherwise a full disk could look like a successful run.
    if (!out.Flush())
        return context.reporter.Fail({kExitFailed, "cannot write standard output"});
    // Finding nothing is a normal outcome with its own code, 1 in the help text, so scripts can
    // tell it from a usage error.
    return fits.empty() ? kExitAuthFailed : kExitOk;
}

} // namespace

// The help text repeats values held in code: the default bounds, the input limit and the modes
// tried. A change to those constants has to be made here too.
const Command kDiagnoseCommand = {
    "diagnose",
    "find why a ciphertext does not decrypt: forms, layouts, modes, padding, derivations",
    kDiagnoseOptions,
    R"(Usage: varnel-cli diagnose --key SECRET [--cipher NAME] [--mode MODE] [--iv IV] [--tag TAG]
                           [--known TEXT] [--in FILE | --data TEXT] [options]
       varnel-cli diagnose --pass SECRET [--cipher NAME] [--in FILE | --data TEXT]

Tries a bounded table of the usual mismatches between what you believe and what the sender did,
re-reading only what you give (it guesses no key), and prints the fits, strongest first, each with
its evidence and the varnel-cli decrypt command that reproduces it. The table:
  - the input as hex, Base64, URL-safe Base64 or raw bytes, with or without a last line break;
  - the key as hex, UTF-8 text or Base64; a key of another length than the cipher named (the AES
    of its length, or padded and cut as the window does);
  - the IV as given (hex, text, Base64), all zero, or the first bytes of the input (the cell's IV
    length; GCM also 16, CCM 11 and 13, OCB 15); a CTR counter from 0, 1 or 2 after a 12-byte
    nonce;
  - the tag as given, or 16, 12 or 8 bytes after or before the ciphertext; the AAD given, or none;
    GCM read as CTR from counter 2 when no tag checks (a forgotten or different AAD);
  - the modes GCM, CBC, CTR, CCM, OCB, ECB, CFB, OFB, key wrap (with and without padding) and
    ChaCha20-Poly1305, the one named first; PKCS#7 padding or none;
  - openssl enc files ("Salted__") with BytesToKey (SHA-256, MD5) or PBKDF2 (SHA-256 at 1000, 10000
    and 100000 iterations, SHA-1 at 10000), from --pass or from the key text.
Evidence, strongest first: conclusive (an AEAD tag or a key unwrap checks; or the known cleartext
is found in a result that is text all through), likely (valid padding and printable UTF-8 text; or
readable text under a GCM key and nonce whose tag fails), possible (printable text from a mode
without padding). Among equals, the fit that changes fewest things you said comes first.

  --key SECRET       the key as you have it (its form is tried: hex, text, Base64)
  --key-form FORM    the form you believe it is in: hex (default), text or base64
  --pass SECRET      an openssl enc pass phrase (without it, the key text is tried as one)
  --cipher NAME      AES, AES-256, aes-256-gcm, ... (default: AES of the key's length, and
                     ChaCha20-Poly1305)
  --mode MODE        the mode you believe (the others are tried after it)
  --iv IV            the IV or nonce as you have it (hex, text or Base64)
  --tag TAG          the tag as you have it, when it travels apart
  --aad TEXT         the AAD you believe was used
  --known TEXT       a piece of the cleartext you know: finding it is conclusive
  --in FILE, --data TEXT   the ciphertext (default: standard input), at most 16 MiB
  --in-form FORM     the form you believe the input is in: hex, base64 or raw
  --max-trials N     stop after N candidates (default 50000)
  --max-seconds N    stop after N seconds (default 10)
  --json             print one JSON object: fits (rank, evidence, why, cell, input, changes,
                     command), tried, candidates, complete, seconds, the bounds, set, table
  --help             show this text

--key, --pass, --iv and --tag also take file:PATH, env:NAME or - (standard input). The commands
name a secret as you gave it when that was env:NAME or file:PATH, and as env:VARNEL_KEY or
env:VARNEL_PASS otherwise (set them before running the command); they never show its value.
A terminal sees the progress on standard error.
Examples:
  varnel-cli diagnose --key env:KEY --iv 000102030405060708090a0b --in msg.b64 --known Invoice
  varnel-cli diagnose --pass env:PASS --in old.enc
Exit codes: 0 something fits, 1 nothing fits, 2 usage error, 3 bad input.
)",
    RunDiagnose,
};
