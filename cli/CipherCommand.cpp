/*
 * Runs the encrypt and decrypt commands: it picks a cell of the catalogue, loads AAD, key, IV and
 * data, calls the buffer cipher and writes the result. RunEncrypt and RunDecrypt take the same
 * path, and each step fills one Problem that the reporter turns into the exit code. The choice of
 * cell comes first, because the key and IV lengths and the need for a tag depend on it. Options
 * are checked before the data is read, so a usage error does not wait for input. Emit then writes
 * the result in the form asked for, to a file, as plain lines or as a JSON object.
 */
#include "CipherCommand.h"

#include "CipherFailure.h"
#include "Choices.h"
#include "DataInput.h"
#include "JsonObject.h"
#include "OutputFile.h"
#include "buffer/AutoBuff.h"
#include "buffer/HexCodec.h"
#include "crypto/BufferCipher.h"
#include "crypto/CatalogueInfo.h"
#include "crypto/CipherTable.h"
#include "crypto/WipeBytes.h"

namespace {

// The flag says whether the option takes a value; --pad-key is a bare switch. The options --json
// and --help are not listed, as they arrive as fields of Options.
const OptionSpec kEncryptOptions[] = {
    {"cipher", true},  {"mode", true},    {"key", true},      {"iv", true},
    {"aad", true},     {"aad-hex", true}, {"in", true},       {"data", true},
    {"in-form", true}, {"out", true},     {"out-form", true}, {"pad-key", false},
};

// Differs from the encrypt table by --tag, which encryption produces and decryption needs.
const OptionSpec kDecryptOptions[] = {
    {"cipher", true},  {"mode", true},     {"key", true},      {"iv", true},   {"aad", true},
    {"aad-hex", true}, {"tag", true},      {"in", true},       {"data", true}, {"in-form", true},
    {"out", true},     {"out-form", true}, {"pad-key", false},
};

// Gives the length as an adjective for messages: 16 becomes "16-byte".
std::string HexLength(int bytes)
{
    return std::to_string(bytes) + "-byte";
}

// Two hex digits stand for one byte, so 16 becomes "32 hex digits".
std::string Digits(int bytes)
{
    return std::to_string(2 * bytes) + " hex digits";
}

// Reads a hex option for the cell: checked for the exact length unless --pad-key asks for the
// window's zero-padding and cutting. Leaves the cleaned hex text in hex.
bool ReadSizedHex(CommandContext& context, const std::string& name, Veltra::Cell cell, int wanted,
                  const char* noun, AutoBuff& hex, Problem& problem)
{
    const std::string what = "--" + name;
    const std::string* value = context.options.Value(name);
    // A missing option is a usage error, while a value of the wrong length is bad input, so the
    // two end in different exit codes.
    if (value == nullptr)
        return problem.Set(kExitUsage, what + " is missing: " + CellLabel(cell) + " takes a " +
                                           HexLength(wanted) + " " + noun + " (" + Digits(wanted) + ")");
    if (!context.input.ReadOption(what, *value, hex, problem) || !CleanHex(hex, what, false, problem))
        return false;
    // The text is still hex here, two digits to a byte: 64 digits are 32 bytes.
    const int given = hex.Length() / 2;
    // Without --pad-key, a 31-byte key for a cipher that takes 32 bytes is refused instead of
    // being altered silently. With it, a value of a different length passes and keeps that length
    // in hex.
    if (given != wanted && !context.options.Has("pad-key"))
        return problem.Set(kExitBadInput,
                           what + " has " + std::to_string(given) + (given == 1 ? " byte; " : " bytes; ") +
                               CellLabel(cell) + " takes a " + HexLength(wanted) + " " + noun + " (" +
                               Digits(wanted) +
                               "). --pad-key pads or cuts it with zero bytes as the window does");
    return true;
}

// Binds the cell and loads the IV (when the mode takes one) and the key, as the window's Key
// and IV boxes load them.
bool LoadKeyAndIv(CommandContext& context, Veltra::Cell cell, Veltra::SymCryptoCtx& ctx, Problem& problem)
{
    // The cell has to be bound first, because IvLength and KeyLength below are asked of the
    // context.
    if (!ctx.SelectCipher(cell))
        return problem.Set(kExitFailed, "the crypto library could not set up " + CellLabel(cell));
    AutoBuff hex;
    if (Veltra::CellTakesIv(cell)) {
        if (!ReadSizedHex(context, "iv", cell, ctx.IvLength(), "IV", hex, problem))
            return false;
        // ReadSizedHex has already passed the text through CleanHex, so the digits are turned into
        // bytes in place without a further check.
        HexDecode(hex);
        ctx.SetIv(hex.Bytes());
    } else if (context.options.Has("iv") && !context.options.Has("pad-key")) {
        // An IV for a mode that takes none is most likely a mistake, so it is refused. With
        // --pad-key this branch is skipped and the IV is left unread.
        return problem.Set(kExitUsage, CellLabel(cell) + " takes no IV; leave out --iv");
    }
    if (!ReadSizedHex(context, "key", cell, ctx.KeyLength(), "key", hex, problem))
        return false;
    // The same buffer served for the IV; by now it holds the key's hex text.
    HexDecode(hex);
    ctx.SetKey(hex.Bytes());
    return true;
}

// Leaves aad untouched when no AAD is given, which is valid for an AEAD mode too: the caller's
// empty buffer is then used.
bool ReadAad(CommandContext& context, Veltra::Cell cell, AutoBuff& aad, Problem& problem)
{
    const std::string* text = context.options.Value("aad");
    const std::string* hex = context.options.Value("aad-hex");
    if (!Veltra::IsAeadCell(cell)) {
        // The tag is checked here as well, so a --tag given to decrypt for a mode without
        // authentication is refused and the user is not led to believe it was verified.
        if (text != nullptr || hex != nullptr || context.options.Has("tag"))
            return problem.Set(kExitUsage,
                               CellLabel(cell) +
                                   " is not an AEAD mode: --aad, --aad-hex and --tag do not apply");
        return true;
    }
    if (text != nullptr && hex != nullptr)
        return problem.Set(kExitUsage, "--aad and --aad-hex both give the AAD; give one");
    // AAD goes through ReadText, not through ReadOption as the key, IV and tag do.
    if (text != nullptr)
        return context.input.ReadText("--aad", text->data(), text->size(), aad, problem);
    // The hex digits are read as text first and then decoded in the same buffer; a failed read
    // skips the decoding.
    if (hex != nullptr)
        return context.input.ReadText("--aad-hex", hex->data(), hex->size(), aad, problem) &&
               DecodeHex(aad, "--aad-hex", problem);
    return true;
}

// Writes the result to --out or standard output; the tag, when there is one, goes to standard
// output beside it.
int Emit(CommandContext& context, Veltra::Cell cell, const char* field, const std::string& text,
         TextForm form, const std::string& tagHex)
{
    Problem problem;
    const std::string* path = context.options.Value("out");
    // Hex and Base64 results end with a newline. Text and raw results are written exactly as they
    // are, since an added byte would change the data.
    const bool textual = form == TextForm::Hex || form == TextForm::Base64;
    // The file is written before anything goes to standard output, so a failed write does not
    // leave a tag or JSON object that suggests success.
    if (path != nullptr && !WriteOutputFile(*path, textual ? text + "\n" : text, problem))
        return context.reporter.Fail(problem);

    std::ostream& out = context.reporter.Out();
    if (context.reporter.Json()) {
        JsonObject json;
        json.Add("cipher", Veltra::DisplayName(cell.cipher)).Add("mode", Veltra::DisplayName(cell.mode));
        json.Add("form", TextFormName(form));
        // With --out the JSON object names the file instead of repeating its contents.
        if (path != nullptr)
            json.Add("out", *path);
        else
            json.Add(field, text);
        // An empty tagHex means there is no tag: decryption passes "" and so does encryption in a
        // mode that is not AEAD.
        if (!tagHex.empty())
            json.Add("tag", tagHex);
        out << json.Text() << '\n';
    } else {
        if (path == nullptr)
            out << text << (textual ? "\n" : "");
        // The tag is printed even when the ciphertext went to a file, because decryption cannot do
        // without it.
        if (!tagHex.empty())
            out << tagHex << '\n';
    }
    return kExitOk;
}

// The size named in the message is one more than the bound: a bound of 65535 is reported as 65536
// bytes.
std::string TooLong(Veltra::Cell cell, int32_t n, int32_t bound)
{
    return "the input of " + std::to_string(n) + " bytes is too long for " + CellLabel(cell) +
           ": its output needs up to " + std::to_string(bound + 1) +
           " bytes, more than the 65535-byte buffer holds; nothing was done";
}

int RunEncrypt(CommandContext& context)
{
    Problem problem;
    Veltra::Cell cell{};
    TextForm inForm = TextForm::Text;
    TextForm outForm = TextForm::Hex;
    // The || chain stops at the first failure, so problem describes the earliest one.
    if (!ChooseCell(context.options, cell, problem) ||
        !ReadFormOption(context.options, "in-form", TextForm::Text,
                        {TextForm::Text, TextForm::Hex, TextForm::Base64}, inForm, problem) ||
        !ReadFormOption(context.options, "out-form", TextForm::Hex,
                        {TextForm::Hex, TextForm::Base64, TextForm::Raw}, outForm, problem))
        return context.reporter.Fail(problem);
    // Raw bytes are not sent to standard output, and this also keeps them out of the JSON object,
    // which with --out carries the path.
    if (outForm == TextForm::Raw && !context.options.Has("out"))
        return context.reporter.Fail({kExitUsage, "--out-form raw writes bytes to a file: give --out FILE"});

    Veltra::SymCryptoCtx ctx;
    AutoBuff aad;
    AutoBuff cleartext;
    // The order matters for the user: AAD options that do not fit the mode are refused before the
    // key is read, and a bad key before the data is read.
    if (!ReadAad(context, cell, aad, problem) || !LoadKeyAndIv(context, cell, ctx, problem) ||
        !ReadData(context, inForm, cleartext, problem))
        return context.reporter.Fail(problem);

    AutoBuff ciphertext;
    AutoBuff tag;
    const bool aead = Veltra::IsAeadCell(cell);
    // Both calls leave plain bytes in ciphertext; --out-form is applied later by EncodeForm. Only
    // the AEAD call fills tag.
    const Veltra::CipherResult result =
        aead ? Veltra::AeadEncryptBuffer(ctx, cleartext, ciphertext, tag, aad, 0)
             : Veltra::EncryptBuffer(ctx, cleartext, ciphertext, Veltra::TextForm::Raw);
    // NoRoom is handled apart from other failures because the cause is the size of the input, so
    // it counts as bad input and the message can give the numbers.
    if (result == Veltra::CipherResult::NoRoom)
        return context.reporter.Fail(
            {kExitBadInput, TooLong(cell, cleartext.Length(), ctx.OutputBound(cleartext.Length()))});
    if (result != Veltra::CipherResult::Ok) {
        // The second argument is false for encryption and true for decryption. The key bytes and
        // lengths go along so that the cause can be worked out.
        ExplainCipherFailure(cell, false, cleartext.Length(), ctx.KeyBytes(), ctx.KeyLength(), problem);
        return context.reporter.Fail(problem);
    }
    // The tag is given in hex whatever --out-form says, which is the form --tag reads back.
    const std::string tagHex = aead ? EncodeForm(tag.Data(), tag.Length(), TextForm::Hex) : "";
    return Emit(context, cell, "ciphertext", EncodeForm(ciphertext.Data(), ciphertext.Length(), outForm),
                outForm, tagHex);
}

int RunDecrypt(CommandContext& context)
{
    Problem problem;
    Veltra::Cell cell{};
    // The default forms mirror those of RunEncrypt, hex in and text out, so ciphertext printed by
    // default can be fed back without form options.
    TextForm inForm = TextForm::Hex;
    TextForm outForm = TextForm::Text;
    if (!ChooseCell(context.options, cell, problem) ||
        !ReadFormOption(context.options, "in-form", TextForm::Hex,
                        {TextForm::Hex, TextForm::Base64, TextForm::Raw}, inForm, problem) ||
        !ReadFormOption(context.options, "out-form", TextForm::Text,
                        {TextForm::Text, TextForm::Raw, TextForm::Hex, TextForm::Base64}, outForm, problem))
        return context.reporter.Fail(problem);

    const bool aead = Veltra::IsAeadCell(cell);
    Veltra::SymCryptoCtx ctx;
    AutoBuff aad;
    AutoBuff tag;
    AutoBuff ciphertext;
    // Comes before the tag is looked at, so a --tag for a mode that is not AEAD ends here with a
    // usage error.
    if (!ReadAad(context, cell, aad, problem))
        return context.reporter.Fail(problem);
    if (aead) {
        const std::string* value = context.options.Value("tag");
        // Decryption in an AEAD mode does not go ahead without a tag, as there would be nothing to
        // check the data against.
        if (value == nullptr)
            return context.reporter.Fail(
                {kExitUsage, "--tag is missing: " + CellLabel(cell) +
                                 " decryption checks the 16-byte tag encryption gave"});
        // ReadOption gives --tag the same sources as --key and --iv, so it can come from a file or
        // the environment.
        if (!context.input.ReadOption("--tag", *value, tag, problem) || !DecodeHex(tag, "--tag", problem))
            return context.reporter.Fail(problem);
        // A shorter tag would be easier to forge; encryption always gives the full one.
        if (tag.Length() != Veltra::kAeadTagLength)
            return context.reporter.Fail({kExitBadInput, "--tag has " + std::to_string(tag.Length()) +
                                                             " bytes; the tag is 16 bytes (32 hex digits)"});
    }
    // The ciphertext is read last, once the tag and key are known to have the right lengths.
    if (!LoadKeyAndIv(context, cell, ctx, problem) || !ReadData(context, inForm, ciphertext, problem))
        return context.reporter.Fail(problem);

    AutoBuff cleartext;
    const Veltra::CipherResult result =
        aead ? Veltra::AeadDecryptBuffer(ctx, ciphertext, cleartext, tag, aad)
             : Veltra::DecryptBuffer(ctx, ciphertext, cleartext, Veltra::TextForm::Raw);
    // As in RunEncrypt, input that is too long is told apart from a cipher failure such as a tag
    // that does not match.
    if (result == Veltra::CipherResult::NoRoom)
        return context.reporter.Fail(
            {kExitBadInput, TooLong(cell, ciphertext.Length(), ctx.OutputBound(ciphertext.Length()))});
    if (result != Veltra::CipherResult::Ok) {
        ExplainCipherFailure(cell, true, ciphertext.Length(), ctx.KeyBytes(), ctx.KeyLength(), problem);
        return context.reporter.Fail(problem);
    }

    std::string text = EncodeForm(cleartext.Data(), cleartext.Length(), outForm);
    // JSON strings carry text only; a cleartext that is not UTF-8 goes as hex, and says so.
    if (context.reporter.Json() && (outForm == TextForm::Text || outForm == TextForm::Raw) && !IsUtf8(text)) {
        // The first copy of the cleartext is wiped before the assignment below, which may release
        // its storage without clearing it.
        Veltra::WipeBytes(text.data(), text.size());
        // Emit takes its "form" field and the trailing newline from outForm, so it has to follow
        // the change to hex.
        outForm = TextForm::Hex;
        text = EncodeForm(cleartext.Data(), cleartext.Length(), outForm);
    }
    // The exit code is held back so that the wipe below runs after the output is written, whether
    // or not that succeeded.
    const int exitCode = Emit(context, cell, "cleartext", text, outForm, "");
    Veltra::WipeBytes(text.data(), text.size());
    return exitCode;
}

} // namespace

// The help text states defaults and limits that RunEncrypt, its helpers and kEncryptOptions put
// into effect, so a change there has to be made here too.
const Command kEncryptCommand = {
    "encrypt",
    "encrypt data with a cipher and mode of the catalogue",
    kEncryptOptions,
    R"(Usage: varnel-cli encrypt --cipher NAME [--mode MODE] --key HEX [--iv HEX] [options]

Encrypts the input as the window's Encrypt does.

  --cipher NAME     the cipher as the window names it (AES-256, "3 Keys Triple-DES"), with
                    --mode; or one library name of a catalogue cell (aes-256-gcm,
                    des-ede3-cbc, chacha20-poly1305, id-aes128-wrap-pad) without --mode
  --mode MODE       the mode as the window names it (GCM, CBC, "Wrap Pad", - for none)
  --key HEX         the key in hex, exactly the cipher's key length
  --iv HEX          the IV in hex, exactly the mode's IV length (not for ECB and key wrap)
  --pad-key         pad short keys and IVs with zero bytes and cut long ones, as the window does
  --aad TEXT        AEAD modes: additional authenticated data, the bytes as given
  --aad-hex HEX     AEAD modes: additional authenticated data in hex
  --data TEXT       the input on the command line
  --in FILE         the input from a file (default: standard input; - too)
  --in-form FORM    text (default: the bytes as they are), hex or base64
  --out FILE        write the ciphertext to FILE (created readable by its owner only)
  --out-form FORM   hex (default, upper case), base64, or raw (bytes; needs --out)
  --json            print one JSON object: cipher, mode, form, ciphertext (or out), tag
  --help            show this text

--key and --iv also take file:PATH, env:NAME or - (standard input) instead of the value,
which keeps secrets off the command line where other users can read them.
An AEAD mode prints the 16-byte tag in hex on the line after the ciphertext.
Exit codes: 0 ok, 2 usage error, 3 bad input, 4 operation failed.
)",
    RunEncrypt,
};

// Unlike encrypt, this command can end with exit code 1, for data that fails its authentication.
const Command kDecryptCommand = {
    "decrypt",
    "decrypt data with a cipher and mode of the catalogue",
    kDecryptOptions,
    R"(Usage: varnel-cli decrypt --cipher NAME [--mode MODE] --key HEX [--iv HEX] [--tag HEX] [options]

Decrypts the input as the window's Decrypt does.

  --cipher, --mode, --key, --iv, --pad-key, --aad, --aad-hex   as for encrypt
  --tag HEX         AEAD modes: the 16-byte tag encryption gave, in hex
  --data TEXT       the input on the command line
  --in FILE         the input from a file (default: standard input; - too)
  --in-form FORM    hex (default), base64, or raw (the bytes as they are)
  --out FILE        write the cleartext to FILE (created readable by its owner only)
  --out-form FORM   text (default: the bytes as they are), hex or base64
  --json            print one JSON object: cipher, mode, form, cleartext (or out); a
                    cleartext that is not UTF-8 text is given in hex, with form "hex"
  --help            show this text

--key, --iv and --tag also take file:PATH, env:NAME or - (standard input).
Exit codes: 0 ok, 1 authentication failed (AEAD tag or key-unwrap check), 2 usage error,
3 bad input, 4 operation failed (for example a wrong final padding).
)",
    RunDecrypt,
};
