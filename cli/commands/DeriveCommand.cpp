/*
 * Derives key material from a pass phrase or the random generator, in one of two ways. RunDerive
 * either fills the key and IV of a chosen cipher cell and prints them in hex, or, with --length,
 * leaves the output to RunRawDerive, which writes plain bytes through a DataWriter. Both ways
 * share ReadParams, which fills one KeyGenParams from the options, and ExplainStatus, which turns
 * a refusal into a message. Parameters are checked first, the pass phrase and salt are read next,
 * and output starts only after the derivation and the weak key check have succeeded.
 */
#include "cli/commands/DeriveCommand.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "cli/options/Choices.h"
#include "cli/io/DataInput.h"
#include "cli/io/DataWriter.h"
#include "cli/report/JsonObject.h"
#include "cli/io/TextForms.h"
#include "buffer/AutoBuff.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/kdf/KeyGeneration.h"
#include "crypto/ciphers/SymCryptoCtx.h"
#include "crypto/kdf/MoreDerivations.h"
#include "crypto/kdf/ParamKdf.h"
#include "crypto/mac/ParamMacCtx.h"
#include "buffer/WipeBytes.h"

namespace {

// One list serves both forms of the command, so being listed here does not mean that an option
// fits. RunDerive refuses wrong combinations with --length, and ReadParams refuses options that
// the method does not read.
const char* const kDeriveOptions[] = {
    "cipher",   "mode",       "method", "pass",   "pass-form", "salt", "salt-form", "n",          "r",
    "p",        "iterations", "id",     "digest", "length",    "out",  "out-form",  "empty-pass", "max-mem",
    "weak-key", "info",       "secret", "aad",    "aad-hex",   "m",    "t",
};

// The most bytes --length asks for.
constexpr uint32_t kMostDerived = 65536;

// Which options each method reads; any other derivation option is a mistake worth saying.
bool MethodUses(Veltra::KeyMethod method, const std::string& option)
{
    using namespace Veltra;
    if (option == "pass" || option == "pass-form" || option == "empty-pass")
        return UsesPassPhrase(method);
    if (option == "salt" || option == "salt-form")
        return UsesSalt(method);
    // Two families read these: --p is scrypt's parallelism or Argon2's lanes, and --max-mem limits
    // the memory of both.
    if (option == "p" || option == "max-mem")
        return UsesScryptCost(method) || IsArgon2(method);
    if (option == "n" || option == "r")
        return UsesScryptCost(method);
    // UsesDigest covers the methods that take an iteration count along with the digest, as the
    // next test shows; UsesDigestOnly adds those that take a digest without a count.
    if (option == "digest")
        return UsesDigest(method) || UsesDigestOnly(method);
    if (option == "iterations")
        return UsesDigest(method);
    if (option == "info")
        return UsesInfo(method);
    if (option == "secret" || option == "aad" || option == "m" || option == "t")
        return IsArgon2(method);
    if (option == "id")
        return UsesPkcs12Id(method);
    // Every name in ReadParams's table is decided above. A name added to that table without a rule
    // here would be accepted for every method.
    return true;
}

// A missing option counts as success and leaves value alone, so the caller puts the default there
// first.
bool ReadNumber(const Options::Text& text, const char* name, uint32_t& value, Problem& problem)
{
    return !text || ParseCount(name, *text, value, problem);
}

// A value the method cannot take is a usage error, refused before anything is derived.
bool CheckRanges(Veltra::KeyMethod method, uint32_t n, uint32_t r, uint32_t p, uint32_t iterations,
                 Problem& problem)
{
    if (Veltra::UsesDigest(method) && iterations < 1)
        return problem.Set(kExitUsage, "--iterations takes 1 at least");
    // The bounds below concern scrypt's n, r and p alone; the other methods are done here.
    if (!Veltra::UsesScryptCost(method))
        return true;
    if (n < 1 || n > Veltra::kLargestScryptExponent)
        return problem.Set(kExitUsage, "--n takes 1 to " + std::to_string(Veltra::kLargestScryptExponent) +
                                           ": N = 2^n must be at least 2 and fit a signed 32-bit number");
    if (r < 1)
        return problem.Set(kExitUsage, "--r takes 1 at least");
    if (p < 1)
        return problem.Set(kExitUsage, "--p takes 1 at least");
    // With r = 1 the largest n is 15. With the default r = 8 the bound is 128, far above what the
    // test on n has let through. The product is taken in 64 bits, as 16 r could wrap in 32 for a
    // large r.
    if (n >= 16 * static_cast<uint64_t>(r))
        return problem.Set(kExitUsage, "--n " + std::to_string(n) + " with --r " + std::to_string(r) +
                                           ": N = 2^n must be below 2^(16 r)");
    // OpenSSL's own bound on r p (RFC 7914 §2: p <= (2^32 - 1) 32 / (128 r)).
    if (static_cast<uint64_t>(r) * p >= (uint64_t{1} << 30))
        return problem.Set(kExitUsage, "--r " + std::to_string(r) + " with --p " + std::to_string(p) +
                                           ": r p must be below 2^30");
    return true;
}

// --max-mem: scrypt's and Argon2's memory limit, in MiB.
bool ReadMemoryLimit(const std::string& text, Veltra::KeyGenParams& params, Problem& problem)
{
    uint32_t limit = 0;
    if (!ParseCount("max-mem", text, limit, problem))
        return false;
    if (limit < 1)
        return problem.Set(kExitUsage, "--max-mem takes a number of MiB, 1 at least");
    // Widened before the shift, since 4096 MiB is 2^32 bytes and would become 0 in 32 bits. The
    // one field holds the limit for Argon2 as well, and ExplainArgon2 compares against it.
    params.scryptMemoryLimit = uint64_t{limit} << 20;
    return true;
}

// Fills params from the options, leaving a default wherever an option is missing. The method has
// to be settled first, because it decides which of the other options are allowed and which ranges
// apply. On failure params may be partly changed, so the caller must not go on with it.
bool ReadParams(const Options& options, Veltra::KeyGenParams& params, Problem& problem)
{
    if (options.method && !ChooseMethod(*options.method, params.method, problem))
        return false;
    // Pairs each derivation option with whether it was given. The list options.aad collects both
    // --aad and --aad-hex, so one row stands for the two.
    const GivenOption derivation[] = {{"pass", options.pass.has_value()},
                                      {"pass-form", options.passForm.has_value()},
                                      {"empty-pass", options.emptyPass},
                                      {"salt", options.salt.has_value()},
                                      {"salt-form", options.saltForm.has_value()},
                                      {"n", options.n.has_value()},
                                      {"r", options.r.has_value()},
                                      {"p", options.p.has_value()},
                                      {"max-mem", options.maxMem.has_value()},
                                      {"iterations", options.iterations.has_value()},
                                      {"id", options.id.has_value()},
                                      {"digest", options.digest.has_value()},
                                      {"info", options.info.has_value()},
                                      {"secret", options.secret.has_value()},
                                      {"aad", !options.aad.empty()},
                                      {"m", options.m.has_value()},
                                      {"t", options.t.has_value()}};
    // Stops at the first option that does not fit, in the order of the table, so one mistake is
    // reported at a time.
    for (const GivenOption& option : derivation)
        if (option.given && !MethodUses(params.method, option.name))
            return problem.Set(kExitUsage, std::string("--") + option.name + " does not apply to " +
                                               Veltra::DisplayName(params.method));

    // These four are signed in params while ParseCount writes unsigned numbers, so they are read
    // into copies that start from the defaults. The exponent is unsigned already and is read in
    // place.
    uint32_t r = static_cast<uint32_t>(params.scryptR);
    uint32_t p = static_cast<uint32_t>(params.scryptP);
    uint32_t iterations = static_cast<uint32_t>(params.iterations);
    uint32_t id = static_cast<uint32_t>(params.pkcs12Id);
    if (!ReadNumber(options.n, "n", params.scryptExponent, problem) ||
        !ReadNumber(options.r, "r", r, problem) || !ReadNumber(options.p, "p", p, problem) ||
        !ReadNumber(options.iterations, "iterations", iterations, problem) ||
        !ReadNumber(options.id, "id", id, problem))
        return false;
    // The id is the one byte PKCS#12 repeats before the pass phrase: 1 key, 2 IV, 3 MAC key.
    if (options.id && (id < 1 || id > 255))
        return problem.Set(kExitUsage, "--id takes 1 to 255, the values of the PKCS#12 id byte, not " +
                                           std::to_string(id));
    // The copy of p has so far started from scrypt's default. It is set back to Argon2's own and
    // read again, so that leaving out --p gives Argon2's lanes and not scrypt's parallelism.
    // Argon2 then returns early, as the iteration count, the digest and scrypt's ranges do not
    // concern it.
    if (Veltra::IsArgon2(params.method)) {
        p = params.argon2Lanes;
        if (!ReadNumber(options.p, "p", p, problem) ||
            !ReadNumber(options.m, "m", params.argon2MemoryKiB, problem) ||
            !ReadNumber(options.t, "t", params.argon2Passes, problem))
            return false;
        params.argon2Lanes = p;
        return !options.maxMem || ReadMemoryLimit(*options.maxMem, params, problem);
    }
    // Has to run while r and p are still unsigned, before they are stored in signed fields.
    if (!CheckRanges(params.method, params.scryptExponent, r, p, iterations, problem))
        return false;
    // For scrypt, r and p are at least 1 and their product is below 2^30, so each of them fits a
    // signed 32-bit number.
    params.scryptR = static_cast<int32_t>(r);
    params.scryptP = static_cast<int32_t>(p);
    params.iterations = static_cast<int32_t>(iterations);
    params.pkcs12Id = static_cast<int32_t>(id);
    if (options.maxMem && !ReadMemoryLimit(*options.maxMem, params, problem))
        return false;
    // KBKDF with --cipher runs on CMAC and takes no digest.
    if (options.digest && params.method == Veltra::KeyMethod::Kbkdf && options.cipher)
        return problem.Set(kExitUsage, "--digest does not apply to KBKDF with --cipher, which runs on CMAC");
    // Without --digest the default in params stays, and HKDF-Extract later takes its output length
    // from it.
    if (options.digest)
        return ChooseDigest(*options.digest, Veltra::KeyGenParams::kFirstKdfDigest, params.digest, problem);
    return true;
}

// Gives the exact count and a rounded size, as in "1073744896 bytes (1024.003 MiB)". The largest
// 64-bit value makes 51 characters, which fits the buffer.
std::string MiB(uint64_t bytes)
{
    char text[64];
    std::snprintf(text, sizeof text, "%llu bytes (%.3f MiB)", static_cast<unsigned long long>(bytes),
                  static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

// Argon2 reports a single status for every refusal. The memory need is therefore worked out again
// here to tell a limit that --max-mem can raise from other causes, for which the library's own
// reason is quoted.
bool ExplainArgon2(const Veltra::KeyGenParams& params, Problem& problem)
{
    const std::string set = "m = " + std::to_string(params.argon2MemoryKiB) +
                            " KiB, t = " + std::to_string(params.argon2Passes) +
                            ", p = " + std::to_string(params.argon2Lanes);
    const std::string method = Veltra::DisplayName(params.method);
    const uint64_t need =
        Veltra::Argon2MemoryNeed({params.argon2MemoryKiB, params.argon2Passes, params.argon2Lanes});
    if (need > params.scryptMemoryLimit)
        return problem.Set(kExitFailed, method + " refused " + set + ": it needs " + MiB(need) +
                                            ", more than the limit of " + MiB(params.scryptMemoryLimit) +
                                            "; no key was made (--max-mem MIB raises the limit)");
    return problem.Set(kExitFailed,
                       method + " refused " + set + ": " + Veltra::LastArgon2Refusal() + "; no key was made");
}

// Gives true for Ok alone and sets the problem otherwise, so callers can chain it with && and go
// on only when there is a key.
bool ExplainStatus(Veltra::KeyGenStatus status, const Veltra::KeyGenParams& params, Problem& problem)
{
    using Veltra::KeyGenStatus;
    const std::string method = Veltra::DisplayName(params.method);
    const std::string digest = Veltra::DisplayName(params.digest);
    switch (status) {
    case KeyGenStatus::Ok:
        return true;
    case KeyGenStatus::RandomFailed:
        return problem.Set(kExitFailed, "the random generator gave no bytes; no key was made");
    case KeyGenStatus::NoDigest:
        return problem.Set(kExitFailed, "the digest " + digest + " is not available");
    case KeyGenStatus::BadIterations:
        return problem.Set(kExitFailed, method + " needs an iteration count of at least 1");
    case KeyGenStatus::DigestRefused:
        return problem.Set(kExitFailed, method + " with the digest " + digest + " failed; no key was made");
    case KeyGenStatus::BadScryptR:
        return problem.Set(kExitFailed, "scrypt needs r of at least 1");
    case KeyGenStatus::BadScryptP:
        return problem.Set(kExitFailed, "scrypt needs p of at least 1");
    case KeyGenStatus::BadScryptN:
        return problem.Set(kExitFailed, "scrypt's n is at most " +
                                            std::to_string(Veltra::kLargestScryptExponent) +
                                            ": N = 2^n must fit a signed 32-bit number");
    case KeyGenStatus::KdfRefused:
        return problem.Set(kExitFailed, method + " refused its inputs; no key was made");
    case KeyGenStatus::Argon2Refused:
        return ExplainArgon2(params, problem);
    // This status does not say which bound was broken, so the code after the switch finds out from
    // the parameters.
    case KeyGenStatus::ScryptRefused:
        break;
    }
    const std::string set = "n = " + std::to_string(params.scryptExponent) +
                            ", r = " + std::to_string(params.scryptR) +
                            ", p = " + std::to_string(params.scryptP);
    // For the defaults n = 14, r = 8 and p = 1, the formula in the help text gives 128 * 8 *
    // (16384 + 2 + 1) = 16780288 bytes, about 16 MiB.
    const uint64_t need = Veltra::ScryptMemoryNeed(params.scryptExponent, params.scryptR, params.scryptP);
    // The memory limit is tested first, as it is the one cause that the user can lift without
    // changing the key that comes out.
    if (need > params.scryptMemoryLimit)
        return problem.Set(kExitFailed, "scrypt refused " + set + ": it needs " + MiB(need) +
                                            ", more than the limit of " + MiB(params.scryptMemoryLimit) +
                                            "; no key was made (--max-mem MIB raises the limit)");
    // This bound and the two after it mirror those in CheckRanges, so a change to one place
    // belongs in the other too. They must all come before the last message, which blames the
    // system's memory by elimination.
    if (params.scryptExponent < 1)
        return problem.Set(kExitFailed,
                           "scrypt refused " + set + ": N = 2^n must be at least 2; no key was made");
    if (params.scryptExponent >= 16 * static_cast<uint64_t>(params.scryptR))
        return problem.Set(kExitFailed,
                           "scrypt refused " + set + ": N = 2^n must be below 2^(16 r); no key was made");
    // OpenSSL's own bound on r p (RFC 7914 §2: p <= (2^32 - 1) 32 / (128 r)).
    if (static_cast<uint64_t>(params.scryptR) * static_cast<uint64_t>(params.scryptP) >= (uint64_t{1} << 30))
        return problem.Set(kExitFailed,
                           "scrypt refused " + set + ": r p must be below 2^30; no key was made");
    // The parameters are sound and within the limit, so what failed is getting the memory.
    return problem.Set(kExitFailed, "scrypt could not get the " + MiB(need) + " that " + set +
                                        " needs: the system gave less memory; no key was made");
}

// The inputs of the command line's own methods, which params views.
struct MoreInputs {
    // The spans in params point into these buffers. RunDerive therefore declares this object in
    // its own scope, where it lives until the derivation has ended.
    AutoBuff info;
    AutoBuff secret;
    AutoBuff associated;
};

// Leaves the buffer empty when neither option was given. Several values are refused and not
// joined, since Argon2 has a single field for them.
bool ReadAssociated(CommandContext& context, AutoBuff& associated, Problem& problem)
{
    const std::vector<Options::Repeated>& given = context.options.aad;
    if (given.empty())
        return true;
    if (given.size() > 1)
        return problem.Set(kExitUsage, "--aad and --aad-hex: Argon2 takes one associated data string");
    // Both spellings are read the same way, and the hex one is then decoded in the same buffer:
    // the four characters 6162 become the two bytes 0x61 and 0x62.
    const bool hex = given[0].name == "aad-hex";
    return context.input.ReadOption("--" + given[0].name, given[0].value, associated, problem) &&
           (!hex || DecodeHexOrEmpty(associated, "--aad-hex", problem));
}

// Reads what the methods outside the window need, and returns at once for all others. It must
// follow ReadParams, because it depends on the chosen method and, for HKDF-Extract, on the digest.
bool ReadMoreInputs(CommandContext& context, bool raw, Veltra::KeyGenParams& params, MoreInputs& more,
                    Problem& problem)
{
    const Options& options = context.options;
    if (!Veltra::IsMoreMethod(params.method))
        return true;
    if (!raw)
        return problem.Set(kExitUsage,
                           std::string(Veltra::DisplayName(params.method)) +
                               " gives raw output: give --length N in place of --cipher and --mode");
    // With --cipher KBKDF runs on CMAC, and this is where the cipher is set. Without it this step
    // is skipped and the method keeps to its digest.
    if (params.method == Veltra::KeyMethod::Kbkdf && options.cipher) {
        const std::optional<Veltra::CipherId> c = FindCipherByName(*options.cipher);
        if (!c || !Veltra::MacTakesCipher(Veltra::DigestId::Cmac, *c))
            return problem.Set(kExitUsage, "KBKDF's CMAC has no cipher '" + Excerpt(*options.cipher) +
                                               "'; it takes the catalogue's ciphers of 8- or 16-byte blocks, "
                                               "as the window names them (AES-128, 3 Keys Triple-DES, ...)");
        params.cmacCipher = *c;
    }
    // Extraction gives exactly one digest, so a 32-byte digest such as Blake2-S accepts --length
    // 32 and nothing else. Any other length is refused here, before the pass phrase is read.
    if (params.method == Veltra::KeyMethod::HkdfExtract && options.length) {
        const int size = Veltra::DigestSize(params.digest);
        if (*options.length != std::to_string(size))
            return problem.Set(kExitUsage, "HKDF-Extract gives the digest's length: --length " +
                                               std::to_string(size) + " for " +
                                               Veltra::DisplayName(params.digest));
    }
    // No form option exists for these two, so nullopt is passed where --salt-form would go for a
    // salt, and the value is taken as hex.
    if (!ReadSecret(context, "info", options.info, "info-form", std::nullopt, TextForm::Hex, more.info,
                    problem) ||
        !ReadSecret(context, "secret", options.secret, "secret-form", std::nullopt, TextForm::Hex,
                    more.secret, problem) ||
        !ReadAssociated(context, more.associated, problem))
        return false;
    // The views are taken last, when all three buffers hold their final bytes, since filling a
    // buffer later could leave its view stale.
    params.info = more.info.Bytes();
    params.secret = more.secret.Bytes();
    params.associated = more.associated.Bytes();
    return true;
}

// --length: the method's raw output, as many bytes as asked, in the form asked for.
int RunRawDerive(CommandContext& context, const Veltra::KeyGenParams& params, const AutoBuff& pass,
                 const AutoBuff& salt)
{
    Problem problem;
    uint32_t length = 0;
    TextForm form = TextForm::Hex;
    // A null path stands for standard output from here on, and several choices below depend on it.
    const std::string* path = ValueOrNull(context.options.out);
    if (!ParseCount("length", *context.options.length, length, problem) ||
        !ReadFormOption(context.options.outForm, "out-form", TextForm::Hex,
                        {TextForm::Hex, TextForm::Base64, TextForm::Raw}, form, problem))
        return context.reporter.Fail(problem);
    // Checked before the output buffer is made, so the option cannot ask for an allocation above
    // 65536 bytes.
    if (length < 1 || length > kMostDerived)
        return context.reporter.Fail({kExitUsage, "--length takes 1 to " + std::to_string(kMostDerived) +
                                                      " bytes, not " + std::to_string(length)});
    // This holds with --json as well, because a JSON object has no place for raw bytes.
    if (form == TextForm::Raw && path == nullptr)
        return context.reporter.Fail(
            {kExitUsage,
             "--out-form raw writes bytes to a file: give --out FILE (--out /dev/stdout for a pipe)"});

    std::vector<uint8_t> bytes(length);
    // Simple folds a pass phrase such as "00" or "abab" into zero bytes.
    const bool derived = ExplainStatus(Veltra::DeriveBytes(params, pass, salt, bytes), params, problem) &&
                         CheckWeakKey(Veltra::CipherKeyWeakness(bytes), "the derived output",
                                      context.options.weakKey, problem);
    // Without a file the bytes become a field of the JSON object, so the writer collects them and
    // does not print them itself.
    const bool inlineJson = context.reporter.Json() && path == nullptr;
    DataWriter writer;
    // The chain stops at the first failure. The writer is opened only after the derivation and the
    // weak key check have passed, so a refused derivation does not touch the output file.
    const bool ok =
        derived &&
        writer.Open(context, path, form, 0, inlineJson ? DataWriter::Mode::Collect : DataWriter::Mode::Stream,
                    "", problem) &&
        writer.Write(bytes, problem) && writer.Finish(problem);
    // Done before the result is looked at, so that the derived bytes are wiped on success and on
    // failure alike.
    WipeBytes(bytes.data(), bytes.size());
    if (!ok) {
        // This is also reached when the derivation failed and Open was never called, so Abandon
        // has to accept a writer that was not opened.
        writer.Abandon();
        return context.reporter.Fail(problem);
    }
    if (context.reporter.Json()) {
        JsonObject json;
        json.Add("method", Veltra::DisplayName(params.method)).Add("length", int64_t{length});
        json.Add("form", TextFormName(form));
        if (inlineJson)
            json.Add("bytes", writer.Collected());
        else
            json.Add("out", *path);
        // With inline output this text contains the derived bytes, and a std::string does not
        // clear its memory, so it is wiped after printing.
        std::string text = json.Text();
        context.reporter.Out() << text << '\n';
        WipeBytes(text.data(), text.size());
    }
    // Success depends on Commit too: if it fails, the command reports the problem and not exit
    // code 0.
    return writer.Commit(problem) ? kExitOk : context.reporter.Fail(problem);
}

// Runs the command and returns its exit code. Failures are reported through the reporter on the
// spot, and each step relies on the ones before it: combinations of options, parameters, extra
// inputs, pass phrase and salt, derivation, output.
int RunDerive(CommandContext& context)
{
    Problem problem;
    Veltra::Cell cell{};
    Veltra::KeyGenParams params;
    AutoBuff pass;
    AutoBuff salt;
    const Options& options = context.options;
    // The mere presence of --length chooses the raw form; its value is parsed later, in
    // RunRawDerive.
    const bool raw = options.length.has_value();
    // KBKDF's --cipher names the cipher of its CMAC, not a cell.
    const bool cmacKbkdf = raw && options.cipher && options.method && SameName(*options.method, "kbkdf");
    // So --length 32 --method kbkdf --cipher AES-128 is accepted, while adding --mode to it is
    // refused, as CMAC's cipher has no mode to choose.
    if (raw && ((options.cipher && !cmacKbkdf) || options.mode))
        return context.reporter.Fail({kExitUsage, "--length makes raw output of its own length; leave out "
                                                  "--cipher and --mode"});
    if (!raw && (options.out || options.outForm))
        return context.reporter.Fail({kExitUsage, "--out and --out-form go with --length"});
    // The raw form skips ChooseCell and leaves cell at its initial value, which is harmless
    // because that path returns before cell is used.
    if ((!raw && !ChooseCell(options, cell, problem)) || !ReadParams(options, params, problem))
        return context.reporter.Fail(problem);
    MoreInputs more;
    if (!ReadMoreInputs(context, raw, params, more, problem))
        return context.reporter.Fail(problem);
    // This asks only whether the option is there. An empty pass phrase counts as given and is left
    // to ReadPassPhrase.
    if (params.method != Veltra::KeyMethod::Random && !options.pass)
        return context.reporter.Fail({kExitUsage, std::string("--pass is missing: ") +
                                                      Veltra::DisplayName(params.method) +
                                                      " derives the key from a pass phrase"});
    if (!ReadPassPhrase(context, pass, problem) ||
        !ReadSecret(context, "salt", options.salt, "salt-form", options.saltForm, TextForm::Hex, salt,
                    problem))
        return context.reporter.Fail(problem);
    if (raw)
        return RunRawDerive(context, params, pass, salt);

    Veltra::SymCryptoCtx ctx;
    // The cell fixes the lengths of the key and the IV, so it has to be selected before
    // GenerateKey can fill them.
    if (!ctx.SelectCipher(cell))
        return context.reporter.Fail({kExitFailed, "the crypto library could not set up " + CellLabel(cell)});
    // One flag decides whether an IV is generated, converted and printed, so the three cannot
    // disagree. For ECB it is false, and the output has no iv line or field.
    const bool ivWanted = Veltra::CellTakesIv(cell);
    // The weakness check reads the key out of ctx, which is meaningful only after an Ok status;
    // the short circuit keeps that order.
    if (!ExplainStatus(Veltra::GenerateKey(ctx, params, pass, salt, ivWanted), params, problem) ||
        !CheckWeakKey(Veltra::CipherKeyWeakness({ctx.KeyBytes(), static_cast<size_t>(ctx.KeyLength())}),
                      "the derived key", context.options.weakKey, problem))
        return context.reporter.Fail(problem);

    AutoBuff key;
    AutoBuff iv;
    ctx.KeyToHex(key);
    if (ivWanted)
        ctx.IvToHex(iv);
    // Nothing is printed before this point, so a failed run never leaves part of a key on the
    // output.
    TextSink& out = context.reporter.Out();
    if (context.reporter.Json()) {
        JsonObject json;
        json.Add("cipher", Veltra::DisplayName(cell.cipher)).Add("mode", Veltra::DisplayName(cell.mode));
        json.Add("method", Veltra::DisplayName(params.method)).Add("key", key.Text());
        if (ivWanted)
            json.Add("iv", iv.Text());
        std::string text = json.Text();
        out << text << '\n';
        // This string is a further copy of the key and IV, so it is wiped as soon as it has been
        // printed.
        WipeBytes(text.data(), text.size());
    } else {
        out << "key " << key.Text() << '\n';
        if (ivWanted)
            out << "iv " << iv.Text() << '\n';
    }
    return kExitOk;
}

} // namespace

// The values follow the order of Command's fields, and takesOperands keeps its default of false.
// The help text states defaults and limits as plain words, such as n 14, 512 MiB and 65536 bytes,
// so a change to KeyGenParams or kMostDerived has to be repeated there by hand.
const Command kDeriveCommand = {
    "derive",
    "make a key (and IV) as the window's Generate does",
    kDeriveOptions,
    R"(Usage: varnel-cli derive --cipher NAME [--mode MODE] [--method METHOD] [--pass SECRET] [options]
       varnel-cli derive --length N [--method METHOD] [--pass SECRET] [options]

Fills the key and, when the mode takes one, the IV, as the window's Generate fills its boxes:
  key HEX
  iv HEX
The IV is random for scrypt, pbkdf2, pkcs12 and simple, derived with the key for bytestokey, and
random for random. ECB and key-wrap modes take no IV.
With --length N (no --cipher) it prints the first N bytes the method gives instead, 1 to 65536.

  --cipher, --mode  the catalogue cell, as for encrypt; it fixes the key and IV lengths
  --method METHOD   scrypt (default), pbkdf2, pkcs12, bytestokey, random, simple; with
                    --length only: hkdf, hkdf-extract, hkdf-expand (RFC 5869), kbkdf
                    (SP 800-108 counter mode, a 32-bit counter first; HMAC with --digest, or
                    CMAC with --cipher NAME of 8- or 16-byte blocks), x963 (ANS X9.63),
                    argon2id, argon2i, argon2d (RFC 9106 v1.3); for these --pass is the input
                    key (IKM, HKDF-Expand's PRK, KBKDF's key, X9.63's Z or Argon2's password)
  --info SECRET     hkdf, hkdf-expand: the info; kbkdf: the whole fixed input data; x963:
                    the shared info (hex; none when left out)
  --secret SECRET   Argon2: the secret K (hex)
  --aad TEXT, --aad-hex HEX   Argon2: the associated data X
  --m KIB           Argon2: memory in KiB (default 65536), within --max-mem
  --t T             Argon2: passes (default 3)
  --pass SECRET     the pass phrase (all but random)
  --pass-form FORM  text (default: the bytes as given), hex or base64
  --empty-pass      take an empty pass phrase, which is refused otherwise (simple makes an
                    all-zero key of it, the others a key anyone can derive); an empty pass
                    phrase or salt may come in any form, hex too
  --weak-key        take a derived key (or output) of all zero bytes, refused otherwise
  --salt SECRET     the salt (scrypt, pbkdf2, pkcs12, bytestokey, hkdf, hkdf-extract, and
                    Argon2, which takes 8 bytes at least); none when left out;
                    bytestokey takes its first 8 bytes and pads a shorter one with zero bytes
  --salt-form FORM  hex (default), text or base64
  --n N             scrypt: cost exponent, N = 2^n (default 14); r and p need
                    128 r (N + 2 + p) bytes, at most 512 MiB unless --max-mem raises it
  --r R             scrypt: block size (default 8)
  --p P             scrypt: parallelism (default 1); Argon2: lanes (default 4)
  --max-mem MIB     scrypt and Argon2: the most memory they may take, in MiB (default 512);
                    n 20 with r 8 (RFC 7914's fourth example) needs 1025
  --iterations I    pbkdf2, pkcs12, bytestokey: iteration count (default 1000)
  --id ID           pkcs12: the id byte, 1 to 255 (default 1: key; 2 IV, 3 MAC key)
  --digest NAME     pbkdf2, pkcs12, bytestokey, hkdf, kbkdf, x963: the digest (default
                    Blake2-S, blake2s256; SHA-512/224 and SHA-512/256 too)
  --length N        raw output: N bytes of the method's output (at most 65536)
  --out FILE        --length: write the bytes to FILE, readable by its owner only, as
                    encrypt's --out writes
  --out-form FORM   --length: hex (default, upper case), base64, or raw (needs --out)
  --json            print one JSON object: cipher, mode, method, key, iv (with --length:
                    method, length, form, bytes or out)
  --help            show this text

The window runs its Generate through this command too, with an option of its own that takes the
request in bytes on standard input and gives the key and IV in bytes on standard output.

--pass and --salt take file:PATH, env:NAME or - (standard input) instead of the value; prefer
these, as other users of the machine can read a command line. A value read that way loses one
trailing line break.
Example (PBKDF2-HMAC-SHA1 of RFC 6070, 20 bytes):
  varnel-cli derive --length 20 --method pbkdf2 --digest sha1 --iterations 4096 --pass password --salt-form text --salt salt
Exit codes: 0 ok, 2 usage error, 3 bad input, 4 the derivation failed (nothing is printed).
)",
    RunDerive,
};
