/*
 * Turns the names and numbers given as option values into catalogue entries and checked integers,
 * or into a message saying what would have been accepted. Names are compared through Folded, so
 * spelling variants meet in one form, and searches take the first match in the order of the
 * catalogue's tables. The Choose functions and ParseCount write their output argument only on
 * success, so a caller must not use it after false. The small wording helpers are shared with the
 * messages of other option code.
 */
#include "cli/options/Choices.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "cli/io/TextForms.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/kdf/KeyGeneration.h"
#include "crypto/mac/ParamMacCtx.h"

namespace {

// "AES-256", "aes 256" and "AES_256" all become "aes256". Other punctuation stays, so
// "SHA-512/224" becomes "sha512/224" and still needs its slash.
std::string Folded(const std::string& name)
{
    std::string folded;
    for (char c : name) {
        if (c == ' ' || c == '-' || c == '_')
            continue;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        folded += c;
    }
    return folded;
}

std::optional<Veltra::CipherId> FindCipher(const std::string& name)
{
    for (const Veltra::CipherId c : Veltra::AllCiphers)
        if (SameName(name, Veltra::DisplayName(c)))
            return c;
    return std::nullopt;
}

std::optional<Veltra::ModeId> FindMode(const std::string& name)
{
    // The bare stream cipher's mode shows as "-", which folds to nothing.
    const std::string folded = Folded(name);
    // An empty --mode value therefore also means the bare stream. Whether the cipher has such a
    // mode is not decided here; ChooseCell checks that with IsOffered.
    if (folded.empty() || folded == "none" || folded == "stream")
        return Veltra::ModeId::Stream;
    for (const Veltra::ModeId m : Veltra::AllModes)
        if (folded == Folded(Veltra::DisplayName(m)))
            return m;
    return std::nullopt;
}

// Lists the modes in the order of AllModes, separated by commas, for ChooseCell's messages. It
// applies the same IsOffered test as the choice itself, so a mode it names is one that would be
// accepted.
std::string OfferedModes(Veltra::CipherId c)
{
    std::string modes;
    for (const Veltra::ModeId m : Veltra::AllModes) {
        if (!Veltra::IsOffered({c, m}))
            continue;
        if (!modes.empty())
            modes += ", ";
        modes += Veltra::DisplayName(m);
    }
    return modes;
}

} // namespace

std::string CellLabel(Veltra::Cell cell)
{
    return std::string(Veltra::DisplayName(cell.cipher)) + " " + Veltra::DisplayName(cell.mode);
}

std::string ByteCount(int64_t bytes)
{
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string SizedNoun(int64_t bytes, const std::string& noun)
{
    // Eight, eleven, eighteen and eighty-something begin with a vowel sound.
    const std::string number = std::to_string(bytes);
    // The first digit settles 8, 80 and 800, while 11 and 18 are compared whole: 110 and 180 are
    // spoken with "hundred" first and take "a".
    const bool vowel = number[0] == '8' || bytes == 11 || bytes == 18;
    return (vowel ? "an " : "a ") + number + "-byte " + noun;
}

bool SameName(const std::string& a, const std::string& b)
{
    return Folded(a) == Folded(b);
}

// Tries the window's name first and the library's name second. A library name such as
// "aes-256-gcm" already fixes the mode, so it is looked up only when --mode is absent.
bool ChooseCell(const Options& options, Veltra::Cell& cell, Problem& problem)
{
    const std::string* cipherName = ValueOrNull(options.cipher);
    const std::string* modeName = ValueOrNull(options.mode);
    if (cipherName == nullptr)
        return problem.Set(kExitUsage, "--cipher is missing ('varnel-cli list' shows the catalogue)");

    const std::optional<Veltra::CipherId> c = FindCipher(*cipherName);
    if (!c) {
        if (modeName != nullptr)
            return problem.Set(kExitUsage,
                               "unknown cipher '" + Excerpt(*cipherName) +
                                   "'; with --mode, --cipher takes a name the window shows, such as AES-256");
        const std::optional<Veltra::Cell> named = Veltra::FindCellByLibraryName(cipherName->c_str());
        if (!named)
            return problem.Set(kExitUsage, "unknown cipher '" + Excerpt(*cipherName) +
                                               "' ('varnel-cli list' shows the catalogue)");
        cell = *named;
        return true;
    }

    const std::string cipherText = Veltra::DisplayName(*c);
    // Stays empty until a mode is found, which lets the loop over the modes below notice a second
    // one.
    std::optional<Veltra::ModeId> m;
    // A window name that is also the name `list` gives one of the row's cells ("ChaCha20", the bare
    // stream) stands for that cell.
    if (modeName == nullptr) {
        // Has to run before the search for a single mode, which would refuse such a name as
        // ambiguous if the row offers several cells. IsOffered is asked first, so CellLibraryName
        // is called only for pairs the catalogue has.
        for (const Veltra::ModeId k : Veltra::AllModes) {
            if (Veltra::IsOffered({*c, k}) && SameName(*cipherName, Veltra::CellLibraryName({*c, k}))) {
                cell = {*c, k};
                return true;
            }
        }
        // A cipher with a single mode needs no choice; any other would be a guess.
        for (const Veltra::ModeId k : Veltra::AllModes) {
            if (!Veltra::IsOffered({*c, k}))
                continue;
            // A mode found earlier in the loop means this is the second one offered, so the user
            // is asked to choose and shown the whole list.
            if (m)
                return problem.Set(kExitUsage, cipherText + " needs --mode, one of: " + OfferedModes(*c));
            m = k;
        }
    } else {
        m = FindMode(*modeName);
        // The test of m comes first because the second half dereferences it. An unknown mode and a
        // known one this cipher lacks get the same message.
        if (!m || !Veltra::IsOffered({*c, *m}))
            return problem.Set(kExitUsage, cipherText + " has no mode '" + Excerpt(*modeName) +
                                               "'; it offers: " + OfferedModes(*c));
    }
    // Every row offers a cell, so a cipher without --mode has found one.
    cell = {*c, *m};
    return true;
}

namespace {

// The catalogue's digests from first on, then the command line's own digests and, when macs, its
// MACs.
std::vector<Veltra::DigestId> DigestChoices(Veltra::DigestId first, bool macs)
{
    std::vector<Veltra::DigestId> choices;
    // Compares enumerator values, so the order in which DigestId declares its digests decides
    // which ones a given first leaves out.
    for (const Veltra::DigestId d : Veltra::AllDigests)
        if (d >= first)
            choices.push_back(d);
    // These are added whatever first is. Without macs, the entries that UsesParamMac reports for
    // default parameters are left out, so a MAC cannot be chosen where a plain digest is wanted.
    for (const Veltra::DigestId d : Veltra::MoreDigests)
        if (macs || !Veltra::UsesParamMac(d, {}))
            choices.push_back(d);
    return choices;
}

// Accepts the display name or the library name of a choice, but lists the display names alone when
// nothing matches. The list is built from the same choices that were searched, so it fits both
// callers.
bool ChooseAmong(const std::string& name, const std::vector<Veltra::DigestId>& choices,
                 Veltra::DigestId& digest, Problem& problem)
{
    for (const Veltra::DigestId d : choices) {
        if (SameName(name, Veltra::DisplayName(d)) || SameName(name, Veltra::LibraryName(d))) {
            digest = d;
            return true;
        }
    }
    std::string known;
    for (const Veltra::DigestId d : choices)
        known += std::string(known.empty() ? "" : ", ") + Veltra::DisplayName(d);
    return problem.Set(kExitUsage, "unknown digest '" + Excerpt(name) + "'; known: " + known);
}

} // namespace

bool ChooseDigest(const std::string& name, Veltra::DigestId first, Veltra::DigestId& digest, Problem& problem)
{
    return ChooseAmong(name, DigestChoices(first, false), digest, problem);
}

bool ChooseAuthAlgorithm(const std::string& name, Veltra::DigestId& digest, Problem& problem)
{
    // The first table entry serves as the lower bound, which keeps the whole catalogue as long as
    // no later entry has a smaller enumerator value.
    return ChooseAmong(name, DigestChoices(Veltra::AllDigests[0], true), digest, problem);
}

std::optional<Veltra::CipherId> FindCipherByName(const std::string& name)
{
    return FindCipher(name);
}

bool ChooseMethod(const std::string& name, Veltra::KeyMethod& method, Problem& problem)
{
    // Both tables are joined into one list so that a single loop searches them, the catalogue's
    // methods before the additional ones.
    std::vector<Veltra::KeyMethod> methods(std::begin(Veltra::AllKeyMethods),
                                           std::end(Veltra::AllKeyMethods));
    methods.insert(methods.end(), std::begin(Veltra::MoreKeyMethods), std::end(Veltra::MoreKeyMethods));
    for (const Veltra::KeyMethod m : methods) {
        if (SameName(name, Veltra::DisplayName(m))) {
            method = m;
            return true;
        }
    }
    // The known names are written out here and not built from the tables, so a method added to
    // either table has to be added to this text too.
    return problem.Set(kExitUsage, "unknown method '" + Excerpt(name) +
                                       "'; known: scrypt, pbkdf2, pkcs12, bytestokey, random, simple, hkdf, "
                                       "hkdf-extract, hkdf-expand, kbkdf, x963, argon2id, argon2i, argon2d");
}

// Takes digits alone: a sign, a space or a "0x" prefix is refused, while leading zeros are
// harmless ("007" is 7). 2147483647 is the largest value accepted.
bool ParseCount(const std::string& option, const std::string& text, uint32_t& value, Problem& problem)
{
    uint64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return problem.Set(kExitUsage,
                               "--" + option + " takes a whole number, not '" + Excerpt(text) + "'");
        // Held just above the largest, so that any number of digits still reads as too large.
        number = std::min<uint64_t>(number * 10 + static_cast<uint64_t>(c - '0'), uint64_t{INT32_MAX} + 1);
    }
    // The loop does not run for an empty text and would leave 0, so emptiness needs a check of its
    // own.
    if (text.empty())
        return problem.Set(kExitUsage, "--" + option + " takes a whole number, not ''");
    // "99999999999" is held at 2147483648 from its tenth digit on and is caught here. Because the
    // loop reads to the end, "99999999999x" is reported as no whole number instead.
    if (number > INT32_MAX)
        return problem.Set(kExitUsage, "--" + option + " is too large: at most " + std::to_string(INT32_MAX));
    value = static_cast<uint32_t>(number);
    return true;
}

// The caller finds the weakness; this only decides whether it stops the command and words the
// reason. The key's bytes are not passed in and so cannot reach the message.
bool CheckWeakKey(Veltra::KeyWeakness weakness, const std::string& what, bool allowed, Problem& problem)
{
    std::string why;
    switch (weakness) {
    case Veltra::KeyWeakness::None:
        return true;
    case Veltra::KeyWeakness::AllZero:
        why = " is all zero bytes, the first key anyone tries";
        break;
    case Veltra::KeyWeakness::ZeroPoly1305R:
        why = " has a zero r half (its first 16 bytes, as Poly1305 clamps them): every tag is then the s "
              "half, which one tag gives away";
        break;
    case Veltra::KeyWeakness::ZeroPoly1305S:
        why = " has a zero s half (its last 16 bytes): one tag then gives away r, and with it every tag";
        break;
    }
    // When allowed is true, Set is not called and the problem stays as it was.
    return allowed || problem.Set(kExitBadInput, what + why + "; give --weak-key if that is meant");
}
