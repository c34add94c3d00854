/*
 * Answers questions about a cell or digest from OpenSSL's own object for it. A cell for which
 * CellCipher gives null yields 0, false or an empty name, so callers may ask about a pair that has
 * no cipher. Names need more work: FetchSame gets the provider's form of a cipher, and each
 * function that calls it frees the result. FindCellByLibraryName goes the other way, from a name
 * to the cell, by trying the cells one after another.
 */
#include "CatalogueInfo.h"

#include <strings.h>

#include <openssl/objects.h>

namespace Veltra {

namespace {

// Folds A to Z by hand, so the result does not hang on the locale; null gives an empty string.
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
    // A cipher with a provider is a fetched one already. Null means "use the cipher you have",
    // here as after a failed fetch; any other result is the caller's to free.
    if (EVP_CIPHER_get0_provider(cipher) != nullptr)
        return nullptr;
    return EVP_CIPHER_fetch(nullptr, EVP_CIPHER_get0_name(cipher), nullptr);
}

struct NameSearch {
    const char* wanted;
    bool found;
};

// EVP_CIPHER_names_do_all calls this for each name and cannot be stopped early, so found is only
// ever set to true and a later name cannot undo a match.
void CompareName(const char* name, void* data)
{
    auto* search = static_cast<NameSearch*>(data);
    if (strcasecmp(name, search->wanted) == 0)
        search->found = true;
}

bool CipherHasName(const EVP_CIPHER* cipher, const char* name)
{
    // The names the object carries are compared first, so that the fetch is made only when both
    // differ.
    if (strcasecmp(EVP_CIPHER_get0_name(cipher), name) == 0)
        return true;
    const char* longName = OBJ_nid2ln(EVP_CIPHER_get_nid(cipher));
    if (longName != nullptr && strcasecmp(longName, name) == 0)
        return true;
    NameSearch search{name, false};
    EVP_CIPHER* fetched = FetchSame(cipher);
    EVP_CIPHER_names_do_all(fetched != nullptr ? fetched : cipher, CompareName, &search);
    // EVP_CIPHER_free ignores null, so the fallback needs no branch, and the cipher passed in is
    // not freed.
    EVP_CIPHER_free(fetched);
    return search.found;
}

// The 0 for a missing cipher fails both tests below. A test for stream mode would need its own
// null check, as EVP_CIPH_STREAM_CIPHER is 0 too.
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
    // The mode is a number inside the flags, not a bit of its own, so it is masked out and
    // compared whole.
    return (Flags(cell) & EVP_CIPH_MODE) == EVP_CIPH_WRAP_MODE;
}

// Goes by the mode and not by the library's length: a wrap cell answers false even where
// CellIvLength is not 0.
bool CellTakesIv(Cell cell)
{
    return IsOffered(cell) && cell.mode != ModeId::Ecb && !IsWrapCell(cell);
}

int CellKeyLength(Cell cell)
{
    const EVP_CIPHER* cipher = CellCipher(cell);
    return cipher != nullptr ? EVP_CIPHER_get_key_length(cipher) : 0;
}

int CellIvLength(Cell cell)
{
    const EVP_CIPHER* cipher = CellCipher(cell);
    return cipher != nullptr ? EVP_CIPHER_get_iv_length(cipher) : 0;
}

int CellBlockSize(Cell cell)
{
    const EVP_CIPHER* cipher = CellCipher(cell);
    return cipher != nullptr ? EVP_CIPHER_get_block_size(cipher) : 0;
}

std::string CellLibraryName(Cell cell)
{
    const EVP_CIPHER* cipher = CellCipher(cell);
    if (cipher == nullptr)
        return "";
    EVP_CIPHER* fetched = FetchSame(cipher);
    // Lower copies the name, which belongs to the cipher object, before that object is freed.
    std::string name = Lower(EVP_CIPHER_get0_name(fetched != nullptr ? fetched : cipher));
    EVP_CIPHER_free(fetched);
    return name;
}

std::optional<Cell> FindCellByLibraryName(const char* name)
{
    if (name == nullptr || *name == '\0')
        return std::nullopt;
    // When several cells answer to a name, the first in the order of AllCiphers, then AllModes, is
    // returned.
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
    // The range is checked before LibraryName sees the id.
    if (Index(digest) < 0 || Index(digest) >= DigestCount)
        return nullptr;
    return EVP_get_digestbyname(LibraryName(digest));
}

// 0 means either an id out of range or a digest the library does not know by that name.
int DigestSize(DigestId digest)
{
    const EVP_MD* md = FindDigest(digest);
    return md != nullptr ? EVP_MD_get_size(md) : 0;
}

} // namespace Veltra
