#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "crypto/catalogue/CipherTable.h"

// What the window and the command line need to know of a catalogue cell or digest beyond the
// tables themselves. A cell the catalogue does not offer is neither AEAD nor wrap and has lengths 0.
namespace Veltra {

// The tag length the AEAD cells produce when none is asked for.
constexpr int kAeadTagLength = 16;

// The longest key and IV of any cell, which the cipher context's arrays are sized for: the 64-byte
// keys of AES-256 XTS and AES-256-SIV and XChaCha20-Poly1305's 24-byte nonce. The command line's
// cells are checked against them where they are listed (CommandLineCiphers.cpp), the library's
// when a cipher is selected (SymCryptoCtx::SelectCipher).
constexpr int kLongestKey = 64;
constexpr int kLongestIv = 24;
// The longest nonce a GCM cell takes: the most bytes an option holds in hex (65534 digits, what an
// AutoBuff holds).
constexpr int kLongestGcmNonce = 32767;
// The most associated-data strings AES-SIV takes: S2V takes 127 strings (RFC 5297 §7), the
// message being the last.
constexpr int kMostSivAadStrings = 126;

// A cell is AEAD when its cipher carries the AEAD flag; key wrap when its mode is the wrap mode.
bool IsAeadCell(Cell cell);
bool IsWrapCell(Cell cell);
// A cell takes an IV unless it is ECB or a key wrap, which start from the wrap's own default IV.
bool CellTakesIv(Cell cell);
int CellKeyLength(Cell cell);
int CellIvLength(Cell cell);
int CellBlockSize(Cell cell);

// The tag and nonce lengths, in bytes, that the AEAD modes allow, by their standards: GCM tags of
// 16, 15, 14, 13, 12, 8 or 4 bytes (NIST SP 800-38D §5.2.1.2) and nonces of any length from 1 byte
// (12 is the standard's choice; kLongestGcmNonce here); CCM tags of 4 to 16 bytes, even, and nonces of 7
// to 13 (SP 800-38C §A.1); OCB tags of 1 to 16 bytes and nonces of 1 to 15 (RFC 7253 §4.2);
// ChaCha20-Poly1305 its 16-byte tag and 12-byte nonce (RFC 8439 §2.8); the command line's AEADs
// their 16-byte tag and one nonce length: AES-GCM-SIV 12 (RFC 8452 §4), XChaCha20-Poly1305 24,
// XAES-256-GCM 24, and AES-SIV none (deterministic). A cipher that is not AEAD allows none. The
// window keeps to the 16-byte tag and the cell's IV length.
struct LengthRange {
    int least = 0;
    int most = 0;

    bool Holds(int length) const { return length >= least && length <= most; }
};
// The key lengths a cipher takes, in bytes: its one length, but 4 to 56 for Blowfish (32 to 448
// bits, Schneier's description), 5 to 16 for CAST5 (40 to 128 bits, RFC 2144 §2.5) and 1 to
// kLongestKey for RC4. CellKeyLength stays the length the window uses.
LengthRange KeyLengths(const EVP_CIPHER* cipher);
LengthRange KeyLengths(Cell cell);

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
// Whether the cipher encrypts the empty message: all but key wrap and XTS.
bool TakesEmptyMessage(const EVP_CIPHER* cipher);
constexpr int64_t kWholeMessageLimit = int64_t{1} << 24;

// The longest message, in bytes, an AEAD cipher's standard allows under a nonce of nonceLength
// bytes: GCM 2^36 - 32 (SP 800-38D §5.2.1.1); ChaCha20-Poly1305, and so XChaCha20-Poly1305,
// 2^38 - 64, as its 32-bit block counter starts at 1 (RFC 8439 §2.8), where the library's counter
// would carry into the nonce; CCM 2^(8 (15 - nonceLength)) - 1, what its length field holds
// (SP 800-38C §A.1). UINT64_MAX for the others: OCB's standard sets no limit, and the whole-message
// ciphers take kWholeMessageLimit.
uint64_t MessageLimit(const EVP_CIPHER* cipher, int nonceLength);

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
