/*
 * Turns one ciphertext and the user's beliefs about its key, IV, tag, mode and AAD into a list of
 * concrete decryption attempts, each with command arguments that repeat it, its departures from
 * those beliefs and a summed cost. The input is first decoded into several readings, then the
 * Builder branches over cipher, mode, key, reading, IV, tag, and AAD or padding. A Draft goes down
 * that chain by value, so a branch extends its own copy and the last step appends it to the table.
 * A second path derives key and IV from a pass phrase for openssl enc's salted format. Nothing is
 * decrypted here, and the readings must be complete before the Builder runs, because candidates
 * refer to them by index.
 */
#include "cli/diagnose/DiagnoseTable.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>

#include "cli/options/Choices.h"
#include "cli/io/TextForms.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/kdf/Kdf.h"
#include "buffer/AutoBuff.h"
#include "buffer/WipeBytes.h"

namespace {

using Veltra::CipherId;
using Veltra::ModeId;
using Bytes = std::vector<uint8_t>;

// The table's bounds: the tag lengths tried where the input holds the tag, and the nonce lengths
// tried where it holds the nonce, besides the cell's own.
constexpr int kTriedTagLengths[] = {16, 12, 8};
// The array also holds a terminating zero, so comparisons against input must stop after 8 bytes.
constexpr char kSaltedMark[] = "Salted__";
// The most bytes a reproducing command gives in hex on its command line.
constexpr size_t kLongestDataOption = 4096;

std::string Hex(const Bytes& bytes)
{
    return EncodeForm(bytes.data(), static_cast<int32_t>(bytes.size()), TextForm::Hex);
}

// Single quotes where the shell would read a character itself.
std::string Quoted(const std::string& text)
{
    // The cast to unsigned char matters: isalnum is undefined for the negative values that bytes
    // above 127 take where char is signed. Empty text counts as not plain and comes out as '' so
    // that the shell still sees an argument.
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
               std::string("-_.,:/=+@%").find(c) != std::string::npos;
    });
    if (plain)
        return text;
    std::string quoted = "'";
    // A single quote cannot be escaped inside single quotes, so the quoting is closed, an escaped
    // quote added and the quoting opened again: it's becomes 'it'\''s'.
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string Stripped(const std::string& text)
{
    std::string out;
    for (const char c : text)
        if (std::isspace(static_cast<unsigned char>(c)) == 0)
            out += c;
    return out;
}

std::optional<Bytes> FromHex(const std::string& text)
{
    // White space goes first, so a dump such as "0a 0b" or one wrapped over lines reads as the two
    // bytes 0x0a and 0x0b. An odd number of digits, a foreign character or no digits at all gives
    // nullopt, which also keeps stoi below from throwing.
    const std::string digits = Stripped(text);
    if (digits.empty() || digits.size() % 2 != 0 || !std::all_of(digits.begin(), digits.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        }))
        return std::nullopt;
    Bytes bytes;
    for (size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Base64, or with urlSafe its URL-safe alphabet ('-' and '_'); the '=' padding may be left out.
std::optional<Bytes> FromBase64(const std::string& text, bool urlSafe)
{
    const std::string alphabet =
        std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") +
        (urlSafe ? "-_" : "+/");
    std::string chars = Stripped(text);
    while (!chars.empty() && chars.back() == '=')
        chars.pop_back();
    // One character carries 6 bits, too few for a byte, so a remainder of 1 after dividing by 4
    // cannot end any encoding. Remainders of 2 and 3 give one and two more bytes.
    if (chars.empty() || chars.size() % 4 == 1)
        return std::nullopt;
    Bytes bytes;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : chars) {
        const size_t value = alphabet.find(c);
        if (value == std::string::npos)
            return std::nullopt;
        // Only the low bits of the accumulator are used, so older bits may run off its top. For
        // "TWE" the values are 19, 22 and 4: after W there are 12 bits, 1238 >> 4 = 77 ('M') comes
        // out and 4 bits stay; after E there are 10 bits, 'a' comes out and the last 2 bits are
        // dropped unchecked.
        bits = (bits << 6) | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<uint8_t>(bits >> count));
        }
    }
    return bytes;
}

void AddReading(DiagnoseTable& table, Bytes bytes, std::string how, std::string form, bool exact, int cost)
{
    // Equal bytes are kept once, under the first name they were added with, so the order of the
    // calls in ReadInput decides which form and cost survive.
    for (const InputReading& reading : table.readings)
        if (reading.bytes == bytes)
            return;
    table.readings.push_back({std::move(bytes), std::move(how), std::move(form), exact, cost});
}

// The input as hex, Base64, URL-safe Base64 and the bytes as they are (without a last line break too).
void ReadInput(const DiagnoseBelief& belief, DiagnoseTable& table)
{
    const std::string& text = belief.input;
    // A reading costs nothing when the user named no form or named this one, and 1 when it
    // contradicts the form named.
    const auto cost = [&](const char* form) {
        return belief.inputForm.empty() || belief.inputForm == form ? 0 : 1;
    };
    if (const auto hex = FromHex(text))
        AddReading(table, *hex, "hex", "hex", true, cost("hex"));
    // One '-' or '_' anywhere switches the whole input to the URL-safe alphabet; text that mixes
    // it with '+' or '/' then fails to decode.
    const bool urlSafe = text.find_first_of("-_") != std::string::npos;
    // The URL-safe reading is marked as not exact with the form "hex", which makes InputArgs write
    // out the decoded bytes in hex instead of passing on the user's text.
    if (const auto base64 = FromBase64(text, urlSafe))
        AddReading(table, *base64, urlSafe ? "URL-safe Base64" : "Base64", urlSafe ? "hex" : "base64",
                   !urlSafe, urlSafe ? 1 : cost("base64"));
    const Bytes raw(text.begin(), text.end());
    // This reading is made even for empty input, so there is at least one reading for the loops of
    // the Builder.
    AddReading(table, raw, "raw bytes", "raw", true, cost("raw"));
    size_t end = raw.size();
    while (end > 0 && (raw[end - 1] == '\n' || raw[end - 1] == '\r'))
        --end;
    if (end < raw.size())
        AddReading(table, Bytes(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(end)),
                   "raw bytes without the line break at their end", "hex", false, 1);
    table.tried.push_back(
        "the input as hex, Base64, URL-safe Base64 and raw bytes (with and without a last line break)");
}

// A value read as hex, as UTF-8 text and as Base64; said: the form the user named (hex unless said).
struct ValueReading {
    Bytes bytes;
    std::string form; // hex, text, base64
    int cost = 0;

    // Declaring the destructor suppresses the implicit move operations, so a growing vector copies
    // its elements and wipes the old ones as it destroys them. Key bytes therefore do not stay
    // behind in the storage of the old elements.
    ~ValueReading() { WipeBytes(bytes.data(), bytes.size()); }
};

// The same characters can give values of three lengths: 32 hex digits are 16 bytes as hex, 32 as
// text and 24 as Base64, which fit three different AES key sizes. The form the user named costs 0
// and the others 1; forms that do not decode, or decode to nothing, are left out.
std::vector<ValueReading> ReadValue(const Bytes& value, const std::string& said)
{
    std::vector<ValueReading> readings;
    const std::string text(value.begin(), value.end());
    const std::string form = said.empty() ? "hex" : said;
    const auto add = [&](std::optional<Bytes> bytes, const char* name) {
        if (!bytes || bytes->empty())
            return;
        for (const ValueReading& reading : readings)
            if (reading.bytes == *bytes)
                return;
        readings.push_back({*bytes, name, form == name ? 0 : 1});
    };
    add(FromHex(text), "hex");
    add(value, "text");
    add(FromBase64(text, false), "base64");
    return readings;
}

// What a candidate shares with the others made from the same choices so far.
struct Draft {
    Candidate candidate;
    // Records one departure from what the user said and adds its price. A cost of 0 makes it a
    // mere note, as for the placeholder files in InputArgs.
    void Change(const std::string& what, int cost = 1)
    {
        candidate.changes.push_back(what);
        candidate.cost += cost;
    }
    void Arg(const std::string& option, const std::string& value = "")
    {
        candidate.args.push_back(option);
        // An option without a value is added alone, as flags such as --no-pad need. Only the value
        // is quoted; option names go in as they are.
        if (!value.empty())
            candidate.args.push_back(Quoted(value));
    }
};

// How the command reads the input of a reading, the ciphertext being the part [ctStart, ctEnd)
// when it cannot say the rest with --layout.
void InputArgs(const DiagnoseBelief& belief, const InputReading& reading, Draft& draft, bool wholeReading)
{
    const Candidate& c = draft.candidate;
    // The user's own input can be passed on only if the command decodes it to the same bytes and
    // is to read all of them. Otherwise the bytes are written again as hex, either the whole
    // reading or just the ciphertext part.
    if (reading.exact && wholeReading) {
        draft.Arg("--in-form", reading.form);
        if (!belief.inputOption.empty()) {
            draft.Arg("--in", belief.inputOption);
        } else if (belief.input.size() <= kLongestDataOption) {
            // The limit is compared with the characters of the input here, but with decoded bytes
            // further down, where 4096 bytes become 8192 hex digits.
            draft.Arg("--data", belief.input);
        } else {
            draft.Arg("--in", "CIPHERTEXT");
            draft.Change("CIPHERTEXT holds the input as given", 0);
        }
        return;
    }
    const Bytes part = wholeReading ? reading.bytes
                                    : Bytes(reading.bytes.begin() + static_cast<std::ptrdiff_t>(c.ctStart),
                                            reading.bytes.begin() + static_cast<std::ptrdiff_t>(c.ctEnd));
    draft.Arg("--in-form", "hex");
    if (part.size() <= kLongestDataOption) {
        draft.Arg("--data", Hex(part));
        return;
    }
    // Too long for a command line: the part the command reads, written as hex beforehand.
    draft.Arg("--in", "CIPHERTEXT.hex");
    draft.Change("CIPHERTEXT.hex holds bytes " + std::to_string(wholeReading ? 0 : c.ctStart) + " to " +
                     std::to_string(wholeReading ? reading.bytes.size() : c.ctEnd) + " of the input " +
                     reading.how + " gives, in hex",
                 0);
}

// Works on references, so the belief and the table must outlive it. While it runs only the
// candidates and the tried list grow; the readings must not, since the methods hold references
// into that vector.
struct Builder {
    const DiagnoseBelief& belief;
    DiagnoseTable& table;

    void Add(Draft draft) { table.candidates.push_back(std::move(draft.candidate)); }

    void CellArgs(Draft& draft, Veltra::Cell cell)
    {
        draft.Arg("--cipher", Veltra::DisplayName(cell.cipher));
        draft.Arg("--mode", Veltra::DisplayName(cell.mode));
    }

    // The key readings that fit the cell, as they are or padded and cut as the window does.
    void ForKeys(const std::vector<ValueReading>& keys, Veltra::Cell cell,
                 const std::function<void(Draft)>& next)
    {
        const auto length = static_cast<size_t>(Veltra::CellKeyLength(cell));
        // The first entry of ciphers counts as the one the user named, and the others are
        // alternatives. With no cipher named, only keys of exactly the right length are used.
        const bool named = belief.cipherSaid && cell.cipher == belief.ciphers.front();
        const bool other = belief.cipherSaid && !named;
        for (const ValueReading& key : keys) {
            const bool fits = key.bytes.size() == length;
            // A key of another length than the cipher named takes: padded or cut, or another AES size.
            if (!fits && !named)
                continue;
            Draft draft;
            draft.candidate.cell = cell;
            draft.candidate.key = key.bytes;
            // Cuts a longer key at its end or fills a shorter one with zero bytes. With AES-256
            // named, a 16-byte key gets 16 zero bytes here, while the same key unchanged goes to
            // an AES-128 cell if that is among the ciphers; either way the cost rises by 1.
            draft.candidate.key.resize(length, 0);
            if (key.cost != 0)
                draft.Change("the key is " +
                             std::string(key.form == "text"  ? "UTF-8 text"
                                         : key.form == "hex" ? "hex"
                                                             : "Base64") +
                             ", not " + (belief.keyForm.empty() ? "hex" : belief.keyForm));
            if (other)
                draft.Change("the key's " + std::to_string(length) + " bytes make it " +
                             Veltra::DisplayName(cell.cipher) + ", not " +
                             Veltra::DisplayName(belief.ciphers.front()));
            if (!fits)
                draft.Change("the key's " + std::to_string(key.bytes.size()) + " bytes padded or cut to " +
                             std::to_string(length) + " as the window does");
            draft.Arg("--key", belief.keyReference);
            // Hex is the form assumed without the option. Keystream later looks for --key-form and
            // --pad-key in these arguments, so renaming them here means renaming them there.
            if (key.form != "hex")
                draft.Arg("--key-form", key.form);
            if (!fits)
                draft.Arg("--pad-key");
            next(std::move(draft));
        }
    }

    void Modes(const std::vector<ValueReading>& keys)
    {
        for (const CipherId cipher : belief.ciphers) {
            for (const ModeId mode : belief.modes) {
                const Veltra::Cell cell{cipher, mode};
                if (!Veltra::IsOffered(cell))
                    continue;
                ForKeys(keys, cell, [&](Draft draft) {
                    if (belief.modeSaid && mode != belief.modes.front())
                        draft.Change(std::string("the mode is ") + Veltra::DisplayName(mode) + ", not " +
                                     Veltra::DisplayName(belief.modes.front()));
                    // The cipher and mode arguments are added once, before the loop, and ForIv
                    // takes the draft by value, so what one reading adds does not reach the next.
                    CellArgs(draft, cell);
                    for (size_t reading = 0; reading < table.readings.size(); ++reading)
                        ForIv(draft, reading);
                });
            }
        }
    }

    void ForIv(Draft draft, size_t reading)
    {
        const InputReading& input = table.readings[reading];
        draft.candidate.reading = reading;
        // The ciphertext starts out as the whole reading; an IV or a tag taken from the input
        // narrows the range in later steps.
        draft.candidate.ctEnd = input.bytes.size();
        // The reading is named with every fit; what it costs counts all the same.
        draft.candidate.cost += input.cost;
        const Veltra::Cell cell = draft.candidate.cell;
        const bool aead = Veltra::IsAeadCell(cell);
        // Without an IV there is no IV or tag to search for, so the draft goes straight to the
        // padding step. The true passed on adds no --iv, because Padding asks again whether the
        // cell takes one.
        if (!Veltra::CellTakesIv(cell)) {
            Padding(draft, true);
            return;
        }
        const int own = Veltra::CellIvLength(cell);
        // An AEAD cell accepts a range of nonce lengths, the others exactly their own length.
        const auto fits = [&](size_t n) {
            return aead ? Veltra::NonceLengths(cell).Holds(static_cast<int>(n)) : static_cast<int>(n) == own;
        };
        const bool given = !belief.iv.empty();
        for (const ValueReading& iv : given ? ReadValue(belief.iv, "") : std::vector<ValueReading>()) {
            if (fits(iv.bytes.size()))
                WithIv(draft, iv.bytes,
                       iv.cost != 0
                           ? "the IV is " + std::string(iv.form == "text" ? "UTF-8 text" : "Base64") +
                                 ", not hex"
                           : "",
                       iv.cost);
            // A 12-byte nonce before a counter of 4 bytes that starts at 0, 1 or 2.
            if (cell.mode == ModeId::Ctr && iv.bytes.size() == 12 && iv.cost == 0)
                for (uint8_t start = 0; start <= 2; ++start) {
                    Bytes counter = iv.bytes;
                    // The counter is big-endian, so its start goes in the last byte: for 2 the
                    // block is the 12 nonce bytes followed by 00 00 00 02, 16 bytes in all.
                    counter.insert(counter.end(), {0, 0, 0, start});
                    WithIv(draft, counter,
                           "the 12-byte IV is a nonce; the counter after it starts at " +
                               std::to_string(start),
                           1);
                }
        }
        // The zero IV is tried even when the user gave one, at a cost of 1. Its length is 12 for
        // AEAD cells and the cell's own otherwise.
        WithIv(draft, Bytes(static_cast<size_t>(aead ? 12 : own), 0), "the IV is all zero bytes", 1);
        std::vector<int> front = {own};
        if (cell.mode == ModeId::Gcm)
            front.push_back(16);
        if (cell.mode == ModeId::Ccm)
            front.insert(front.end(), {11, 13});
        if (cell.mode == ModeId::Ocb)
            front.push_back(15);
        for (const int n : front) {
            // Input of exactly n bytes passes and leaves an empty ciphertext. Lengths the cell
            // does not accept are dropped here, so the list above may name more than the cell
            // takes.
            if (input.bytes.size() < static_cast<size_t>(n) || !fits(static_cast<size_t>(n)))
                continue;
            Draft d = draft;
            d.candidate.iv.assign(input.bytes.begin(), input.bytes.begin() + n);
            d.candidate.ctStart = static_cast<size_t>(n);
            d.Change("the IV is the first " + std::to_string(n) + " bytes of the input");
            Tag(d, true);
        }
    }

    void WithIv(Draft draft, const Bytes& iv, const std::string& change, int cost)
    {
        draft.candidate.iv = iv;
        if (!change.empty())
            draft.Change(change, cost);
        Tag(draft, false);
    }

    // The tag: given, or in the input after or before the ciphertext. ivInFront: the IV's place.
    void Tag(Draft draft, bool ivInFront)
    {
        const Veltra::Cell cell = draft.candidate.cell;
        if (!Veltra::IsAeadCell(cell)) {
            // Without a tag only the IV's place remains to be told: the layout "iv,ct" if it leads
            // the input, otherwise an --iv argument.
            Padding(draft, !ivInFront, ivInFront ? "iv,ct" : "");
            return;
        }
        const std::vector<int> allowed = Veltra::TagLengths(cell);
        const auto takes = [&](size_t n) {
            return std::find(allowed.begin(), allowed.end(), static_cast<int>(n)) != allowed.end();
        };
        const bool given = !belief.tag.empty();
        for (const ValueReading& tag : given ? ReadValue(belief.tag, "") : std::vector<ValueReading>()) {
            if (!takes(tag.bytes.size()))
                continue;
            Draft d = draft;
            d.candidate.tag = tag.bytes;
            if (tag.cost != 0)
                d.Change("the tag is Base64, not hex");
            // The tag is written as hex whichever way it was read, so the command needs no option
            // for its form.
            d.Arg("--tag", Hex(tag.bytes));
            if (tag.bytes.size() != 16)
                d.Arg("--tag-len", std::to_string(tag.bytes.size()));
            Aad(d, ivInFront ? "iv,ct" : "");
        }
        const size_t ctLength = draft.candidate.ctEnd - draft.candidate.ctStart;
        // These tries run even when a tag was given, since the input may hold one as well. A part
        // exactly as long as the tag is accepted and leaves an empty ciphertext.
        for (const int n : kTriedTagLengths) {
            const auto length = static_cast<size_t>(n);
            if (!takes(length) || ctLength < length)
                continue;
            for (const bool after : {true, false}) {
                Draft d = draft;
                const InputReading& input = table.readings[d.candidate.reading];
                const size_t at = after ? d.candidate.ctEnd - length : d.candidate.ctStart;
                d.candidate.tag.assign(input.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                       input.bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
                (after ? d.candidate.ctEnd : d.candidate.ctStart) = after ? at : at + length;
                // The cost adds 1 each for passing over a tag the user gave, for a tag in front
                // and for a length other than 16. A 12-byte tag in front despite a given tag costs
                // 3; a 16-byte tag at the end with none given costs 0.
                d.Change(std::string("the tag is the ") + std::to_string(n) + " bytes " +
                             (after ? "after" : "before") + " the ciphertext",
                         (given ? 1 : 0) + (after ? 0 : 1) + (n == 16 ? 0 : 1));
                if (n != 16)
                    d.Arg("--tag-len", std::to_string(n));
                Aad(d, std::string(ivInFront ? "iv," : "") + (after ? "ct,tag" : "tag,ct"));
            }
        }
        // Only a 12-byte nonce is used directly as the start of GCM's counter block. Nonces of
        // other lengths are hashed with the key first, so their counter cannot be built by
        // appending bytes.
        if (cell.mode == ModeId::Gcm && draft.candidate.iv.size() == 12)
            Keystream(draft);
    }

    // GCM read as CTR from counter 2, its tag unchecked: readable text then says the key and
    // nonce are right and the tag or the AAD is not.
    void Keystream(Draft draft)
    {
        Candidate& c = draft.candidate;
        const bool tagGiven = !belief.tag.empty();
        // With no tag given, the last 16 bytes are assumed to be the tag and kept out of the text.
        // A shorter part is left whole.
        if (!tagGiven && c.ctEnd - c.ctStart >= 16)
            c.ctEnd -= 16;
        c.keystreamOnly = true;
        Bytes counter = c.iv;
        counter.insert(counter.end(), {0, 0, 0, 2});
        Draft d;
        d.candidate = c;
        d.candidate.cell.mode = ModeId::Ctr;
        d.candidate.iv = counter;
        // The arguments gathered so far describe a GCM command, so they are dropped and built anew
        // for CTR. The changes and cost stay, because the key and nonce were found in the same
        // way.
        d.candidate.args.clear();
        d.Change("the tag does not match: the AAD (or the tag) differs; the text reads without the check");
        CellArgs(d, d.candidate.cell);
        d.Arg("--key", belief.keyReference);
        const auto formAt = std::find(c.args.begin(), c.args.end(), "--key-form");
        // Copies two entries, the option and its value. The source is the old draft's list, so
        // inserting into the new one does not invalidate the iterators.
        if (formAt != c.args.end())
            d.candidate.args.insert(d.candidate.args.end(), formAt, formAt + 2);
        if (std::find(c.args.begin(), c.args.end(), "--pad-key") != c.args.end())
            d.Arg("--pad-key");
        d.Arg("--iv", Hex(counter));
        // Passes false so that only the ciphertext range is given, in hex: an IV or tag around it
        // has no place in a plain CTR command.
        InputArgs(belief, table.readings[c.reading], d, false);
        Add(std::move(d));
    }

    void Aad(Draft draft, const std::string& layout)
    {
        if (!layout.empty())
            draft.Arg("--layout", layout);
        // The IV's length matters here only when the IV leads the input, since the command must
        // then know where to cut. The layout "tag,ct" also has a start above 0, but gives 0 and
        // gets an --iv argument instead.
        const size_t ivLength =
            draft.candidate.ctStart > 0 && layout.rfind("iv", 0) == 0 ? draft.candidate.iv.size() : 0;
        if (ivLength != 0 && static_cast<int>(ivLength) != Veltra::CellIvLength(draft.candidate.cell))
            draft.Arg("--iv-len", std::to_string(ivLength));
        if (layout.find("iv") == std::string::npos)
            draft.Arg("--iv", Hex(draft.candidate.iv));
        if (belief.aadGiven) {
            // The copy is taken before --aad is added, so given AAD yields two candidates: one
            // without it at an extra cost of 1, and one with it.
            Draft without = draft;
            without.Change("no AAD was used");
            InputArgs(belief, table.readings[without.candidate.reading], without, true);
            Add(std::move(without));
            draft.candidate.withAad = true;
            draft.Arg("--aad", std::string(belief.aad.begin(), belief.aad.end()));
        }
        InputArgs(belief, table.readings[draft.candidate.reading], draft, true);
        Add(std::move(draft));
    }

    // ECB and CBC with PKCS#7 padding and without.
    void Padding(Draft draft, bool ivGiven, const std::string& layout = "")
    {
        if (!layout.empty())
            draft.Arg("--layout", layout);
        // ForIv passes ivGiven as true for cells without an IV too, so the second test is what
        // keeps --iv out of an ECB command.
        if (ivGiven && Veltra::CellTakesIv(draft.candidate.cell))
            draft.Arg("--iv", Hex(draft.candidate.iv));
        const ModeId mode = draft.candidate.cell.mode;
        if (mode == ModeId::Ecb || mode == ModeId::Cbc) {
            // Both candidates are kept because it cannot be told from here which holds. The
            // unpadded one costs 1 more, and other modes get a single candidate.
            Draft none = draft;
            none.candidate.padding = false;
            none.Change("no padding");
            none.Arg("--no-pad");
            InputArgs(belief, table.readings[none.candidate.reading], none, true);
            Add(std::move(none));
        }
        InputArgs(belief, table.readings[draft.candidate.reading], draft, true);
        Add(std::move(draft));
    }

    // openssl enc's "Salted__" files: BytesToKey with SHA-256 (its default since 1.1.0) or MD5
    // (before), or PBKDF2 at the counts people use.
    void Salted()
    {
        const bool hasPass = !belief.pass.empty();
        // Without a pass phrase the key is tried as one, byte for byte as the user typed it and
        // not decoded from hex.
        const Bytes& pass = hasPass ? belief.pass : belief.key;
        if (pass.empty())
            return;
        struct Derivation {
            const char* what;
            Veltra::DigestId md;
            int32_t iterations; // 0: BytesToKey
            int cost;
        };
        const Derivation derivations[] = {
            {"BytesToKey with SHA-256", Veltra::DigestId::Sha256, 0, 0},
            {"BytesToKey with MD5 (openssl enc before 1.1.0)", Veltra::DigestId::Md5, 0, 1},
            {"PBKDF2-SHA-256, 10000 iterations (-pbkdf2)", Veltra::DigestId::Sha256, 10000, 1},
            {"PBKDF2-SHA-256, 100000 iterations", Veltra::DigestId::Sha256, 100000, 1},
            {"PBKDF2-SHA-256, 1000 iterations", Veltra::DigestId::Sha256, 1000, 1},
            {"PBKDF2-SHA-1, 10000 iterations", Veltra::DigestId::Sha1, 10000, 1},
        };
        for (size_t r = 0; r < table.readings.size(); ++r) {
            const InputReading& input = table.readings[r];
            // The header is 16 bytes, the 8-byte mark and the 8-byte salt. The length test must
            // come first, as the comparison and the salt below read that far.
            if (input.bytes.size() < 16 || !std::equal(kSaltedMark, kSaltedMark + 8, input.bytes.begin()))
                continue;
            AutoBuff passBuff;
            AutoBuff salt;
            if (!passBuff.Assign(pass.data(), static_cast<int32_t>(pass.size())) ||
                !salt.Assign(input.bytes.data() + 8, 8))
                continue;
            for (const Derivation& derivation : derivations) {
                // Asking for more output does not change the first bytes of either derivation, so
                // one run serves all the ciphers and SaltedCells cuts what it needs. 64 bytes must
                // cover the longest key plus IV; AES-256 in CBC mode takes 32 + 16 = 48.
                Bytes derived(64);
                const EVP_MD* md = Veltra::FindDigest(derivation.md);
                const bool ok = derivation.iterations == 0
                                    ? Veltra::BytesToKey(passBuff, salt, md, 1, derived)
                                    : Veltra::Pbkdf2(passBuff, salt, md, derivation.iterations, derived);
                if (!ok)
                    continue;
                SaltedCells(r, derived, derivation.what, derivation.cost, derivation.md,
                            derivation.iterations, hasPass);
            }
        }
        table.tried.push_back("openssl enc files (\"Salted__\") with BytesToKey (SHA-256, MD5) and PBKDF2 "
                              "(SHA-256 at 1000, 10000 "
                              "and 100000 iterations, SHA-1 at 10000)");
    }

    void SaltedCells(size_t reading, const Bytes& derived, const std::string& what, int cost,
                     Veltra::DigestId md, int32_t iterations, bool hasPass)
    {
        for (const CipherId cipher : belief.ciphers) {
            for (const ModeId mode : {ModeId::Cbc, ModeId::Ctr, ModeId::Cfb, ModeId::Ofb, ModeId::Ecb}) {
                const Veltra::Cell cell{cipher, mode};
                if (!Veltra::IsOffered(cell) ||
                    (belief.modeSaid &&
                     std::find(belief.modes.begin(), belief.modes.end(), mode) == belief.modes.end()))
                    continue;
                Draft d;
                Candidate& c = d.candidate;
                c.cell = cell;
                c.reading = reading;
                // The ciphertext starts after the mark and salt, yet the command is given the
                // whole reading, because --salted makes it read that header itself.
                c.ctStart = 16;
                c.ctEnd = table.readings[reading].bytes.size();
                const auto keyLength = static_cast<size_t>(Veltra::CellKeyLength(cell));
                // The derived bytes are the key followed directly by the IV, as openssl enc lays
                // them out. For AES-128 in CBC mode the key is bytes 0 to 15 and the IV bytes 16
                // to 31; ECB uses the key alone.
                c.key.assign(derived.begin(), derived.begin() + static_cast<std::ptrdiff_t>(keyLength));
                if (Veltra::CellTakesIv(cell))
                    c.iv.assign(derived.begin() + static_cast<std::ptrdiff_t>(keyLength),
                                derived.begin() + static_cast<std::ptrdiff_t>(keyLength) +
                                    Veltra::CellIvLength(cell));
                d.Change("an openssl enc file: key and IV by " + what + " from the " +
                             (hasPass ? "pass phrase" : "key given, which is a pass phrase") +
                             " and its salt",
                         cost + (hasPass ? 0 : 1));
                // An alternative to the named mode is charged on top of the derivation's cost.
                if (belief.modeSaid && mode != belief.modes.front())
                    d.Change(std::string("the mode is ") + Veltra::DisplayName(mode));
                CellArgs(d, cell);
                d.Arg("--salted");
                d.Arg("--pass", hasPass ? belief.passReference : belief.keyReference);
                // SHA-256 is the digest assumed without the option, so --md appears only for MD5
                // and SHA-1.
                if (md != Veltra::DigestId::Sha256)
                    d.Arg("--md", Veltra::LibraryName(md));
                if (iterations != 0) {
                    d.Arg("--pbkdf2");
                    d.Arg("--iter", std::to_string(iterations));
                }
                InputArgs(belief, table.readings[reading], d, true);
                Add(std::move(d));
            }
        }
    }
};

} // namespace

DiagnoseBelief::~DiagnoseBelief()
{
    WipeBytes(key.data(), key.size());
    WipeBytes(pass.data(), pass.size());
}

// Drafts are copied at each branch, so there are many copies of a key; every candidate wipes its
// own when it is destroyed.
Candidate::~Candidate()
{
    WipeBytes(key.data(), key.size());
}

// Appends to the table without clearing it, so the caller should pass an empty one. Returns false
// and sets error only when no candidate came out.
bool BuildDiagnoseTable(const DiagnoseBelief& belief, DiagnoseTable& table, std::string& error)
{
    // Must come first: both Modes and Salted loop over the readings and would find nothing without
    // them.
    ReadInput(belief, table);
    Builder builder{belief, table};
    if (!belief.key.empty()) {
        const std::vector<ValueReading> keys = ReadValue(belief.key, belief.keyForm);
        builder.Modes(keys);
        table.tried.push_back(
            "the key as hex, UTF-8 text and Base64, of its own length or padded to the cipher's");
        table.tried.push_back(
            "the IV given (hex, text, Base64), all zero, or in front of the ciphertext; a CTR "
            "counter from 0, 1 or 2 after a 12-byte nonce");
        // This text is fixed, so a change to kTriedTagLengths or to the modes must be repeated
        // here by hand.
        table.tried.push_back(
            "the tag given, or the 16, 12 or 8 bytes after or before the ciphertext; PKCS#7 "
            "padding and none; the modes ECB, CBC, CTR, CFB, OFB, GCM, CCM, OCB, key wrap");
    }
    // Runs with or without a key. When only a pass phrase was given, this is the sole source of
    // candidates.
    builder.Salted();
    if (table.candidates.empty()) {
        error = "nothing to try: give --key (or --pass for an openssl enc file)";
        return false;
    }
    return true;
}
