/*
 * Encrypts and decrypts with one cell, a cipher and mode, of the catalogue. RunEncrypt and
 * RunDecrypt check the options first, then load or derive key and IV into a SymCryptoCtx and fill
 * a CipherJob, and RunCipher moves the data from a DataReader through the context to a DataWriter.
 * Finish ends the data, but only Report lets it out with Commit, after everything else is printed;
 * a cipher run that fails is abandoned instead. With a layout, salt, IV and tag travel in one
 * stream with the ciphertext. A --format run is handed to the Fernet functions at once.
 */
#include "cli/commands/CipherCommand.h"

#include <deque>
#include <vector>

#include "cli/commands/CipherFailure.h"
#include "cli/commands/CipherPump.h"
#include "cli/options/Choices.h"
#include "cli/io/DataInput.h"
#include "cli/io/DataReader.h"
#include "cli/io/DataWriter.h"
#include "cli/report/JsonObject.h"
#include "cli/commands/SaltedFormat.h"
#include "cli/io/Layout.h"
#include "cli/io/LayoutParts.h"
#include "buffer/AutoBuff.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/catalogue/CipherTable.h"
#include "cli/commands/FernetFormat.h"
#include "crypto/catalogue/CommandLineCiphers.h"
#include "buffer/WipeBytes.h"

namespace {

// The names are those of the command line without "--". encrypt alone takes salt, tag-out and
// timestamp; decrypt takes tag and max-age instead, because it checks a tag and reads the salt
// from its input.
const char* const kEncryptOptions[] = {
    "cipher", "mode",      "key",       "iv",       "aad",     "aad-hex",  "tag-len",    "in",
    "data",   "in-form",   "out",       "out-form", "pad-key", "weak-key", "no-pad",     "salted",
    "pass",   "pass-form", "salt",      "md",       "pbkdf2",  "iter",     "empty-pass", "tag-out",
    "drop",   "format",    "timestamp", "layout",   "iv-len",  "key-form",
};

const char* const kDecryptOptions[] = {
    "cipher", "mode",    "key",       "iv",     "aad",      "aad-hex", "tag",        "tag-len",
    "in",     "data",    "in-form",   "out",    "out-form", "pad-key", "weak-key",   "no-pad",
    "salted", "pass",    "pass-form", "md",     "pbkdf2",   "iter",    "empty-pass", "drop",
    "format", "max-age", "layout",    "iv-len", "key-form",
};

std::string Digits(int bytes)
{
    return std::to_string(2 * bytes) + " hex digits";
}

// {12, 13, 16} gives "12, 13 or 16", and a single length stands alone.
std::string Lengths(const std::vector<int>& lengths)
{
    std::string text;
    for (size_t i = 0; i < lengths.size(); ++i)
        text += (i == 0 ? "" : i + 1 == lengths.size() ? " or " : ", ") + std::to_string(lengths[i]);
    return text;
}

// What the IV of an AEAD cell may be: "a nonce of 7 to 13 bytes".
std::string NonceText(Veltra::Cell cell)
{
    // A range of one length is worded with its hex digits; a wider one also names the length the
    // window uses, since that is not to be seen from the range.
    const Veltra::LengthRange range = Veltra::NonceLengths(cell);
    if (range.least == range.most)
        return SizedNoun(range.least, "nonce") + " (" + Digits(range.least) + ")";
    return "a nonce of " + std::to_string(range.least) + " to " + std::to_string(range.most) + " bytes (" +
           std::to_string(Veltra::CellIvLength(cell)) + " as the window uses)";
}

// What the key of a cell may be: "a 16-byte key (32 hex digits)", or for a cipher of several key
// lengths "a key of 5 to 16 bytes (16 as the window uses)".
std::string KeyText(Veltra::Cell cell, int wanted)
{
    // wanted is the context's own key length. A cipher whose range is wider than one length is
    // worded by the range, and wanted is then only the window's choice.
    const Veltra::LengthRange range = Veltra::KeyLengths(cell);
    if (range.least == range.most)
        return SizedNoun(wanted, "key") + " (" + Digits(wanted) + ")";
    return "a key of " + std::to_string(range.least) + " to " + std::to_string(range.most) + " bytes (" +
           std::to_string(wanted) + " as the window uses)";
}

// Reads a hex option (value, of the name without "--") for the cell: checked for the length the
// cell takes unless --pad-key asks for the window's zero-padding and cutting to its one length.
// Leaves the bytes in hex.
bool ReadSizedHex(CommandContext& context, const std::string& name, const Options::Text& value,
                  Veltra::Cell cell, int wanted, const char* noun, AutoBuff& hex, Problem& problem)
{
    const std::string what = "--" + name;
    // Only an AEAD nonce may vary in length; the IV of another mode has to have exactly wanted
    // bytes, and a key is judged by the cell's range.
    const bool nonce = name == "iv" && Veltra::IsAeadCell(cell);
    const bool key = name == "key";
    const std::string takes = nonce ? NonceText(cell)
                              : key ? KeyText(cell, wanted)
                                    : SizedNoun(wanted, noun) + " (" + Digits(wanted) + ")";
    // A missing value is a usage error, while a value of the wrong length below is bad input, so
    // scripts see different exit codes.
    if (!value)
        return problem.Set(kExitUsage, what + " is missing: " + CellLabel(cell) + " takes " + takes);
    // --key-form: a key kept as text or Base64 is read as it is kept.
    TextForm form = TextForm::Hex;
    // Only the key has a form of its own; an IV keeps form at Hex.
    if (name == "key" && !ReadFormOption(context.options.keyForm, "key-form", TextForm::Hex,
                                         {TextForm::Hex, TextForm::Text, TextForm::Base64}, form, problem))
        return false;
    // ReadOption fills hex from the value, a file, the environment or standard input, and
    // DecodeForm then replaces the text with the bytes in the same buffer. From here hex holds
    // bytes, not digits.
    if (!context.input.ReadOption(what, *value, hex, problem) || !DecodeForm(hex, form, what, problem))
        return false;
    const int given = hex.Length();
    const bool fits = nonce ? Veltra::NonceLengths(cell).Holds(given)
                      : key ? Veltra::KeyLengths(cell).Holds(given)
                            : given == wanted;
    if (!fits && !context.options.padKey)
        return problem.Set(kExitBadInput,
                           what + " has " + ByteCount(given) + "; " + CellLabel(cell) + " takes " + takes +
                               ". --pad-key pads or cuts it with zero bytes as the window does");
    // A value the cell takes stays as it is, --pad-key or not.
    if (!fits) {
        // The window's boxes: zero bytes after a short value, a long one cut.
        hex.SetLength(std::min(hex.Length(), wanted));
        hex.Terminate();
        // With wanted 16, a value of 10 bytes gets 6 zero bytes at offset 10, and one of 20 was
        // cut to 16 above. For a cipher of several key lengths the target is the window's length,
        // not the nearest that fits: a 3-byte CAST5 key becomes 16 bytes, while a 5-byte one fits
        // and stays.
        if (hex.Length() < wanted && !hex.FillAt(0, wanted - hex.Length(), hex.Length()))
            return problem.Set(kExitFailed, what + ": out of memory");
    }
    return true;
}

// Binds the cell and loads the IV (when the mode takes one; an AEAD nonce into nonce) and the
// key, as the window's Key and IV boxes load them. ivFromLayout: the IV a --layout gives, of a
// length ReadLayout checked, instead of --iv.
bool LoadKeyAndIv(CommandContext& context, Veltra::Cell cell, Veltra::SymCryptoCtx& ctx,
                  std::vector<uint8_t>& nonce, Problem& problem,
                  const std::vector<uint8_t>* ivFromLayout = nullptr)
{
    // The cell has to be bound first: the IV and key lengths used below are asked from the
    // context.
    if (!ctx.SelectCipher(cell))
        return problem.Set(kExitFailed, "the crypto library could not set up " + CellLabel(cell));
    AutoBuff hex;
    if (ivFromLayout != nullptr) {
        // An AEAD nonce is handed to the caller, who passes it on in job.settings; any other IV
        // goes into the context.
        if (Veltra::IsAeadCell(cell))
            nonce = *ivFromLayout;
        else
            ctx.SetIv(*ivFromLayout);
    } else if (Veltra::CellTakesIv(cell)) {
        // For an AEAD cell the length is judged by NonceLengths, and ctx.IvLength() only serves as
        // the target of --pad-key.
        if (!ReadSizedHex(context, "iv", context.options.iv, cell, ctx.IvLength(), "IV", hex, problem))
            return false;
        // assign copies the bytes out, because hex is filled with the key next.
        if (Veltra::IsAeadCell(cell))
            nonce.assign(hex.Bytes().begin(), hex.Bytes().end());
        else
            ctx.SetIv(hex.Bytes());
    } else if (context.options.iv && !context.options.padKey) {
        // With --pad-key a superfluous --iv is passed over unread instead of refused.
        return problem.Set(kExitUsage, CellLabel(cell) + " takes no IV; leave out --iv");
    }
    // ctx.KeyLength() is the length the cell starts with; it is changed only after the key has
    // been read and checked.
    if (!ReadSizedHex(context, "key", context.options.key, cell, ctx.KeyLength(), "key", hex, problem))
        return false;
    // The test sees the key as it will be used, after decoding and after --pad-key.
    if (!CheckWeakKey(Veltra::CipherKeyWeakness(hex.Bytes()), "--key", context.options.weakKey, problem))
        return false;
    // A cipher of several key lengths runs with the length given (a 5-byte CAST5 key is not that
    // key padded to 16 bytes: CAST5 then runs 12 rounds).
    if (!ctx.SetKeyLength(hex.Length()))
        return problem.Set(kExitFailed,
                           "the crypto library could not take " + SizedNoun(hex.Length(), "key"));
    // The key goes in after its length is set just above, because until then the context still has
    // the cell's own length.
    ctx.SetKey(hex.Bytes());
    return true;
}

// --drop N: RC4's keystream bytes dropped before the message (RC4-drop[N]).
bool ReadDrop(const Options& options, Veltra::Cell cell, uint64_t& drop, Problem& problem)
{
    drop = 0;
    if (!options.drop)
        return true;
    // Given at all, even as 0, the option is refused for another cipher.
    if (cell != Veltra::kRc4)
        return problem.Set(kExitUsage, "--drop applies to RC4 alone, not to " + CellLabel(cell));
    uint32_t value = 0;
    // ParseCount yields 32 bits, so at most 4294967295 bytes can be dropped, though drop itself is
    // wider.
    if (!ParseCount("drop", *options.drop, value, problem))
        return false;
    drop = value;
    return true;
}

// The AAD strings of --aad (the bytes as given) and --aad-hex, in the order given: AES-SIV takes a
// list of them, where an empty one is one string and none is no string; the other AEAD modes take
// one, where the empty one is none.
bool ReadAad(CommandContext& context, Veltra::Cell cell, std::deque<AutoBuff>& aad, Problem& problem)
{
    const std::vector<Options::Repeated>& given = context.options.aad;
    // For a cell that is not AEAD this refuses --tag and --tag-len too; ReadTagLength lets the
    // length pass and counts on this call.
    if (!Veltra::IsAeadCell(cell)) {
        if (!given.empty() || context.options.tag || context.options.tagLen)
            return problem.Set(kExitUsage,
                               CellLabel(cell) +
                                   " is not an AEAD mode: --aad, --aad-hex, --tag and --tag-len do "
                                   "not apply");
        return true;
    }
    const bool strings = cell.mode == Veltra::ModeId::Siv;
    const size_t most = strings ? Veltra::kMostSivAadStrings : 1;
    if (given.size() > most)
        return problem.Set(
            kExitUsage, strings
                            ? "--aad and --aad-hex give " + std::to_string(given.size()) + " strings; " +
                                  CellLabel(cell) + " takes " + std::to_string(most) + " at most"
                            : "--aad and --aad-hex are given " + std::to_string(given.size()) + " times; " +
                                  CellLabel(cell) + " takes one AAD (only AES-SIV takes a list of strings)");
    for (const Options::Repeated& part : given) {
        const std::string what = "--" + part.name;
        // A deque builds each buffer in place and does not move it as more are added, so the
        // reference stays good.
        AutoBuff& bytes = aad.emplace_back();
        // --aad goes in as it is, byte for byte; --aad-hex is decoded, with DecodeHexOrEmpty
        // rather than DecodeHex because an empty AAD is a proper value here.
        if (!context.input.ReadText(what, part.value.data(), part.value.size(), bytes, problem) ||
            (part.name == "aad-hex" && !DecodeHexOrEmpty(bytes, what, problem)))
            return false;
    }
    return true;
}

// --tag-len: the tag length of an AEAD cell, 16 unless given; refused unless the mode's standard
// allows it.
bool ReadTagLength(const Options& options, Veltra::Cell cell, int& tagLength, Problem& problem)
{
    // The default is set before any test, so tagLength is usable also for a cell that makes no
    // tag.
    tagLength = Veltra::kAeadTagLength;
    const Options::Text& text = options.tagLen;
    // A cell that is not AEAD refuses the option with the other AEAD options.
    if (!text || !Veltra::IsAeadCell(cell))
        return true;
    uint32_t value = 0;
    if (!ParseCount("tag-len", *text, value, problem))
        return false;
    // The number has to be one of the listed lengths, not just lie between them: GCM takes 4 and 8
    // but not 5.
    const std::vector<int> allowed = Veltra::TagLengths(cell);
    for (const int length : allowed) {
        if (static_cast<uint32_t>(length) == value) {
            tagLength = length;
            return true;
        }
    }
    return problem.Set(kExitUsage, "--tag-len " + Excerpt(*text) + ": " + CellLabel(cell) +
                                       " takes tags of " + Lengths(allowed) + " bytes");
}

// The options every cipher command checks before it reads anything.
bool CheckCipherOptions(const Options& options, Veltra::Cell cell, Problem& problem)
{
    // Other modes have no padding to leave out, so the option is refused there rather than passed
    // over.
    if (options.noPad && cell.mode != Veltra::ModeId::Ecb && cell.mode != Veltra::ModeId::Cbc)
        return problem.Set(kExitUsage,
                           "--no-pad applies to ECB and CBC, which pad; " + CellLabel(cell) + " does not");
    return CheckSaltedOptions(options, cell, problem);
}

std::string HeldTooLong(const char* what)
{
    // The ending depends on the word passed in: only exactly "cleartext" speaks of the tag, so
    // RunDecrypt passes "result" when the bytes are collected for --json.
    return std::string("the ") + what + " is longer than " + std::to_string(DataWriter::kMostHeld) +
           " bytes, the most held in memory " +
           (std::string(what) == "cleartext" ? "until its tag is checked" : "for --json") +
           "; give --out FILE to write it to a file";
}

// --tag-out FILE: where encrypt writes an AEAD tag instead of standard output, as --out writes;
// not the file the result takes, and not standard output beside --json.
bool OpenTagOut(CommandContext& context, const DataWriter& writer, OutputFile& tagFile, Problem& problem)
{
    // The caller has made sure that --tag-out was given. writer has to be open already, because
    // its file is compared with this one.
    const std::string& path = *context.options.tagOut;
    if (!tagFile.Open("--tag-out", path, context.reporter.Out().Descriptor(), context.input, problem))
        return false;
    if (writer.SameFile(tagFile))
        return problem.Set(kExitUsage,
                           "--tag-out and --out name the same file; the tag needs a file of its own");
    // Beside --json the tag line would stand in the same stream as the object, and a script could
    // not parse it.
    if (tagFile.Where() == OutputFile::Kind::StandardOutput && context.reporter.Json())
        return problem.Set(kExitUsage, JsonBesideStandardOutput("--tag-out " + path));
    return true;
}

// The tag line into --tag-out's file, which takes its name before the result's once standard output
// has taken all: a new ciphertext never stands beside an older tag.
bool CommitTag(CommandContext& context, OutputFile& tagFile, const std::string& tagHex, Problem& problem)
{
    // Three steps in this order: the line is written, standard output is flushed, the tag file
    // takes its name. If either of the first two fails, the tag file does not get its name and
    // Report abandons the result as well.
    const std::string line = tagHex + '\n';
    TextSink& out = context.reporter.Out();
    if (tagFile.Where() == OutputFile::Kind::StandardOutput)
        out << line;
    else if (!tagFile.Write({reinterpret_cast<const uint8_t*>(line.data()), line.size()}, problem))
        return false;
    if (!out.Flush())
        return problem.Set(kExitFailed, "cannot write standard output");
    return tagFile.Commit(problem);
}

// Reports a finished run: the result went to --out or standard output already; the tag, when
// there is one, goes to standard output after it, or to tagFile. Then the result is let out (see
// DataWriter::Commit).
int Report(CommandContext& context, DataWriter& writer, Veltra::Cell cell, const char* field,
           const std::string* inlineText, TextForm form, const std::string& tagHex,
           OutputFile* tagFile = nullptr)
{
    TextSink& out = context.reporter.Out();
    if (context.reporter.Json()) {
        JsonObject json;
        json.Add("cipher", Veltra::DisplayName(cell.cipher)).Add("mode", Veltra::DisplayName(cell.mode));
        json.Add("form", TextFormName(form));
        // inlineText is null when the result went to --out, and the object then names the path in
        // place of the text.
        if (inlineText != nullptr)
            json.Add(field, *inlineText);
        else
            json.Add("out", *context.options.out);
        // tagHex is empty for a mode without a tag, for decryption and for a tag held in the blob;
        // the object then has no "tag". With --tag-out it carries both the tag and the file's
        // path.
        if (!tagHex.empty())
            json.Add("tag", tagHex);
        if (tagFile != nullptr)
            json.Add("tag_out", *context.options.tagOut);
        std::string text = json.Text();
        out << text << '\n';
        // The object may hold a cleartext, so the string is overwritten once it is printed.
        WipeBytes(text.data(), text.size());
    } else if (!tagHex.empty() && tagFile == nullptr) {
        out << tagHex << '\n';
    }
    Problem problem;
    if (tagFile != nullptr && !CommitTag(context, *tagFile, tagHex, problem)) {
        // A ciphertext without its tag cannot be checked, so a tag file that fails takes the
        // result down with it.
        writer.Abandon();
        return context.reporter.Fail(problem);
    }
    return writer.Commit(problem) ? kExitOk : context.reporter.Fail(problem);
}

// Encryption into one blob of the layout's parts: those before the ciphertext first, a tag before
// it once the whole ciphertext is made (held in memory for that, as far as DataWriter::kMostHeld),
// a tag after it at the end.
bool RunCipherInLayout(CommandContext& context, Veltra::SymCryptoCtx& ctx, const CipherJob& job,
                       const Layout& layout, const Salt& salt, const std::vector<uint8_t>& iv,
                       DataReader& reader, DataWriter& writer, std::vector<uint8_t>& tag, Problem& problem)
{
    // True for iv,tag,ct; false for ct,tag and for a layout without a tag.
    const bool tagFirst = layout.Has(LayoutPart::Tag) && !layout.AfterCt(LayoutPart::Tag);
    // Writes salt and IV as the layout orders them and stops at the ciphertext. A tag met on the
    // way is passed over, since it does not exist until RunCipher has ended.
    for (const LayoutPart part : layout.parts) {
        if (part == LayoutPart::Ct)
            break;
        // With saltedMark the salt goes out inside the "Salted__" header, otherwise as bare bytes.
        if ((part == LayoutPart::SaltPart && !layout.saltedMark && !writer.Write(salt, problem)) ||
            (part == LayoutPart::SaltPart && layout.saltedMark &&
             !writer.Write(SaltedHeader(salt), problem)) ||
            (part == LayoutPart::Iv && !writer.Write(iv, problem)))
            return false;
    }
    // Here the ciphertext streams straight to writer. The tag is filled in by RunCipher, so it is
    // written only after that has succeeded.
    if (!tagFirst)
        return RunCipher(ctx, job, reader, writer, tag, problem) &&
               (!layout.AfterCt(LayoutPart::Tag) || writer.Write(tag, problem));
    // A second writer with no path, raw form and Collect mode takes the ciphertext in memory;
    // writer has nothing but the parts before the tag until RunCipher ends.
    DataWriter held;
    if (!held.Open(context, nullptr, TextForm::Raw, 0, DataWriter::Mode::Collect,
                   "the ciphertext is longer than " + std::to_string(DataWriter::kMostHeld) +
                       " bytes, the most held in memory while --layout " + layout.Text() +
                       " waits for the tag that comes before it",
                   problem) ||
        !RunCipher(ctx, job, reader, held, tag, problem) || !held.Finish(problem))
        return false;
    const std::string ciphertext = held.Collected();
    return writer.Write(tag, problem) &&
           writer.Write({reinterpret_cast<const uint8_t*>(ciphertext.data()), ciphertext.size()}, problem);
}

int RunEncrypt(CommandContext& context)
{
    // Fernet fixes cipher and mode itself, so this comes before ChooseCell, which works from
    // --cipher and --mode.
    if (context.options.format)
        return RunFernetEncrypt(context);
    Problem problem;
    Veltra::Cell cell{};
    const Options& options = context.options;
    const bool salted = AsksForSalted(options);
    Layout layout;
    TextForm inForm = TextForm::Text;
    TextForm outForm = TextForm::Hex;
    // The chain stops at the first failure, which has filled problem. CheckCipherOptions and
    // ReadLayout come after ChooseCell because they judge the options by the cell.
    if (!ChooseCell(options, cell, problem) || !CheckCipherOptions(options, cell, problem) ||
        !ReadLayout(options, cell, false, layout, problem) ||
        !ReadFormOption(options.inForm, "in-form", TextForm::Text,
                        {TextForm::Text, TextForm::Hex, TextForm::Base64}, inForm, problem) ||
        !ReadFormOption(options.outForm, "out-form", salted ? TextForm::Base64 : TextForm::Hex,
                        {TextForm::Hex, TextForm::Base64, TextForm::Raw}, outForm, problem))
        return context.reporter.Fail(problem);
    const std::string* outPath = ValueOrNull(options.out);
    // --out - or --out /dev/stdout counts as a path, so raw output to a pipe passes this test.
    if (outForm == TextForm::Raw && outPath == nullptr)
        return context.reporter.Fail(
            {kExitUsage,
             "--out-form raw writes bytes to a file: give --out FILE (--out /dev/stdout for a pipe)"});
    const bool aead = Veltra::IsAeadCell(cell);
    if (options.tagOut && !aead)
        return context.reporter.Fail(
            {kExitUsage, "--tag-out: " + CellLabel(cell) + " is not an AEAD mode; it makes no tag"});

    Veltra::SymCryptoCtx ctx;
    CipherJob job;
    job.cell = cell;
    job.settings.padding = !options.noPad;
    // aad, nonce and layoutIv live in this function, so they last until the cipher has run with
    // the job filled from them.
    std::deque<AutoBuff> aad;
    std::vector<uint8_t> nonce;
    std::vector<uint8_t> layoutIv;
    Salt salt{};
    const bool ivInBlob = layout.Has(LayoutPart::Iv);
    // The IV of the blob is settled before the key, since LoadKeyAndIv below takes it from
    // layoutIv instead of --iv.
    if (!ReadTagLength(options, cell, job.settings.tagLength, problem) ||
        !ReadAad(context, cell, aad, problem) ||
        !ReadDrop(options, cell, job.settings.keystreamDrop, problem) ||
        (ivInBlob && !ChooseLayoutIv(context, layout, layoutIv, problem)))
        return context.reporter.Fail(problem);
    // With --salted, the salt is chosen first because the derivation takes it in; key and IV then
    // both come from the pass phrase. Otherwise they come from the options, and the layout's IV is
    // passed only if the blob holds one.
    if (salted ? !ChooseSalt(context, salt, problem) || !DeriveSaltedKey(context, cell, salt, ctx, problem)
               : !LoadKeyAndIv(context, cell, ctx, nonce, problem, ivInBlob ? &layoutIv : nullptr))
        return context.reporter.Fail(problem);
    for (const AutoBuff& part : aad)
        job.settings.aad.push_back(part.Bytes());
    // Empty unless the cell is AEAD: another mode's IV sits in the context already.
    job.settings.nonce = nonce;

    // With --json and no --out the ciphertext becomes a field of the object, so it has to be
    // collected instead of written.
    const bool inlineJson = context.reporter.Json() && outPath == nullptr;
    DataReader reader;
    DataWriter writer;
    OutputFile tagFile;
    std::vector<uint8_t> tag;
    // Only the Base64 of --salted is broken into lines; 0 asks for none.
    const size_t lines = salted && outForm == TextForm::Base64 ? kSaltedLineWidth : 0;
    // Without padding the input may turn out not to be whole blocks at its end: the ciphertext is
    // held back as a padded decryption's cleartext is.
    const DataWriter::Mode mode = inlineJson      ? DataWriter::Mode::Collect
                                  : options.noPad ? DataWriter::Mode::HoldWhileItFits
                                                  : DataWriter::Mode::Stream;
    // The tag file is opened last because OpenTagOut compares it with the writer's file. All
    // outputs are open before a byte is encrypted, so a path that cannot be opened ends the run
    // early.
    bool ok = reader.Open(context, inForm, problem) &&
              writer.Open(context, outPath, outForm, lines, mode, HeldTooLong("ciphertext"), problem) &&
              (!options.tagOut || OpenTagOut(context, writer, tagFile, problem));
    // Hex after raw bytes in one stream cannot be told apart from them: the file a user redirects
    // standard output into would not decrypt.
    if (ok && aead && outForm == TextForm::Raw && writer.ToStandardOutput() && !options.tagOut &&
        !layout.Has(LayoutPart::Tag))
        ok = problem.Set(kExitUsage,
                         "--out-form raw to standard output would put the tag's hex right after the raw "
                         "ciphertext: give --tag-out FILE for the tag (--tag-out /dev/stdout keeps it after "
                         "the ciphertext, as before)");
    // Without a layout, or with one that has no salt part, the header is written here; otherwise
    // RunCipherInLayout writes the salt, and doing both would put it in twice.
    if (ok && salted && !layout.Has(LayoutPart::SaltPart))
        ok = writer.Write(SaltedHeader(salt), problem);
    // Finish comes after the last write, tag included; if a step fails, the ones after it are not
    // run.
    ok = ok &&
         (layout.Given()
              ? RunCipherInLayout(context, ctx, job, layout, salt, layoutIv, reader, writer, tag, problem)
              : RunCipher(ctx, job, reader, writer, tag, problem)) &&
         writer.Finish(problem);
    // Abandon gives up the output that is not committed, so that no partial result takes the name
    // of --out.
    if (!ok) {
        writer.Abandon();
        return context.reporter.Fail(problem);
    }
    const std::string collected = inlineJson ? writer.Collected() : "";
    // A tag the blob holds is not printed again.
    if (layout.Has(LayoutPart::Tag))
        tag.clear();
    // The tag is given in hex whatever --out-form says. An empty tag gives an empty string, which
    // Report reads as no tag.
    const std::string tagHex = EncodeForm(tag.data(), static_cast<int32_t>(tag.size()), TextForm::Hex);
    return Report(context, writer, cell, "ciphertext", inlineJson ? &collected : nullptr, outForm, tagHex,
                  options.tagOut ? &tagFile : nullptr);
}

// The expected tag of an AEAD decryption: exactly --tag-len bytes (16 unless given), so that a
// truncated tag is never checked only as far as it goes.
bool ReadTag(CommandContext& context, Veltra::Cell cell, int tagLength, AutoBuff& tag, Problem& problem)
{
    const Options::Text& value = context.options.tag;
    if (!value)
        return problem.Set(kExitUsage, "--tag is missing: " + CellLabel(cell) +
                                           " decryption checks the tag encryption gave");
    // The tag is read as hex whatever --in-form says.
    if (!context.input.ReadOption("--tag", *value, tag, problem) || !DecodeHex(tag, "--tag", problem))
        return false;
    // A 12-byte tag given without --tag-len 12 is refused even if those 12 bytes are right, as 16
    // are expected.
    if (tag.Length() != tagLength)
        return problem.Set(kExitBadInput, "--tag has " + ByteCount(tag.Length()) + "; the tag is " +
                                              std::to_string(tagLength) + " bytes (" + Digits(tagLength) +
                                              "), or the length --tag-len gives");
    return true;
}

// How a cleartext goes out: an AEAD one only once its tag is checked; an ECB or CBC one, whose
// padding or whole blocks are checked at the end, held back as long as memory allows.
DataWriter::Mode DecryptionMode(Veltra::Cell cell, bool inlineJson)
{
    // JSON comes first: collected bytes are not let out before the run has ended, whatever the
    // mode.
    if (inlineJson)
        return DataWriter::Mode::Collect;
    if (Veltra::IsAeadCell(cell))
        return DataWriter::Mode::Hold;
    if (cell.mode == Veltra::ModeId::Ecb || cell.mode == Veltra::ModeId::Cbc)
        return DataWriter::Mode::HoldWhileItFits;
    return DataWriter::Mode::Stream;
}

int RunDecrypt(CommandContext& context)
{
    if (context.options.format)
        return RunFernetDecrypt(context);
    Problem problem;
    Veltra::Cell cell{};
    const Options& options = context.options;
    const bool salted = AsksForSalted(options);
    Layout layout;
    TextForm inForm = TextForm::Hex;
    TextForm outForm = TextForm::Text;
    // The default forms mirror encryption: hex in and text out, with Base64 in for --salted, so
    // the ciphertext encrypt prints can be fed back without naming a form.
    if (!ChooseCell(options, cell, problem) || !CheckCipherOptions(options, cell, problem) ||
        !ReadLayout(options, cell, true, layout, problem) ||
        !ReadFormOption(options.inForm, "in-form", salted ? TextForm::Base64 : TextForm::Hex,
                        {TextForm::Hex, TextForm::Base64, TextForm::Raw}, inForm, problem) ||
        !ReadFormOption(options.outForm, "out-form", TextForm::Text,
                        {TextForm::Text, TextForm::Raw, TextForm::Hex, TextForm::Base64}, outForm, problem))
        return context.reporter.Fail(problem);
    if (options.salt)
        return context.reporter.Fail({kExitUsage, "--salt: decryption reads the salt from the input"});

    const bool aead = Veltra::IsAeadCell(cell);
    Veltra::SymCryptoCtx ctx;
    CipherJob job;
    job.cell = cell;
    job.decrypting = true;
    job.settings.padding = !options.noPad;
    std::deque<AutoBuff> aad;
    AutoBuff tag;
    std::vector<uint8_t> nonce;
    const bool ivInBlob = layout.Has(LayoutPart::Iv);
    const bool tagInBlob = layout.Has(LayoutPart::Tag);
    // The key is loaded here only if nothing it needs lies in the input. With --salted, or an IV
    // in the blob, it has to wait until the leading parts are read below. --tag is asked for only
    // if the blob does not hold the tag.
    if (!ReadTagLength(options, cell, job.settings.tagLength, problem) ||
        !ReadAad(context, cell, aad, problem) ||
        !ReadDrop(options, cell, job.settings.keystreamDrop, problem) ||
        (aead && !tagInBlob && !ReadTag(context, cell, job.settings.tagLength, tag, problem)) ||
        (!salted && !ivInBlob && !LoadKeyAndIv(context, cell, ctx, nonce, problem)))
        return context.reporter.Fail(problem);
    for (const AutoBuff& part : aad)
        job.settings.aad.push_back(part.Bytes());

    const std::string* outPath = ValueOrNull(options.out);
    const bool inlineJson = context.reporter.Json() && outPath == nullptr;
    // JSON carries text only: the cleartext is collected as bytes and given in hex when it is not.
    const TextForm writeForm = inlineJson ? TextForm::Raw : outForm;
    DataReader reader;
    DataWriter writer;
    std::vector<uint8_t> noTag;
    Salt salt{};
    LeadingParts leading;
    bool ok = reader.Open(context, inForm, problem);
    // A layout with the "Salted__" mark is left to ReadSaltedHeader below, which reads the same
    // header as for --salted.
    if (ok && layout.Given() && !layout.saltedMark) {
        // The IV is known only once it is read from the blob, so the key is loaded after it, both
        // in one call.
        ok = ReadLeadingParts(reader, layout, job.settings.tagLength, leading, problem) &&
             (!ivInBlob || LoadKeyAndIv(context, cell, ctx, nonce, problem, &leading.iv));
        // min bounds the copy on both sides: if leading.salt is empty, nothing is copied.
        std::copy_n(leading.salt.begin(), std::min(leading.salt.size(), salt.size()), salt.begin());
    } else if (ok && salted) {
        // The flag is true when --in-form was not given; only then may the start of the input
        // decide between Base64 and raw.
        ok = ReadSaltedHeader(reader, !options.inForm, salt, problem);
    }
    // Derivation waits for the salt, which one of the branches above has read by now.
    ok = ok && (!salted || DeriveSaltedKey(context, cell, salt, ctx, problem));
    // A tag after the ciphertext is the end of the data, known only there (see CipherJob).
    if (layout.AfterCt(LayoutPart::Tag)) {
        // The buffer gets its full size before the next lines take it for both tagFromData and
        // expectedTag: the bytes cut from the end of the data land where the check looks for the
        // tag. Resizing it later would break that link.
        leading.tag.assign(static_cast<size_t>(job.settings.tagLength), 0);
        job.tagFromData = leading.tag;
    }
    // A tag in the blob comes from leading.tag, whether it stood before the ciphertext or is still
    // to arrive after it; otherwise it is the one ReadTag read from --tag.
    job.settings.expectedTag = tagInBlob ? std::span<const uint8_t>(leading.tag) : tag.Bytes();
    // Set this late because the nonce may have come out of the blob just now.
    job.settings.nonce = nonce;
    // The writer opens only after key, salt and options are settled, so a mistake in them leaves
    // no output started.
    ok = ok &&
         writer.Open(context, outPath, writeForm, 0, DecryptionMode(cell, inlineJson),
                     HeldTooLong(inlineJson ? "result" : "cleartext"), problem) &&
         RunCipher(ctx, job, reader, writer, noTag, problem) && writer.Finish(problem);
    if (!ok) {
        writer.Abandon();
        return context.reporter.Fail(problem);
    }
    // The cleartext has gone to the writer already; Report only commits it, and prints the JSON
    // object if that is asked for beside --out.
    if (!inlineJson)
        return Report(context, writer, cell, "cleartext", nullptr, outForm, "");
    std::string clear = writer.Collected();
    const auto* bytes = reinterpret_cast<const uint8_t*>(clear.data());
    TextForm shown = outForm;
    // JSON text has to be UTF-8, so other bytes are shown in hex: the single byte 0xFF gives "FF"
    // with form "hex". A hex or base64 --out-form is kept.
    if ((shown == TextForm::Text || shown == TextForm::Raw) && !IsUtf8(clear))
        shown = TextForm::Hex;
    std::string text = EncodeForm(bytes, static_cast<int32_t>(clear.size()), shown);
    const int code = Report(context, writer, cell, "cleartext", &text, shown, "");
    // clear and text are separate copies of the cleartext; both are overwritten, and only after
    // Report has printed from text.
    WipeBytes(clear.data(), clear.size());
    WipeBytes(text.data(), text.size());
    return code;
}

} // namespace

// A new option needs its name in kEncryptOptions as well as a line in this text; nothing ties the
// two together. The text is a raw string, so the backslash at the end of an example line is
// printed and does not join the lines. Limits and defaults quoted here repeat what the code sets,
// and have to follow when that changes.
const Command kEncryptCommand = {
    "encrypt",
    "encrypt data with a cipher and mode of the catalogue",
    kEncryptOptions,
    R"(Usage: varnel-cli encrypt --cipher NAME [--mode MODE] --key HEX [--iv HEX] [options]
       varnel-cli encrypt --cipher NAME [--mode MODE] --salted --pass SECRET [options]

Encrypts the input as the window's Encrypt does, of any size: it goes through the cipher in
pieces, so memory stays the same whatever the size (key wrap, XTS, CCM and the SIV modes take
their input whole, at most 16 MiB). An empty input is encrypted too (ECB and CBC give one
padding block). An AEAD mode refuses more than its standard allows under one nonce (GCM
2^36 - 32 bytes, ChaCha20-Poly1305 and XChaCha20-Poly1305 2^38 - 64, CCM by its nonce), a
file before anything is written.

  --cipher NAME     the cipher as the window names it (AES-256, "3 Keys Triple-DES"), with
                    --mode; or one library name of a catalogue cell (aes-256-gcm,
                    des-ede3-cbc, chacha20-poly1305, id-aes128-wrap-pad) without --mode;
                    beyond the window: aes-128-gcm-siv, aes-256-gcm-siv, aes-128-siv,
                    aes-192-siv, aes-256-siv (the key twice the AES key), xchacha20-poly1305,
                    xaes-256-gcm (a 24-byte nonce), rc4
  --mode MODE       the mode as the window names it (GCM, CBC, "Wrap Pad", - for none)
  --key HEX         the key in hex, exactly the cipher's key length; Blowfish takes 4 to 56
                    bytes, CAST5 5 to 16 and RC4 1 to 64, and runs with the length given
  --key-form FORM   hex (default), text (the key's bytes as given) or base64
  --iv HEX          the IV in hex, exactly the mode's IV length (not for ECB, key wrap and
                    AES-SIV); AEAD modes take a nonce of any length their standard allows:
                    GCM 1 to 32767 bytes, CCM 7 to 13, OCB 1 to 15, ChaCha20-Poly1305 and
                    AES-GCM-SIV 12, XChaCha20-Poly1305 and XAES-256-GCM 24
  --pad-key         pad short keys and IVs with zero bytes and cut long ones, as the window
                    does; a value the cell takes stays as it is
  --weak-key        take an all-zero key, which is refused otherwise
  --no-pad          ECB and CBC: no PKCS#7 padding; the input must be whole blocks (no output
                    otherwise)
  --aad TEXT        AEAD modes: additional authenticated data, the bytes as given ('' is an
                    empty AAD); AES-SIV takes --aad and --aad-hex again and again, each one
                    string of its list (an empty one too; none given is no string)
  --aad-hex HEX     AEAD modes: additional authenticated data in hex
  --tag-len N       AEAD modes: the tag's length in bytes (default 16): GCM 16, 15, 14, 13,
                    12, 8 or 4; CCM 4, 6, 8, 10, 12, 14 or 16; OCB 1 to 16
  --drop N          RC4: drop the first N bytes of the keystream (RC4-drop[N]; default 0)
  --format fernet   write a Fernet token (AES-128 CBC and HMAC-SHA-256, in URL-safe Base64)
                    instead: --key is the 32-byte Fernet key as Fernet prints it (44
                    characters) or in hex; --iv is optional (default: random); no --cipher
  --timestamp N     --format fernet: the token's creation time, in seconds since 1970
                    (default: now)
  --data TEXT       the input on the command line
  --in FILE         the input from a file (default: standard input; - too)
  --in-form FORM    text (default: the bytes as they are), hex or base64
  --out FILE        write the ciphertext to FILE, readable by its owner only (an older file
                    keeps its owner, group and mode); it appears only when all went well and
                    all else was printed (a failed or killed run leaves no partial file). - or
                    /dev/stdout: standard output itself; a device or /dev/fd/N is written as
                    it comes. A file the command reads is refused, except the input itself,
                    which is replaced whole; so are a file this user may not write and another
                    user's link or file in a shared folder such as /tmp (see varnel-cli(1))
  --out-form FORM   hex (default, upper case), base64, or raw (bytes; needs --out, which may
                    be /dev/stdout for a pipe)
  --tag-out FILE    AEAD modes: write the tag's hex line to FILE (written as --out writes)
                    instead of standard output; needed for --out-form raw to standard output,
                    where the tag would run into the ciphertext (--tag-out /dev/stdout puts
                    it there all the same)
  --layout LIST     one blob of the parts in this order, from salt, iv, ct and tag (iv,ct,tag;
                    ct,tag; iv,ct), or a preset below: the IV (random unless --iv gives it)
                    and the tag go into the output with the ciphertext, in its form
  --iv-len N        with --layout: the IV's length in the blob (default: the preset's, else
                    the cell's IV length; AEAD modes take any nonce length they allow)
  --salted          the openssl enc format: "Salted__", the salt, then the ciphertext; the
                    key and IV come from --pass (no --key, --iv); --out-form base64 (the
                    default here) writes lines of 64 characters as openssl enc -a does
  --pass SECRET     --salted: the pass phrase
  --pass-form FORM  text (default), hex or base64
  --empty-pass      take an empty pass phrase, which is refused otherwise
  --salt HEX        --salted: the 8-byte salt (default: random)
  --md NAME         --salted: the digest of the derivation (default SHA-256)
  --pbkdf2          --salted: derive with PBKDF2 instead of BytesToKey
  --iter N          --pbkdf2: iterations (default 10000)
  --json            print one JSON object: cipher, mode, form, ciphertext (or out), tag
                    (and tag_out); with --out, not to standard output
  --help            show this text

--key, --iv and --pass also take file:PATH, env:NAME or - (standard input) instead of the
value, which keeps secrets off the command line where other users can read them.
An AEAD mode prints the tag in hex on the line after the ciphertext, or into --tag-out's file.
Layout presets, the layouts of the libraries that write them (the nonce is the IV):
  go            iv,ct,tag  nonce 12 bytes (XChaCha20 24), tag 16: Go's Seal(nonce, nonce, ...)
  java          ct,tag     tag 16 (GCMParameterSpec(128, iv)), nonce apart (--iv)
  webcrypto     ct,tag     tag 16 (AES-GCM's default tagLength), nonce apart
  python        ct,tag     tag 16, nonce apart: cryptography's AESGCM, ChaCha20Poly1305
  sodium        ct,tag     tag 16, nonce apart: libsodium's combined AEAD form
  pycryptodome  iv,tag,ct  nonce GCM 16, CCM 11, OCB 15, ChaCha20 12, XChaCha20 24; tag 16:
                           the nonce, then encrypt_and_digest's tag and ciphertext
  openssl       salt,ct    "Salted__", the 8-byte salt, the ciphertext: --salted as a layout
--tag-len changes a preset's tag. A tag after the ciphertext streams; a tag before it is known
only at the end, so the ciphertext is held in memory until then, at most 16 MiB.
Examples:
  varnel-cli encrypt --cipher aes-128-ccm --key file:k.hex --iv 10111213141516 --tag-len 8
  varnel-cli encrypt --cipher aes-128-ecb --key file:k.hex --no-pad --in-form hex --data 6BC1BEE22E409F96E93D7E117393172A
  varnel-cli encrypt --cipher aes-256-cbc --salted --pass env:PASS --pbkdf2 --in f --out f.enc
  varnel-cli encrypt --cipher aes-256-gcm --key file:k.hex --layout go --in f --out-form base64
  varnel-cli encrypt --cipher aes-256-gcm --key file:k.hex --iv file:n.hex --in f \
      --out-form raw --out - --tag-out f.tag > f.sealed
Exit codes: 0 ok, 2 usage error, 3 bad input, 4 operation failed (or the output could not be
written).
)",
    RunEncrypt,
};

// The text points to encrypt's help for the options both share, so a change there speaks for
// decrypt as well. Exit code 1 stands for a failed authentication check and 4 for a wrong padding,
// so scripts can tell the two apart.
const Command kDecryptCommand = {
    "decrypt",
    "decrypt data with a cipher and mode of the catalogue",
    kDecryptOptions,
    R"(Usage: varnel-cli decrypt --cipher NAME [--mode MODE] --key HEX [--iv HEX] [--tag HEX] [options]
       varnel-cli decrypt --cipher NAME [--mode MODE] --salted --pass SECRET [options]

Decrypts the input as the window's Decrypt does, of any size, in pieces. An AEAD cleartext is
never given out before its tag is checked: with --out it is written to an unnamed file that
takes the name only then; to standard output at most 16 MiB is held back (more needs --out).
An ECB or CBC cleartext is held back as far as 16 MiB too, until its padding (or, with --no-pad,
its whole blocks) is checked; beyond that it goes out as it comes, and a bad padding says how
much went out.

  --cipher, --mode, --key, --key-form, --iv, --pad-key, --weak-key, --no-pad, --aad, --aad-hex,
  --drop
                    as for encrypt
  --format fernet   read a Fernet token (its text, from --data or the input) with --key, the
                    Fernet key; the token's creation time goes to standard error (with
                    --json, "timestamp" and "created"); a changed token or another key exits 1
  --max-age N       --format fernet: refuse a token made more than N seconds ago, or more
                    than 60 seconds ahead of this clock (exit 1)
  --tag HEX         AEAD modes: the tag encryption gave, in hex, exactly --tag-len bytes
  --tag-len N       AEAD modes: the tag's length (default 16); a tag of another length is
                    refused, so a cut tag is never checked only as far as it goes
  --layout LIST     the input is one blob of these parts, as for encrypt (a list or a preset),
                    split by the cell's lengths: the IV by --iv-len (the preset's, else the
                    cell's), the tag by --tag-len; --iv and --tag are then left out. A tag at
                    the end is held back from the stream until it ends
  --iv-len N        with --layout: the IV's length in the blob, as for encrypt
  --data TEXT       the input on the command line
  --in FILE         the input from a file (default: standard input; - too)
  --in-form FORM    hex (default), base64, or raw (the bytes as they are)
  --out FILE        write the cleartext to FILE, as for encrypt: it appears only when all
                    went well (a failed or killed run leaves no partial file)
  --out-form FORM   text (default: the bytes as they are), hex or base64
  --salted          the openssl enc format, read as encrypt writes it, Base64 or raw (told
                    apart by the start, unless --in-form names the form); the salt comes from
                    the input
  --pass, --pass-form, --empty-pass, --md, --pbkdf2, --iter   as for encrypt
  --json            print one JSON object: cipher, mode, form, cleartext (or out); a
                    cleartext that is not UTF-8 text is given in hex, with form "hex"; with
                    --out, not to standard output
  --help            show this text

--key, --iv, --tag and --pass also take file:PATH, env:NAME or - (standard input).
With a 7-byte --iv, CCM decrypts what the CCM cells made before they took their whole
12-byte IV (they used its first 7 bytes).
Examples:
  varnel-cli decrypt --cipher aes-128-gcm --key file:k.hex --iv file:n.hex --tag-len 12 --tag 9F...
  varnel-cli decrypt --cipher aes-256-cbc --salted --pass env:PASS --pbkdf2 --in f.enc
  varnel-cli decrypt --cipher aes-256-gcm --key env:KEY --layout go --in-form base64 --data ...
Exit codes: 0 ok, 1 authentication failed (AEAD tag or key-unwrap check), 2 usage error,
3 bad input, 4 operation failed (for example a wrong final padding).
)",
    RunDecrypt,
};
