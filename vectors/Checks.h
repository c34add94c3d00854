#pragma once

// The checks a family's records go through, one per kind of primitive, and what they share.

#include <functional>
#include <string>
#include <vector>

#include "Family.h"
#include "crypto/catalogue/CipherTable.h"

namespace vectors {

// How a check finds the key and the IV of a record where the file's form differs from KEY and IV.
using BytesReader = std::function<Bytes(const VectorRecord&)>;

Bytes PlainKey(const VectorRecord& record);
Bytes PlainIv(const VectorRecord& record);
// The Triple-DES files give KEYs (one key three times) or KEY1 to KEY3; the cell of the given row
// takes them when its keying option allows: three keys, two (KEY3 = KEY1), or one.
BytesReader TripleDesKey(Veltra::CipherId row);
BytesReader BlowfishKey();
// The two-key rows of the Triple-DES files (KEY3 = KEY1) as the three keys the three-key cells take:
// the library has no two-key CFB1 or CFB8.
BytesReader TwoKeysAsThree();
// XTS tweak: the given 16 bytes, or the data unit's sequence number as 16 little-endian bytes
// (IEEE 1619 §5.1).
Bytes XtsTweak(const VectorRecord& record);
// The ChaCha20 cell's IV: the 32-bit initial block counter, little-endian, then the 12-byte nonce.
Bytes ChaCha20Iv(const VectorRecord& record);

struct CipherSpec {
    // The catalogue rows that may take the records; each record goes to the one whose cell for
    // mode takes its key's length.
    std::vector<Veltra::CipherId> rows;
    Veltra::ModeId mode = Veltra::ModeId::Ecb;
    BytesReader key = PlainKey;
    BytesReader iv = PlainIv;
    // CFB1 files give their texts as strings of bits.
    bool bitTexts = false;
    // A field giving the text's length in bits, when the file has one (XTS's data unit).
    const char* bitLength = nullptr;
};

Check CipherCheck(CipherSpec spec);
// GCM, CCM, OCB and ChaCha20-Poly1305 files: encryption and decryption of valid rows, refusal
// of invalid ones.
Check AeadCheck(std::vector<Veltra::CipherId> rows, Veltra::ModeId mode);
// RFC 3394 and RFC 5649 wrap (NIST KW, KWP) with the wraps' default IVs.
Check WrapCheck(Veltra::ModeId mode);
// RC4 (RFC 6229 and the package's own file): the keystream from OFFSET on, by dropping that many
// bytes first.
Check Rc4Check();
// Fernet tokens (fernet/*.json): made at the given time with the given IV and opened (generate),
// opened within their maximum age (verify), refused (invalid).
enum class FernetFile { Generate, Verify, Invalid };
Check FernetCheck(FernetFile file);
// Rows of files no catalogue cell can take.
Check SkipAll(std::string reason);

Check DigestCheck(const char* digestName);
Check HmacCheck(const char* digestName);
Check Poly1305Check();

Check Pbkdf2Check(const char* digestName);
Check ScryptCheck();

// The command line's algorithms: CMAC over AES and Triple-DES (SP 800-38B), HKDF (the whole and
// its two steps), KBKDF, X9.63 and SHAKE with the files' output lengths.
Check CmacCheck();
Check HkdfCheck();
Check KbkdfCheck();
Check X963Check();
Check ShakeCheck(const char* digestName);
// The Monte Carlo files: SHA-1 and SHA-2 (SHAVS), SHA-3 and SHAKE (SHA3VS).
Check ShaMonteCheck(const char* digestName);
// One step of SHAVS's Monte Carlo inner loop as its .txt files give it: M and its digest MDi.
Check MonteStepCheck(const char* digestName);
Check Sha3MonteCheck(const char* digestName);
Check ShakeMonteCheck(const char* digestName);

// Shared by the checks: a fault when actual is not expected, naming what was compared.
void ExpectBytes(Tally& tally, const VectorRecord& record, const char* what, const Bytes& actual,
                 const Bytes& expected);

} // namespace vectors
