#include "CatalogueInfo.h"

#include <strings.h>

#include <openssl/crypto.h>
#include <openssl/objects.h>

#include "CipherTable.h"
#include "CryptoLibrary.h"

namespace Veltra {

namespace {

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
EVP_CIPHER* FetchSame(const EVP_CIPHER* cell)
{
    if (EVP_CIPHER_get0_provider(cell) != nullptr)
        return nullptr;
    return EVP_CIPHER_fetch(nullptr, EVP_CIPHER_get0_name(cell), nullptr);
}

struct NameSearch {
    const char* wanted;
    bool found;
};

void CompareName(const char* name, void* data)
{
    auto* search = static_cast<NameSearch*>(data);
    if (strcasecmp(name, search->wanted) == 0)
        search->found = true;
}

bool CellHasName(const EVP_CIPHER* cell, const char* name)
{
    if (strcasecmp(EVP_CIPHER_get0_name(cell), name) == 0)
        return true;
    const char* longName = OBJ_nid2ln(EVP_CIPHER_get_nid(cell));
    if (longName != nullptr && strcasecmp(longName, name) == 0)
        return true;
    NameSearch search{name, false};
    EVP_CIPHER* fetched = FetchSame(cell);
    EVP_CIPHER_names_do_all(fetched != nullptr ? fetched : cell, CompareName, &search);
    EVP_CIPHER_free(fetched);
    return search.found;
}

} // namespace

std::string CellLibraryName(const EVP_CIPHER* cell)
{
    if (cell == nullptr)
        return "";
    EVP_CIPHER* fetched = FetchSame(cell);
    std::string name = Lower(EVP_CIPHER_get0_name(fetched != nullptr ? fetched : cell));
    EVP_CIPHER_free(fetched);
    return name;
}

bool FindCellByLibraryName(const char* name, int& cipherIndex, int& modeIndex)
{
    if (name == nullptr || *name == '\0')
        return false;
    for (int c = 0; c < CipherCount; ++c) {
        for (int m = 0; m < ModeCount; ++m) {
            if (CipherTable[c][m] != nullptr && CellHasName(CipherTable[c][m], name)) {
                cipherIndex = c;
                modeIndex = m;
                return true;
            }
        }
    }
    return false;
}

bool CellTakesIv(int modeIndex, const EVP_CIPHER* cell)
{
    return cell != nullptr && modeIndex != kEcb && !IsWrapCell(cell);
}

int CellBlockSize(const EVP_CIPHER* cell)
{
    return cell != nullptr ? EVP_CIPHER_get_block_size(cell) : 0;
}

int DigestSize(int digestIndex)
{
    const EVP_MD* digest = FindDigest(digestIndex);
    return digest != nullptr ? EVP_MD_get_size(digest) : 0;
}

void WipeBytes(void* bytes, size_t count)
{
    OPENSSL_cleanse(bytes, count);
}

} // namespace Veltra
