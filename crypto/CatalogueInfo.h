#pragma once

#include <optional>
#include <string>

#include "CipherTable.h"

// What the window and the command line need to know of a catalogue cell or digest beyond the
// tables themselves. A cell the catalogue does not offer is neither AEAD nor wrap and has lengths 0.
namespace Veltra {

// The tag length the AEAD cells produce when none is asked for.
constexpr int kAeadTagLength = 16;

// A cell is AEAD when its cipher carries the AEAD flag; key wrap when its mode is the wrap mode.
bool IsAeadCell(Cell cell);
bool IsWrapCell(Cell cell);
// A cell takes an IV unless it is ECB or a key wrap, which start from the wrap's own default IV.
bool CellTakesIv(Cell cell);
int CellKeyLength(Cell cell);
int CellIvLength(Cell cell);
int CellBlockSize(Cell cell);

// The library's usual name of a cell, in lower case ("aes-256-gcm", "des3-wrap"); empty for none.
std::string CellLibraryName(Cell cell);
// The catalogue cell a library name or alias stands for, ignoring case ("aes-256-gcm",
// "des-ede3-cbc", "id-aes128-wrap-pad", "bf-cbc"). Only catalogue cells are found.
std::optional<Cell> FindCellByLibraryName(const char* name);

// The library's digest of a catalogue digest; null for SipHash and Poly1305, which name no digest.
const EVP_MD* FindDigest(DigestId digest);
// Output bytes of a catalogue digest; 0 for the two MACs.
int DigestSize(DigestId digest);

} // namespace Veltra
