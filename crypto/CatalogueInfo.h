#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// The tag and nonce lengths, in bytes, that the AEAD modes allow, by their standards: GCM tags of
// 16, 15, 14, 13, 12, 8 or 4 bytes (NIST SP 800-38D §5.2.1.2) and nonces of 1 to 128 bytes (12 is
// the standard's choice, 128 the library's most); CCM tags of 4 to 16 bytes, even, and nonces of 7
// to 13 (SP 800-38C §A.1); OCB tags of 1 to 16 bytes and nonces of 1 to 15 (RFC 7253 §4.2);
// ChaCha20-Poly1305 its 16-byte tag and 12-byte nonce (RFC 8439 §2.8); the command line's AEADs
// their 16-byte tag and one nonce length: AES-GCM-SIV 12 (RFC 8452 §4), XChaCha20-Poly1305 24, and
// AES-SIV none (deterministic). A cipher that is not AEAD allows none. The window keeps to the 16-byte tag
// and the cell's IV length.
struct LengthRange {
    int least = 0;
    int most = 0;

    bool Holds(int length) const { return length >= least && length <= most; }
};
// Longest first; empty for a cipher that is not AEAD.
std::vector<int> TagLengths(const EVP_CIPHER* cipher);
std::vector<int> TagLengths(Cell cell);
LengthRange NonceLengths(const EVP_CIPHER* cipher);
LengthRange NonceLengths(Cell cell);
bool TagLengthAllowed(const EVP_CIPHER* cipher, int length);

// Key wrap, XTS (one data unit), CCM (whose first block holds the message length) and the two SIV
// modes (which read the message twice) work on the whole message in one step, so it cannot come in
// pieces; they take at most kWholeMessageLimit bytes, IEEE 1619's largest XTS data unit of 2^20
// blocks.
bool TakesWholeMessage(const EVP_CIPHER* cipher);
bool TakesWholeMessage(Cell cell);
// Whether the cipher encrypts the empty message: all but key wrap, XTS and OpenSSL 3.0's AES-SIV.
bool TakesEmptyMessage(const EVP_CIPHER* cipher);
constexpr int64_t kWholeMessageLimit = int64_t{1} << 24;

// The library's usual name of a cell, in lower case ("aes-256-gcm", "des3-wrap", "aes-128-gcm-siv");
// empty for none.
std::string CellLibraryName(Cell cell);
// The catalogue cell a library name or alias stands for, ignoring case ("aes-256-gcm",
// "des-ede3-cbc", "id-aes128-wrap-pad", "bf-cbc"), or of CommandLineCells by its name
// ("xchacha20-poly1305"). Only those cells are found.
std::optional<Cell> FindCellByLibraryName(const char* name);

// The library's digest of a catalogue digest; null for SipHash and Poly1305, which name no digest.
// Its provider is loaded first when it is not yet (see LegacyLoading).
const EVP_MD* FindDigest(DigestId digest);
// Output bytes of a catalogue digest; 0 for the two MACs.
int DigestSize(DigestId digest);

} // namespace Veltra
