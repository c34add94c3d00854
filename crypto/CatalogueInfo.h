#pragma once

#include <cstddef>
#include <string>

#include <openssl/evp.h>

// What the command line needs to know of the catalogue beyond the tables themselves: the
// library's names of its cells, the lengths it lists, and which cells take an IV.
namespace Veltra {

// The tag length the AEAD cells produce when none is asked for.
constexpr int kAeadTagLength = 16;

// The library's usual name of a cell, in lower case ("aes-256-gcm", "des3-wrap"); empty for none.
std::string CellLibraryName(const EVP_CIPHER* cell);
// Finds the catalogue cell a library name or alias stands for, ignoring case
// ("aes-256-gcm", "des-ede3-cbc", "id-aes128-wrap-pad", "bf-cbc"). Only catalogue cells are found.
bool FindCellByLibraryName(const char* name, int& cipherIndex, int& modeIndex);

// A cell takes an IV unless it is ECB or a key wrap, which start from the wrap's own default IV.
bool CellTakesIv(int modeIndex, const EVP_CIPHER* cell);
int CellBlockSize(const EVP_CIPHER* cell);
// Output bytes of catalogue digest d; 0 for the two MACs, which name no digest.
int DigestSize(int digestIndex);

// Overwrites memory that held a secret in a way the compiler keeps.
void WipeBytes(void* bytes, size_t count);

} // namespace Veltra
