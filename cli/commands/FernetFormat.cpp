/*
 * Turns input into a Fernet token and opens tokens again, one entry point for each direction. Both
 * follow the same course: refuse options that do not fit, read the form, key and number options,
 * read the whole input into memory, hand it to the Veltra token functions, then write through a
 * DataWriter. Order matters: cleartext reaches the writer only once OpenFernet has returned Ok,
 * and the output is committed last, after the JSON line or note. A failing step ends in
 * reporter.Fail, whose result is the exit code, while keys and messages sit in Secret holders that
 * are wiped on each return path.
 */
#include "cli/commands/FernetFormat.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options/Choices.h"
#include "cli/io/DataInput.h"
#include "cli/io/DataReader.h"
#include "cli/io/DataWriter.h"
#include "cli/report/JsonObject.h"
#include "cli/io/PieceBuffer.h"
#include "cli/io/TextForms.h"
#include "buffer/AutoBuff.h"
#include "buffer/HexCodec.h"
#include "buffer/WipeBytes.h"
#include "crypto/ciphers/FernetToken.h"
#include "crypto/catalogue/WeakKeys.h"

namespace {

// The most a token or message is read whole, as the AEAD cleartexts are held.
constexpr size_t kMostWhole = DataWriter::kMostHeld;

// Wipes a vector of secret bytes when it goes.
struct Secret {
    std::vector<uint8_t> bytes;
    Secret() = default;
    // A copy would leave a second buffer of secret bytes. Deleting it also rules out moves, so
    // helpers fill a Secret& that the caller owns instead of returning one.
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    ~Secret() { WipeBytes(bytes.data(), bytes.size()); }
};

// Runs first in both commands and needs options.format to be set, since it is dereferenced
// unchecked. The direction decides three options: --in-form and --iv are refused when decrypting,
// --out-form when encrypting.
bool CheckFormat(const Options& options, bool encrypting, Problem& problem)
{
    if (*options.format != "fernet")
        return problem.Set(kExitUsage, "unknown --format '" + Excerpt(*options.format) + "'; known: fernet");
    // Fernet fixes the cipher, its padding, the MAC and the token's form.
    const GivenOption fixed[] = {
        {"cipher", options.cipher.has_value()},
        {"mode", options.mode.has_value()},
        {"pad-key", options.padKey},
        {"no-pad", options.noPad},
        {"aad", !options.aad.empty()},
        {"tag", options.tag.has_value()},
        {"tag-len", options.tagLen.has_value()},
        {"tag-out", options.tagOut.has_value()},
        {"salted", options.salted},
        {"pass", options.pass.has_value()},
        {"pass-form", options.passForm.has_value()},
        {"empty-pass", options.emptyPass},
        {"salt", options.salt.has_value()},
        {"md", options.md.has_value()},
        {"pbkdf2", options.pbkdf2},
        {"iter", options.iter.has_value()},
        {"drop", options.drop.has_value()},
        {"in-form", !encrypting && options.inForm.has_value()},
        {"out-form", encrypting && options.outForm.has_value()},
    };
    // Stops at the first given option in table order: with both --tag and --mode on the command
    // line, the message names --mode.
    for (const GivenOption& option : fixed)
        if (option.given)
            return problem.Set(kExitUsage, std::string("--") + option.name +
                                               " does not apply to --format fernet (AES-128 CBC with "
                                               "HMAC-SHA-256, the token in URL-safe Base64)");
    if (!encrypting && options.iv)
        return problem.Set(kExitUsage, "--iv: decrypt reads the IV from the token");
    return true;
}

// --key: the Fernet key as Fernet prints it (URL-safe Base64 of 32 bytes), or 64 hex digits.
bool ReadFernetKey(CommandContext& context, Secret& key, Problem& problem)
{
    if (!context.options.key)
        return problem.Set(kExitUsage,
                           "--key is missing: --format fernet takes a 32-byte Fernet key (URL-safe "
                           "Base64, as Fernet prints it, or 64 hex digits)");
    AutoBuff text;
    if (!context.input.ReadOption("--key", *context.options.key, text, problem))
        return false;
    // The view borrows text's memory, and DecodeHex below decodes text in place, so given must not
    // be read after that call.
    const std::string_view given(reinterpret_cast<const char*>(text.Data()),
                                 text.IsEmpty() ? 0 : static_cast<size_t>(text.Length()));
    bool ok = false;
    // Length alone picks the form. 32 bytes are 64 characters in hex but 44 in padded Base64, so
    // no valid key fits both; 64 characters of Base64 would hold 48 bytes or close to it.
    if (given.size() == 2 * Veltra::kFernetKeyLength) {
        ok = DecodeHex(text, "--key", problem);
        // DecodeHex has already filled in the problem, so its message is kept. FernetBytes takes
        // no problem, and its failure is reported by the check below.
        if (!ok)
            return false;
        key.bytes.assign(text.Bytes().begin(), text.Bytes().end());
    } else {
        ok = Veltra::FernetBytes(given, key.bytes);
    }
    // Text can be sound Base64 and still hold the wrong number of bytes, so the decoded size is
    // checked as well as ok.
    if (!ok || key.bytes.size() != Veltra::kFernetKeyLength)
        return problem.Set(kExitBadInput,
                           "--key is not a Fernet key: 32 bytes in URL-safe Base64 (44 characters) "
                           "or in hex (64 digits)");
    // Judged on the decoded bytes, so a key gets the same answer whether it came as hex or as
    // Base64.
    return CheckWeakKey(Veltra::CipherKeyWeakness(key.bytes), "--key", context.options.weakKey, problem);
}

// The value must be present, as it is dereferenced. It is parsed into 32 bits, so nothing above
// 4294967295 comes through (as a timestamp, early 2106). On failure number keeps what the caller
// put there.
bool ReadNumber(const Options::Text& value, const char* name, uint64_t& number, Problem& problem)
{
    uint32_t parsed = 0;
    if (!ParseCount(name, *value, parsed, problem))
        return false;
    number = parsed;
    return true;
}

// UTC time in ISO 8601 form: 1700000000 gives 2023-11-14T22:13:20Z. A token can carry any 64-bit
// time, so one that gmtime_r cannot break down, or whose text does not fit the buffer, is given as
// the plain number of seconds.
std::string TimeText(uint64_t seconds)
{
    const auto time = static_cast<std::time_t>(seconds);
    std::tm broken{};
    char text[32] = "";
    if (gmtime_r(&time, &broken) == nullptr ||
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &broken) == 0)
        return std::to_string(seconds);
    return text;
}

// Reads the input in one go, because the token functions take a whole message and a token's HMAC
// covers all of it. Only the first length bytes of the buffer are input. On failure data is left
// as it was.
bool ReadWhole(CommandContext& context, TextForm form, const std::string& why, Secret& data, Problem& problem)
{
    DataReader reader;
    PieceBuffer all(0);
    size_t length = 0;
    if (!reader.Open(context, form, problem) || !reader.ReadAll(all, kMostWhole, length, why, problem))
        return false;
    data.bytes.assign(all.Data(), all.Data() + length);
    return true;
}

int64_t Now()
{
    return static_cast<int64_t>(std::time(nullptr));
}

} // namespace

int RunFernetEncrypt(CommandContext& context)
{
    Problem problem;
    const Options& options = context.options;
    TextForm inForm = TextForm::Text;
    Secret key;
    uint64_t created = static_cast<uint64_t>(Now());
    uint8_t iv[Veltra::kFernetIvLength] = {};
    // The checks stop at the first that fails, so problem holds that one's message. created starts
    // as the current time, and --timestamp replaces it.
    if (!CheckFormat(options, true, problem) ||
        !ReadFormOption(options.inForm, "in-form", TextForm::Text,
                        {TextForm::Text, TextForm::Hex, TextForm::Base64}, inForm, problem) ||
        !ReadFernetKey(context, key, problem) ||
        (options.timestamp && !ReadNumber(options.timestamp, "timestamp", created, problem)))
        return context.reporter.Fail(problem);
    // With --iv and --timestamp both given, the token depends on nothing but its inputs, so the
    // same key and message give the same token. Under one key an IV should not be used twice,
    // since CBC then shows which messages begin alike.
    if (options.iv) {
        AutoBuff hex;
        if (!context.input.ReadOption("--iv", *options.iv, hex, problem) || !DecodeHex(hex, "--iv", problem))
            return context.reporter.Fail(problem);
        if (hex.Length() != static_cast<int>(Veltra::kFernetIvLength))
            return context.reporter.Fail({kExitBadInput, "--iv has " + ByteCount(hex.Length()) +
                                                             "; Fernet takes a 16-byte IV (32 hex digits)"});
        std::copy(hex.Bytes().begin(), hex.Bytes().end(), iv);
    } else if (!Veltra::RandomFernetIv(iv)) {
        // There is no fallback: going on would seal the message under the zero bytes that iv was
        // set to.
        return context.reporter.Fail({kExitFailed, "the crypto library gave no random IV"});
    }

    Secret message;
    std::vector<uint8_t> token;
    if (!ReadWhole(context, inForm, "--format fernet", message, problem))
        return context.reporter.Fail(problem);
    if (Veltra::SealFernet(key.bytes, iv, created, message.bytes, token) != Veltra::FernetResult::Ok)
        return context.reporter.Fail({kExitFailed, "the crypto library could not make the token"});
    // The token is ciphertext, so a plain string will do here, where the message needs a Secret.
    const std::string text = Veltra::FernetText(token);

    DataWriter writer;
    // With --json and no --out the token goes inside the JSON object, so the writer is opened in
    // Collect mode and not as a stream.
    const bool inlineJson = context.reporter.Json() && !options.out;
    const std::string* outPath = ValueOrNull(options.out);
    // The token is text already, hence the Raw form. The line break is added only outside inline
    // JSON, and RunFernetDecrypt strips it again.
    bool ok = writer.Open(context, outPath, TextForm::Raw, 0,
                          inlineJson ? DataWriter::Mode::Collect : DataWriter::Mode::Stream, "", problem) &&
              writer.Write({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, problem) &&
              (inlineJson || writer.Write({reinterpret_cast<const uint8_t*>("\n"), 1}, problem)) &&
              writer.Finish(problem);
    if (!ok) {
        writer.Abandon();
        return context.reporter.Fail(problem);
    }
    if (context.reporter.Json()) {
        JsonObject json;
        json.Add("format", "fernet").Add("timestamp", static_cast<int64_t>(created));
        if (inlineJson)
            json.Add("token", text);
        else
            json.Add("out", *options.out);
        context.reporter.Out() << json.Text() << '\n';
    }
    return writer.Commit(problem) ? kExitOk : context.reporter.Fail(problem);
}

int RunFernetDecrypt(CommandContext& context)
{
    Problem problem;
    const Options& options = context.options;
    TextForm outForm = TextForm::Text;
    Secret key;
    uint64_t maxAge = 0;
    if (!CheckFormat(options, false, problem) ||
        !ReadFormOption(options.outForm, "out-form", TextForm::Text,
                        {TextForm::Text, TextForm::Raw, TextForm::Hex, TextForm::Base64}, outForm, problem) ||
        !ReadFernetKey(context, key, problem) ||
        (options.maxAge && !ReadNumber(options.maxAge, "max-age", maxAge, problem)))
        return context.reporter.Fail(problem);

    Secret text;
    // Read as Raw because FernetBytes does the Base64 decoding below; this is why CheckFormat
    // refuses --in-form here.
    if (!ReadWhole(context, TextForm::Raw, "--format fernet", text, problem))
        return context.reporter.Fail(problem);
    // A token read from a file or typed ends with a line break, which is no part of it.
    while (!text.bytes.empty() && (text.bytes.back() == '\n' || text.bytes.back() == '\r' ||
                                   text.bytes.back() == ' ' || text.bytes.back() == '\t'))
        text.bytes.pop_back();
    std::vector<uint8_t> token;
    // Taken after the trimming so that its length leaves out the line break. Only the end is
    // trimmed: blanks at the start go on to FernetBytes.
    const std::string_view tokenText(reinterpret_cast<const char*>(text.bytes.data()), text.bytes.size());
    if (!Veltra::FernetBytes(tokenText, token))
        return context.reporter.Fail({kExitBadInput, "the input is not a Fernet token: not URL-safe Base64"});

    std::optional<Veltra::FernetAgeLimit> limit;
    // Read once, so that the age told in the Expired message is counted from the same moment as
    // the age check.
    const int64_t now = Now();
    // The option's presence sets the limit, not its value: --max-age 0 is a limit of zero seconds,
    // while no option leaves limit empty.
    if (options.maxAge)
        limit = Veltra::FernetAgeLimit{maxAge, now};
    Secret message;
    uint64_t created = 0;
    // Each result but Ok returns from the function, so the code after the switch deals only with
    // an opened token.
    switch (Veltra::OpenFernet(key.bytes, token, limit, created, message.bytes)) {
    case Veltra::FernetResult::Ok:
        break;
    case Veltra::FernetResult::Malformed:
        return context.reporter.Fail(
            {kExitBadInput,
             "the input is not a Fernet token: too short, not whole blocks, or not version 0x80"});
    case Veltra::FernetResult::BadMac:
        return context.reporter.Fail(
            {kExitAuthFailed, "authentication failed: the token's HMAC does not match (another key, or a "
                              "changed token)"});
    case Veltra::FernetResult::Expired:
        // With now at 1000, created at 400 and --max-age 300, this says 600 seconds ago.
        return context.reporter.Fail(
            {kExitAuthFailed, "the token was made at " + TimeText(created) + ", " +
                                  std::to_string(static_cast<uint64_t>(now) - created) +
                                  " seconds ago: older than --max-age " + std::to_string(maxAge)});
    case Veltra::FernetResult::FromFuture:
        // Gives no age, because created lies after now and the unsigned subtraction used for
        // Expired would wrap round.
        return context.reporter.Fail({kExitAuthFailed, "the token was made at " + TimeText(created) +
                                                           ", ahead of this clock by more than " +
                                                           std::to_string(Veltra::kFernetClockSkew) +
                                                           " seconds"});
    case Veltra::FernetResult::BadPadding:
        // Not kExitAuthFailed, since the HMAC did match and the fault lies in what was sealed.
        return context.reporter.Fail({kExitFailed, "the token's HMAC matches but its padding is wrong"});
    case Veltra::FernetResult::BadKey:
    case Veltra::FernetResult::CipherFailed:
        return context.reporter.Fail({kExitFailed, "the crypto library could not open the token"});
    }

    DataWriter writer;
    const bool inlineJson = context.reporter.Json() && !options.out;
    const std::string* outPath = ValueOrNull(options.out);
    // The form the JSON reports, which can differ from --out-form. A JSON string holds Unicode
    // text, so text or raw cleartext that is not UTF-8 is shown in hex: the single byte 0xFF gives
    // form hex. Valid UTF-8 keeps the form asked for.
    TextForm shown = outForm;
    if (inlineJson && (shown == TextForm::Text || shown == TextForm::Raw)) {
        std::string clear(message.bytes.begin(), message.bytes.end());
        if (!IsUtf8(clear))
            shown = TextForm::Hex;
        // This copy is a plain string, which does not wipe itself as Secret does.
        WipeBytes(clear.data(), clear.size());
    }
    // For inline JSON the encoding is done by EncodeForm below, so the writer takes the bytes raw;
    // otherwise the writer applies outForm itself.
    bool ok = writer.Open(context, outPath, inlineJson ? TextForm::Raw : outForm, 0,
                          inlineJson ? DataWriter::Mode::Collect : DataWriter::Mode::Stream, "", problem) &&
              writer.Write(message.bytes, problem) && writer.Finish(problem);
    if (!ok) {
        writer.Abandon();
        return context.reporter.Fail(problem);
    }
    if (context.reporter.Json()) {
        JsonObject json;
        json.Add("format", "fernet")
            .Add("timestamp", static_cast<int64_t>(created))
            .Add("created", TimeText(created));
        if (inlineJson) {
            std::string encoded =
                EncodeForm(message.bytes.data(), static_cast<int32_t>(message.bytes.size()), shown);
            json.Add("form", TextFormName(shown)).Add("cleartext", encoded);
            WipeBytes(encoded.data(), encoded.size());
        } else {
            json.Add("out", *options.out);
        }
        // Kept in a named string so that it can be wiped after printing, as it holds the cleartext
        // when inlineJson is set.
        std::string line = json.Text();
        context.reporter.Out() << line << '\n';
        WipeBytes(line.data(), line.size());
    } else {
        // Sent as a note and not to Out(), which keeps it apart from the command's results.
        context.reporter.Note("the token was made at " + TimeText(created) + " (" + std::to_string(created) +
                              ")");
    }
    // A failed commit still turns the exit code into a failure, even though the JSON line or note
    // is already out.
    return writer.Commit(problem) ? kExitOk : context.reporter.Fail(problem);
}
