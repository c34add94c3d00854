/*
 * Reads the options that shape a MAC or a digest of variable length, and refuses those the chosen
 * algorithm has no use for. ReadMacOptions runs the cipher, length and rounds readers, then
 * fetches the nonce and customisation into the buffers of MacOptions and points the parameters at
 * them. Those buffers must therefore stay alive and unchanged while the parameters are in use.
 * CheckMacKeyLength and ShapedName work from the filled parameters, so they belong after
 * ReadMacOptions.
 */
#include "cli/options/MacOptions.h"

#include <string>

#include "cli/options/Choices.h"
#include "cli/io/DataInput.h"
#include "cli/io/TextForms.h"
#include "crypto/catalogue/CatalogueInfo.h"

namespace {

using Veltra::DigestId;

// Both the range check in ReadRounds and its message use this value, so they change together.
constexpr int32_t kMostRounds = 64;
constexpr int32_t kLeastKmacKey = 4;
constexpr int32_t kMostKmacKey = 512;

bool IsKmac(DigestId d)
{
    return d == DigestId::Kmac128 || d == DigestId::Kmac256;
}

bool TakesCipher(DigestId d)
{
    return d == DigestId::Cmac || d == DigestId::Gmac;
}

// Filters with MacTakesCipher, the test ReadCipher applies to the user's choice, so the message
// names the ciphers that would be accepted.
std::string Ciphers(DigestId d)
{
    std::string names;
    for (const Veltra::CipherId c : Veltra::AllCiphers)
        if (Veltra::MacTakesCipher(d, c))
            names += (names.empty() ? "" : ", ") + std::string(Veltra::DisplayName(c));
    return names;
}

// An option given to an algorithm that takes none such is a mistake worth saying.
bool Refuse(const char* option, DigestId d, Problem& problem)
{
    return problem.Set(kExitUsage,
                       std::string("--") + option + " does not apply to " + Veltra::DisplayName(d));
}

bool ReadCipher(const Options& options, DigestId d, MacOptions& mac, Problem& problem)
{
    // For an algorithm without a cipher, leaving the option out is success and giving it is an
    // error.
    if (!TakesCipher(d))
        return !options.cipher || Refuse("cipher", d, problem);
    if (!options.cipher)
        return problem.Set(kExitUsage, std::string("--cipher is missing: ") + Veltra::DisplayName(d) +
                                           " runs on a block cipher, one of: " + Ciphers(d));
    // The window's name ("AES-128"), or the library's name of one of its cells ("aes-128-cbc").
    std::optional<Veltra::CipherId> c = FindCipherByName(*options.cipher);
    // Only the cipher of the cell is kept: "aes-128-cbc" selects AES-128 and its mode is dropped,
    // as the MAC brings its own way of running the cipher.
    if (!c)
        if (const std::optional<Veltra::Cell> cell = Veltra::FindCellByLibraryName(options.cipher->c_str()))
            c = cell->cipher;
    // Covers a name nobody knows as well as a known cipher this MAC cannot run on. The order
    // matters, since c is dereferenced in the second test.
    if (!c || !Veltra::MacTakesCipher(d, *c))
        return problem.Set(kExitUsage, std::string(Veltra::DisplayName(d)) + " has no cipher '" +
                                           Excerpt(*options.cipher) + "'; it takes: " + Ciphers(d));
    mac.params.cipher = *c;
    return true;
}

bool ReadLength(const Options& options, DigestId d, MacOptions& mac, Problem& problem)
{
    if (!options.length)
        return true;
    const Veltra::OutputLengths lengths = Veltra::AuthOutputLengths(d);
    // A greatest length of 0 marks an algorithm whose output length cannot be chosen.
    if (lengths.most == 0)
        return Refuse("length", d, problem);
    uint32_t length = 0;
    if (!ParseCount("length", *options.length, length, problem))
        return false;
    // ParseCount has capped the number at INT32_MAX, so the cast cannot change it. With onlyEnds
    // the two bounds are the only lengths allowed: bounds of 8 and 16 are worded "8 or 16",
    // otherwise "8 to 16".
    if (!lengths.Holds(static_cast<int32_t>(length)))
        return problem.Set(kExitUsage, std::string("--length: ") + Veltra::DisplayName(d) + " gives " +
                                           (lengths.onlyEnds ? std::to_string(lengths.least) + " or "
                                                             : std::to_string(lengths.least) + " to ") +
                                           std::to_string(lengths.most) + " bytes, not " +
                                           std::to_string(length));
    mac.params.length = static_cast<int32_t>(length);
    return true;
}

// "C-D": SipHash-C-D's compression and finalisation rounds, 1 to kMostRounds each.
bool ReadRounds(const Options& options, DigestId d, MacOptions& mac, Problem& problem)
{
    if (!options.rounds)
        return true;
    if (d != DigestId::SipHash)
        return Refuse("rounds", d, problem);
    const std::string& text = *options.rounds;
    const size_t dash = text.find('-');
    uint32_t c = 0;
    uint32_t f = 0;
    // Takes ParseCount's own messages, which are dropped in favour of one that explains the whole
    // C-D form.
    Problem ignored;
    // "2-4" splits at the first dash into 2 and 4. "-4" fails on its empty first half, and "2-4-1"
    // fails because "4-1" is not a number. The npos test must come first, as the substrings rely
    // on a real position.
    if (dash == std::string::npos || !ParseCount("rounds", text.substr(0, dash), c, ignored) ||
        !ParseCount("rounds", text.substr(dash + 1), f, ignored) || c < 1 || f < 1 || c > kMostRounds ||
        f > kMostRounds)
        return problem.Set(kExitUsage, "--rounds takes C-D, the compression and finalisation rounds, 1 to " +
                                           std::to_string(kMostRounds) + " each (2-4, 1-3, 4-8), not '" +
                                           Excerpt(text) + "'");
    mac.params.cRounds = static_cast<int32_t>(c);
    mac.params.dRounds = static_cast<int32_t>(f);
    return true;
}

} // namespace

bool ReadMacOptions(CommandContext& context, DigestId d, MacOptions& mac, Problem& problem)
{
    const Options& options = context.options;
    // The checks that need only the presence of an option or its short value come before
    // ReadOption is called, so a wrong combination is refused before the nonce or customisation is
    // read.
    if (!ReadCipher(options, d, mac, problem) || !ReadLength(options, d, mac, problem) ||
        !ReadRounds(options, d, mac, problem))
        return false;
    if (options.iv && d != DigestId::Gmac)
        return Refuse("iv", d, problem);
    if (options.custom && !IsKmac(d))
        return Refuse("custom", d, problem);
    if (d == DigestId::Gmac) {
        if (!options.iv)
            return problem.Set(kExitUsage, "--iv is missing: GMAC takes a nonce (12 bytes is GCM's choice)");
        if (!context.input.ReadOption("--iv", *options.iv, mac.iv, problem) ||
            !DecodeHex(mac.iv, "--iv", problem))
            return false;
        if (mac.iv.IsEmpty())
            return problem.Set(kExitBadInput, "--iv is empty: GMAC takes a nonce of 1 byte at least");
        // Taken after DecodeHex has rewritten the buffer in place; a view made earlier would
        // describe the hex text and its length.
        mac.params.iv = mac.iv.Bytes();
    }
    // Used as read, without hex decoding, unlike the nonce. Only KMAC gets this far with the
    // option, as others were refused above.
    if (options.custom) {
        if (!context.input.ReadOption("--custom", *options.custom, mac.custom, problem))
            return false;
        mac.params.custom = mac.custom.Bytes();
    }
    return true;
}

bool CheckMacKeyLength(DigestId d, const MacOptions& mac, int32_t keyLength, Problem& problem)
{
    // Depends on the parameters, such as the cipher of a CMAC, so they must be filled in by now. A
    // result of 0 means there is no single fixed length.
    const int32_t exact = Veltra::ParamMacKeyLength(d, mac.params);
    if (exact != 0 && keyLength != exact)
        return problem.Set(kExitBadInput, "--key has " + ByteCount(keyLength) + "; " + ShapedName(d, mac) +
                                              " takes " + SizedNoun(exact, "key"));
    int32_t least = 1;
    // While this stays 0 there is no range to check, and an algorithm without bounds of its own
    // accepts the key whatever its length. For KMAC a key of 3 bytes fails against 4 to 512.
    int32_t most = 0;
    if (IsKmac(d)) {
        least = kLeastKmacKey;
        most = kMostKmacKey;
    } else if (d == DigestId::Blake2bMac || d == DigestId::Blake2sMac) {
        most = Veltra::AuthOutputLengths(d).most;
    }
    if (most != 0 && (keyLength < least || keyLength > most))
        return problem.Set(kExitBadInput, "--key has " + ByteCount(keyLength) + "; " +
                                              Veltra::DisplayName(d) + " takes " + std::to_string(least) +
                                              " to " + std::to_string(most) + " bytes");
    return true;
}

std::string ShapedName(DigestId d, const MacOptions& mac)
{
    std::string name = Veltra::DisplayName(d);
    if (TakesCipher(d) && mac.params.cipher)
        name += std::string("-") + Veltra::DisplayName(*mac.params.cipher);
    // Round counts appear only when they were set: 1 and 3 give "SipHash-1-3", while a cRounds of
    // 0 leaves the plain name.
    if (d == DigestId::SipHash && mac.params.cRounds != 0)
        name += "-" + std::to_string(mac.params.cRounds) + "-" + std::to_string(mac.params.dRounds);
    return name;
}
