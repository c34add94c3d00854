/*
 * Answers what the window and the command line ask about a cell, a cipher or a digest: key, nonce
 * and tag lengths, message limits, names. Questions about a cell go through CellCipher, mostly to
 * an overload that judges the library's cipher by its flags, mode or NID; cells whose lengths
 * differ from their cipher's are answered before that. A null cipher gives zero, false or an empty
 * result, but no limit from MessageLimit. Nothing is kept here between calls, yet BuildCipherTable
 * must have run, because until then CellCipher finds no cell.
 */
#include "crypto/catalogue/CatalogueInfo.h"

#include <strings.h>

#include <openssl/objects.h>

#include "crypto/providers/AeadProvider.h"
#include "crypto/catalogue/CommandLineCiphers.h"

namespace Veltra {

namespace {

// Only A to Z change, so the result does not depend on the locale. Null gives an empty string,
// since a std::string must not be built from a null pointer.
std::string Lower(const char* text)
{
    std::string result = text == nullptr ? "" : text;
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// The cells are the library's built-in objects, which carry only their short and long names;
// the aliases live with the provider's fetched form of the same algorithm.
EVP_CIPHER* FetchSame(const EVP_CIPHER* cipher)
{
    // A cipher that already has a provider is itself a fetched form, so null tells the caller to
    // use the one it holds. Otherwise the caller owns the result and must free it.
    if (EVP_CIPHER_get0_provider(cipher) != nullptr)
        return nullptr;
    return EVP_CIPHER_fetch(nullptr, EVP_CIPHER_get0_name(cipher), nullptr);
}

// Carries the wanted name into the library's C callback and the answer back out through its void
// pointer.
struct NameSearch {
    const char* wanted;
    bool found;
};

void CompareName(const char* name, void* data)
{
    auto* search = static_cast<NameSearch*>(data);
    // Only ever sets the flag, so an alias that differs cannot undo an earlier match.
    if (strcasecmp(name, search->wanted) == 0)
        search->found = true;
}

// Tries the cheap comparisons first, the short and then the long name; only when both fail does it
// fetch the cipher to walk its aliases.
bool CipherHasName(const EVP_CIPHER* cipher, const char* name)
{
    if (strcasecmp(EVP_CIPHER_get0_name(cipher), name) == 0)
        return true;
    const char* longName = OBJ_nid2ln(EVP_CIPHER_get_nid(cipher));
    if (longName != nullptr && strcasecmp(longName, name) == 0)
        return true;
    NameSearch search{name, false};
    EVP_CIPHER* fetched = FetchSame(cipher);
    // The original cipher stands in both when no fetch was needed and when the fetch failed. The
    // free below accepts null, so it covers both cases too.
    EVP_CIPHER_names_do_all(fetched != nullptr ? fetched : cipher, CompareName, &search);
    EVP_CIPHER_free(fetched);
    return search.found;
}

// 0 for a cell that is not offered. That has neither the AEAD flag nor the wrap mode, so both
// tests below answer false without a check of their own.
unsigned long Flags(Cell cell)
{
    const EVP_CIPHER* cipher = CellCipher(cell);
    return cipher != nullptr ? EVP_CIPHER_get_flags(cipher) : 0;
}

} // namespace

bool IsAeadCell(Cell cell)
{
    return (Flags(cell) & EVP_CIPH_FLAG_AEAD_CIPHER) != 0;
}

bool IsWrapCell(Cell cell)
{
    // The mode is a number held in several bits of the flags, so it is masked out and compared
    // whole; testing for a shared bit would match other modes.
    return (Flags(cell) & EVP_CIPH_MODE) == EVP_CIPH_WRAP_MODE;
}

// The wrap test is needed besides the length, as the library reports an IV length for wrap ciphers
// as well.
bool CellTakesIv(Cell cell)
{
    // SIV is deterministic here: its associated data is the AAD alone, with no nonce.
    // RC4 has no IV at all.
    return IsOffered(cell) && cell.mode != ModeId::Ecb && cell.mode != ModeId::Siv && !IsWrapCell(cell) &&
           CellIvLength(cell) > 0;
}

// The command line's cells by their list, where XChaCha20-Poly1305's nonce is longer than its
// cipher's; the others by the library.
int CellKeyLength(Cell cell)
{
    const EVP_CIPHER* cipher = CellCipher(cell);
    if (cipher == nullptr)
        return 0;
    // Past the null check the cell is offered, so one that is not the window's must be in the
    // command line's list.
    return IsWindowCell(cell) ? EVP_CIPHER_get_key_length(cipher) : CommandLineKeyLength(cell);
}

int CellIvLength(Cell cell)
{
    const EVP_CIPHER* cipher = CellCipher(cell);
    if (cipher == nullptr)
        return 0;
    return IsWindowCell(cell) ? EVP_CIPHER_get_iv_length(cipher) : CommandLineIvLength(cell);
}

int CellBlockSize(Cell cell)
{
    const EVP_CIPHER* cipher = CellCipher(cell);
    return cipher != nullptr ? EVP_CIPHER_get_block_size(cipher) : 0;
}

LengthRange KeyLengths(const EVP_CIPHER* cipher)
{
    // The empty range is 0 to 0: Holds refuses every length except 0.
    if (cipher == nullptr)
        return {};
    // Chosen by NID because the cipher object reports just one default key length, even where the
    // algorithm takes a range.
    switch (EVP_CIPHER_get_nid(cipher)) {
    case NID_bf_ecb:
    case NID_bf_cbc:
    case NID_bf_cfb64:
    case NID_bf_ofb64:
        return {4, 56};
    case NID_cast5_ecb:
    case NID_cast5_cbc:
    case NID_cast5_cfb64:
    case NID_cast5_ofb64:
        return {5, 16};
    case NID_rc4:
        return {1, kLongestKey};
    default:
        return {EVP_CIPHER_get_key_length(cipher), EVP_CIPHER_get_key_length(cipher)};
    }
}

LengthRange KeyLengths(Cell cell)
{
    // RC4 is the one command-line cell with a range of lengths, so it goes on to the switch above;
    // the others have the single length of their list.
    if (!IsWindowCell(cell) && cell != kRc4)
        return {CellKeyLength(cell), CellKeyLength(cell)};
    return KeyLengths(CellCipher(cell));
}

std::vector<int> TagLengths(const EVP_CIPHER* cipher)
{
    if (cipher == nullptr || (EVP_CIPHER_get_flags(cipher) & EVP_CIPH_FLAG_AEAD_CIPHER) == 0)
        return {};
    switch (EVP_CIPHER_get_mode(cipher)) {
    case EVP_CIPH_GCM_MODE:
        return {16, 15, 14, 13, 12, 8, 4};
    case EVP_CIPH_CCM_MODE:
        return {16, 14, 12, 10, 8, 6, 4};
    case EVP_CIPH_OCB_MODE:
        return {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    // AEAD ciphers with no case of their own, ChaCha20-Poly1305 among them, have the full tag
    // only.
    default:
        return {kAeadTagLength};
    }
}

std::vector<int> TagLengths(Cell cell)
{
    // XAES-256-GCM's tag is GCM's whole one.
    if (cell == kXAes256Gcm)
        return IsOffered(cell) ? std::vector<int>{kAeadTagLength} : std::vector<int>{};
    return TagLengths(CellCipher(cell));
}

LengthRange NonceLengths(const EVP_CIPHER* cipher)
{
    if (cipher == nullptr || (EVP_CIPHER_get_flags(cipher) & EVP_CIPH_FLAG_AEAD_CIPHER) == 0)
        return {};
    switch (EVP_CIPHER_get_mode(cipher)) {
    case EVP_CIPH_GCM_MODE:
        return {1, kLongestGcmNonce};
    case EVP_CIPH_CCM_MODE:
        return {7, 13};
    case EVP_CIPH_OCB_MODE:
        return {1, 15};
    default:
        return {EVP_CIPHER_get_iv_length(cipher), EVP_CIPHER_get_iv_length(cipher)};
    }
}

// The two extended-nonce cells are answered from constants, and only while offered; otherwise they
// fall through to the null cipher's 0 to 0.
LengthRange NonceLengths(Cell cell)
{
    if (cell == kXChaCha20Poly1305 && IsOffered(cell))
        return {kXChaChaNonceLength, kXChaChaNonceLength};
    if (cell == kXAes256Gcm && IsOffered(cell))
        return {kXAesNonceLength, kXAesNonceLength};
    return NonceLengths(CellCipher(cell));
}

// Length is in bytes. For CCM 12 is allowed and 13 is not, while GCM takes both; a cipher that is
// not AEAD has an empty list, so every length is refused.
bool TagLengthAllowed(const EVP_CIPHER* cipher, int length)
{
    for (const int allowed : TagLengths(cipher))
        if (allowed == length)
            return true;
    return false;
}

bool TakesWholeMessage(const EVP_CIPHER* cipher)
{
    if (cipher == nullptr)
        return false;
    const int mode = EVP_CIPHER_get_mode(cipher);
    return mode == EVP_CIPH_WRAP_MODE || mode == EVP_CIPH_XTS_MODE || mode == EVP_CIPH_CCM_MODE ||
           mode == EVP_CIPH_SIV_MODE || mode == kGcmSivMode;
}

bool TakesEmptyMessage(const EVP_CIPHER* cipher)
{
    if (cipher == nullptr)
        return false;
    const int mode = EVP_CIPHER_get_mode(cipher);
    // A wrap or an XTS data unit has one block at least.
    return mode != EVP_CIPH_WRAP_MODE && mode != EVP_CIPH_XTS_MODE;
}

uint64_t MessageLimit(const EVP_CIPHER* cipher, int nonceLength)
{
    if (cipher == nullptr || (EVP_CIPHER_get_flags(cipher) & EVP_CIPH_FLAG_AEAD_CIPHER) == 0)
        return UINT64_MAX;
    switch (EVP_CIPHER_get_mode(cipher)) {
    case EVP_CIPH_GCM_MODE:
        // 2^32 - 2 counter blocks of 16 bytes are left for the message: 2^36 - 32.
        return (uint64_t{1} << 36) - 32;
    // The AEAD check above has already turned bare ChaCha20 away, so the stream mode can stand for
    // the Poly1305 form here.
    case EVP_CIPH_STREAM_CIPHER: // ChaCha20-Poly1305
        return (uint64_t{1} << 38) - 64;
    case EVP_CIPH_CCM_MODE:
        // A 13-byte nonce leaves 2 length bytes, so 2^16 - 1 = 65535 bytes; 12 leaves 3, so 2^24 -
        // 1. A 7-byte nonce would shift by 64, which is undefined for a 64-bit value, and its
        // limit is UINT64_MAX anyway.
        return nonceLength > 7 && nonceLength < 15 ? (uint64_t{1} << (8 * (15 - nonceLength))) - 1
                                                   : UINT64_MAX;
    default:
        return UINT64_MAX;
    }
}

bool TakesWholeMessage(Cell cell)
{
    return TakesWholeMessage(CellCipher(cell));
}

std::string CellLibraryName(Cell cell)
{
    if (const char* name = CommandLineCipherName(cell))
        return name;
    const EVP_CIPHER* cipher = CellCipher(cell);
    if (cipher == nullptr)
        return "";
    EVP_CIPHER* fetched = FetchSame(cipher);
    // The name belongs to the cipher, so it is copied into a string before the fetched form is
    // freed.
    std::string name = Lower(EVP_CIPHER_get0_name(fetched != nullptr ? fetched : cipher));
    EVP_CIPHER_free(fetched);
    return name;
}

std::optional<Cell> FindCellByLibraryName(const char* name)
{
    if (name == nullptr || *name == '\0')
        return std::nullopt;
    // A name from the command line's list ends the search here, even when its cell turns out not
    // to be offered.
    for (const Cell cell : CommandLineCells)
        if (strcasecmp(CommandLineCipherName(cell), name) == 0)
            return IsOffered(cell) ? std::optional<Cell>(cell) : std::nullopt;
    // The library's table of names and aliases knows most names without fetching a cipher, which
    // would build the provider's whole method store; a name it knows is found or not by its NID.
    if (const EVP_CIPHER* known = EVP_get_cipherbyname(name)) {
        const int nid = EVP_CIPHER_get_nid(known);
        for (CipherId c : AllCiphers) {
            for (ModeId m : AllModes) {
                const EVP_CIPHER* cipher = CellCipher({c, m});
                // Ciphers without a NID all report NID_undef, so without this test two unrelated
                // ones would count as equal.
                if (nid != NID_undef && cipher != nullptr && EVP_CIPHER_get_nid(cipher) == nid)
                    return Cell{c, m};
            }
        }
        // The library knows the name but the catalogue has no such cell; stopping here spares the
        // slow search below.
        return std::nullopt;
    }
    // Reached for names the library's table lacks. Each cell is compared by all its names, which
    // may fetch it, and the first match in row and then mode order wins.
    for (CipherId c : AllCiphers) {
        for (ModeId m : AllModes) {
            const Cell cell{c, m};
            const EVP_CIPHER* cipher = CellCipher(cell);
            if (cipher != nullptr && CipherHasName(cipher, name))
                return cell;
        }
    }
    return std::nullopt;
}

const EVP_MD* FindDigest(DigestId digest)
{
    // LibraryName indexes its arrays unchecked, so a value cast from outside the enum must stop
    // here. With 17 window digests and 10 more, 0 to 26 pass.
    if (Index(digest) < 0 || Index(digest) >= DigestCount + static_cast<int>(std::size(MoreDigests)))
        return nullptr;
    // A digest of the legacy provider is refused when it is used, should its provider be missing.
    static_cast<void>(ReadyProvider(digest));
    return EVP_get_digestbyname(LibraryName(digest));
}

int DigestSize(DigestId digest)
{
    const EVP_MD* md = FindDigest(digest);
    return md != nullptr ? EVP_MD_get_size(md) : 0;
}

} // namespace Veltra
