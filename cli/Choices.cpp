/*
 * Turns the names and numbers typed on the command line into table indexes and values, or into a
 * usage error that says what would have been accepted. Names are compared in folded form, so case,
 * spaces, hyphens and underscores make no difference. ChooseCell finds the cipher's row first and
 * then the mode's column, and reads a null entry in CipherTable as a mode the cipher does not
 * offer. The table must therefore be filled before ChooseCell runs.
 */
#include "Choices.h"

#include "crypto/CatalogueInfo.h"
#include "crypto/CipherTable.h"
#include "crypto/KeyGeneration.h"

namespace {

// Lowers ASCII letters only, so the result does not depend on the locale. "AES-256", "aes 256" and
// "AES_256" all give "aes256".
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

int FindCipher(const std::string& name)
{
    for (int c = 0; c < Veltra::CipherCount; ++c)
        if (SameName(name, Veltra::CipherDisplayNames[c]))
            return c;
    return -1;
}

// The column returned is not tied to a cipher: ChooseCell still has to check that the chosen
// cipher has an entry there.
int FindMode(const std::string& name)
{
    // The bare stream cipher's mode shows as "-", which folds to nothing.
    const std::string folded = Folded(name);
    if (folded.empty() || folded == "none" || folded == "stream")
        return 1;
    for (int m = 0; m < Veltra::ModeCount; ++m)
        if (folded == Folded(Veltra::ModeDisplayNames[m]))
            return m;
    return -1;
}

// Lists the modes with an entry in row c, joined by ", ", for the error messages of ChooseCell.
std::string OfferedModes(int c)
{
    std::string modes;
    for (int m = 0; m < Veltra::ModeCount; ++m) {
        if (Veltra::CipherTable[c][m] == nullptr)
            continue;
        if (!modes.empty())
            modes += ", ";
        modes += Veltra::ModeDisplayNames[m];
    }
    return modes;
}

} // namespace

std::string CellChoice::Label() const
{
    // A negative index means nothing is chosen. There is no upper check, so the indexes must
    // otherwise lie within the name tables.
    if (cipher < 0 || mode < 0)
        return "";
    return std::string(Veltra::CipherDisplayNames[cipher]) + " " + Veltra::ModeDisplayNames[mode];
}

bool SameName(const std::string& a, const std::string& b)
{
    return Folded(a) == Folded(b);
}

bool ChooseCell(const Options& options, CellChoice& choice, Problem& problem)
{
    const std::string* cipherName = options.Value("cipher");
    const std::string* modeName = options.Value("mode");
    if (cipherName == nullptr)
        return problem.Set(kExitUsage, "--cipher is missing ('varnel-cli list' shows the catalogue)");

    const int c = FindCipher(*cipherName);
    // A name that is no display name may still be a library name such as aes-256-gcm. That name
    // fixes the mode as well, so it is refused together with --mode.
    if (c < 0) {
        if (modeName != nullptr)
            return problem.Set(kExitUsage,
                               "unknown cipher '" + *cipherName +
                                   "'; with --mode, --cipher takes a name the window shows, such as AES-256");
        if (!Veltra::FindCellByLibraryName(cipherName->c_str(), choice.cipher, choice.mode))
            return problem.Set(kExitUsage, "unknown cipher '" + *cipherName +
                                               "' ('varnel-cli list' shows the catalogue)");
        choice.cell = Veltra::CipherTable[choice.cipher][choice.mode];
        return true;
    }

    int m = -1;
    if (modeName == nullptr) {
        // A cipher with a single mode needs no choice; any other would be a guess.
        for (int k = 0; k < Veltra::ModeCount; ++k) {
            if (Veltra::CipherTable[c][k] == nullptr)
                continue;
            // A second offered mode makes the choice ambiguous, so the search stops here and asks
            // for --mode.
            if (m >= 0)
                return problem.Set(kExitUsage, std::string(Veltra::CipherDisplayNames[c]) +
                                                   " needs --mode, one of: " + OfferedModes(c));
            m = k;
        }
    } else {
        m = FindMode(*modeName);
        // The test for a negative m comes first, so that -1 is not used as a column.
        if (m < 0 || Veltra::CipherTable[c][m] == nullptr)
            return problem.Set(kExitUsage, std::string(Veltra::CipherDisplayNames[c]) + " has no mode '" +
                                               *modeName + "'; it offers: " + OfferedModes(c));
    }
    choice.cipher = c;
    choice.mode = m;
    choice.cell = Veltra::CipherTable[c][m];
    return true;
}

// Digests below first are neither matched nor listed as known. The index stored counts from the
// start of the table, not from first, and stays unchanged on failure.
bool ChooseDigest(const std::string& name, int first, int& index, Problem& problem)
{
    for (int d = first; d < Veltra::DigestCount; ++d) {
        if (SameName(name, Veltra::DigestDisplayNames[d]) || SameName(name, Veltra::DigestNames[d])) {
            index = d;
            return true;
        }
    }
    std::string known;
    for (int d = first; d < Veltra::DigestCount; ++d)
        known += std::string(d > first ? ", " : "") + Veltra::DigestDisplayNames[d];
    return problem.Set(kExitUsage, "unknown digest '" + name + "'; known: " + known);
}

bool ChooseMethod(const std::string& name, int& method, Problem& problem)
{
    for (int k = 0; k < Veltra::KeyMethodCount; ++k) {
        if (SameName(name, Veltra::KeyMethodNames[k])) {
            method = k;
            return true;
        }
    }
    // The names are spelled out here, so this text has to change along with KeyMethodNames.
    return problem.Set(kExitUsage, "unknown method '" + name +
                                       "'; known: scrypt, pbkdf2, pkcs12, bytestokey, random, simple");
}

bool ParseCount(const std::string& option, const std::string& text, uint32_t& value, Problem& problem)
{
    // Ten digits are enough for 2147483647 and keep the sum below far from overflowing 64 bits.
    // Leading zeros count towards the ten.
    if (text.empty() || text.size() > 10)
        return problem.Set(kExitUsage, "--" + option + " takes a whole number, not '" + text + "'");
    uint64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return problem.Set(kExitUsage, "--" + option + " takes a whole number, not '" + text + "'");
        number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    // The limit is that of a signed 32-bit number, although value is unsigned: 2147483647 passes
    // and 2147483648 is refused.
    if (number > INT32_MAX)
        return problem.Set(kExitUsage, "--" + option + " is too large: at most " + std::to_string(INT32_MAX));
    value = static_cast<uint32_t>(number);
    return true;
}
