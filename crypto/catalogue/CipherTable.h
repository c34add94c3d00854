#pragma once

#include <iterator>

#include <openssl/evp.h>

namespace Veltra {

// The catalogue's ciphers (rows), modes (columns) and digests, each listed once, in the order the
// window lists them: the name in code, the text shown and, for a digest, the name the library
// knows it by. The enums, the counts and the name tables below are made from these lists, so a
// cipher is added by one line here; CipherTable.cpp then does not compile until its cells are
// listed there.
#define VELTRA_CIPHERS(CIPHER)                                                                               \
    CIPHER(ChaCha20, "ChaCha20")                                                                             \
    CIPHER(Aes128, "AES-128")                                                                                \
    CIPHER(Aes192, "AES-192")                                                                                \
    CIPHER(Aes256, "AES-256")                                                                                \
    CIPHER(Aria128, "ARIA-128")                                                                              \
    CIPHER(Aria192, "ARIA-192")                                                                              \
    CIPHER(Aria256, "ARIA-256")                                                                              \
    CIPHER(Blowfish, "Blowfish")                                                                             \
    CIPHER(Cast5, "Cast5")                                                                                   \
    CIPHER(Camellia128, "Camellia-128")                                                                      \
    CIPHER(Camellia192, "Camellia-192")                                                                      \
    CIPHER(Camellia256, "Camellia-256")                                                                      \
    CIPHER(Sm4, "SM4")                                                                                       \
    CIPHER(Idea, "IDEA")                                                                                     \
    CIPHER(Seed, "Seed")                                                                                     \
    CIPHER(TripleDes3Keys, "3 Keys Triple-DES")                                                              \
    CIPHER(TripleDes2Keys, "2 Keys Triple-DES")                                                              \
    CIPHER(Desx, "DESX")                                                                                     \
    CIPHER(Des, "DES")

// Poly1305 and Stream ("-", the bare stream cipher) are ChaCha20's alone. CFB is full-block
// feedback; CFB1 and CFB8 are 1-bit and 8-bit feedback.
#define VELTRA_MODES(MODE)                                                                                   \
    MODE(Poly1305, "Poly1305")                                                                               \
    MODE(Stream, "-")                                                                                        \
    MODE(Ocb, "OCB")                                                                                         \
    MODE(Gcm, "GCM")                                                                                         \
    MODE(Ccm, "CCM")                                                                                         \
    MODE(Ofb, "OFB")                                                                                         \
    MODE(Cfb, "CFB")                                                                                         \
    MODE(Cfb1, "CFB1")                                                                                       \
    MODE(Cfb8, "CFB8")                                                                                       \
    MODE(Ctr, "CTR")                                                                                         \
    MODE(Cbc, "CBC")                                                                                         \
    MODE(Ecb, "ECB")                                                                                         \
    MODE(Wrap, "Wrap")                                                                                       \
    MODE(WrapPad, "Wrap Pad")                                                                                \
    MODE(Xts, "XTS")

// SipHash and Poly1305 are MACs: the library knows no digest by their names.
#define VELTRA_DIGESTS(DIGEST)                                                                               \
    DIGEST(SipHash, "SipHash", "SipHash")                                                                    \
    DIGEST(Poly1305, "Poly1305", "Poly1305")                                                                 \
    DIGEST(Blake2s, "Blake2-S", "blake2s256")                                                                \
    DIGEST(Blake2b, "Blake2-B", "blake2b512")                                                                \
    DIGEST(Sha3_224, "SHA3-224", "sha3-224")                                                                 \
    DIGEST(Sha3_256, "SHA3-256", "sha3-256")                                                                 \
    DIGEST(Sha3_384, "SHA3-384", "sha3-384")                                                                 \
    DIGEST(Sha3_512, "SHA3-512", "sha3-512")                                                                 \
    DIGEST(Sha224, "SHA-224", "sha224")                                                                      \
    DIGEST(Sha256, "SHA-256", "sha256")                                                                      \
    DIGEST(Sha384, "SHA-384", "sha384")                                                                      \
    DIGEST(Sha512, "SHA-512", "sha512")                                                                      \
    DIGEST(Sm3, "SM3", "sm3")                                                                                \
    DIGEST(Sha1, "SHA-1", "sha1")                                                                            \
    DIGEST(Ripemd160, "RipeMD160", "ripemd160")                                                              \
    DIGEST(Whirlpool, "Whirlpool", "whirlpool")                                                              \
    DIGEST(Md5, "MD5", "md5")

// Ciphers and modes beyond the window's catalogue, which only the command line offers: AES-GCM-SIV
// (RFC 8452), AES-SIV (RFC 5297), XChaCha20-Poly1305, RC4 and XAES-256-GCM. Their enumerators
// follow the window's, so that AllCiphers, AllModes, the counts and the window's lists stay as
// they are.
#define VELTRA_MORE_CIPHERS(CIPHER)                                                                          \
    CIPHER(XChaCha20, "XChaCha20")                                                                           \
    CIPHER(Rc4, "RC4")                                                                                       \
    CIPHER(XAes256, "XAES-256")
#define VELTRA_MORE_MODES(MODE)                                                                              \
    MODE(GcmSiv, "GCM-SIV")                                                                                  \
    MODE(Siv, "SIV")

// Digests and MACs beyond the window's, which only the command line offers, after the window's so
// that AllDigests and the window's lists stay as they are: SHA-512/t (FIPS 180-4 §5.3.6), the
// SHAKE functions with any output length (FIPS 202), and the MACs the library's EVP_MAC interface
// names, which take parameters the window has no control for (a cipher, an IV, a customisation
// string, an output length). A MAC's library name is its EVP_MAC name.
#define VELTRA_MORE_DIGESTS(DIGEST)                                                                          \
    DIGEST(Sha512_224, "SHA-512/224", "sha512-224")                                                          \
    DIGEST(Sha512_256, "SHA-512/256", "sha512-256")                                                          \
    DIGEST(Shake128, "SHAKE128", "shake128")                                                                 \
    DIGEST(Shake256, "SHAKE256", "shake256")                                                                 \
    DIGEST(Cmac, "CMAC", "CMAC")                                                                             \
    DIGEST(Gmac, "GMAC", "GMAC")                                                                             \
    DIGEST(Kmac128, "KMAC128", "KMAC128")                                                                    \
    DIGEST(Kmac256, "KMAC256", "KMAC256")                                                                    \
    DIGEST(Blake2bMac, "BLAKE2b-MAC", "BLAKE2BMAC")                                                          \
    DIGEST(Blake2sMac, "BLAKE2s-MAC", "BLAKE2SMAC")

#define VELTRA_NAME(name, ...) name,
#define VELTRA_DISPLAY_TEXT(name, text, ...) text,
#define VELTRA_LIBRARY_NAME(name, text, libraryName) libraryName,
#define VELTRA_CIPHER_ID(name, ...) CipherId::name,
#define VELTRA_MODE_ID(name, ...) ModeId::name,
#define VELTRA_DIGEST_ID(name, ...) DigestId::name,

enum class CipherId : int { VELTRA_CIPHERS(VELTRA_NAME) VELTRA_MORE_CIPHERS(VELTRA_NAME) };
enum class ModeId : int { VELTRA_MODES(VELTRA_NAME) VELTRA_MORE_MODES(VELTRA_NAME) };
enum class DigestId : int { VELTRA_DIGESTS(VELTRA_NAME) VELTRA_MORE_DIGESTS(VELTRA_NAME) };

// Every row, column and digest in list order, for loops.
inline constexpr CipherId AllCiphers[] = {VELTRA_CIPHERS(VELTRA_CIPHER_ID)};
inline constexpr ModeId AllModes[] = {VELTRA_MODES(VELTRA_MODE_ID)};
inline constexpr DigestId AllDigests[] = {VELTRA_DIGESTS(VELTRA_DIGEST_ID)};

inline constexpr const char* CipherDisplayNames[] = {VELTRA_CIPHERS(VELTRA_DISPLAY_TEXT)};
inline constexpr const char* ModeDisplayNames[] = {VELTRA_MODES(VELTRA_DISPLAY_TEXT)};
inline constexpr const char* DigestDisplayNames[] = {VELTRA_DIGESTS(VELTRA_DISPLAY_TEXT)};
inline constexpr const char* MoreCipherDisplayNames[] = {VELTRA_MORE_CIPHERS(VELTRA_DISPLAY_TEXT)};
inline constexpr const char* MoreModeDisplayNames[] = {VELTRA_MORE_MODES(VELTRA_DISPLAY_TEXT)};
// The names the library looks the digests up by, index-aligned with DigestDisplayNames.
inline constexpr const char* DigestNames[] = {VELTRA_DIGESTS(VELTRA_LIBRARY_NAME)};
inline constexpr DigestId MoreDigests[] = {VELTRA_MORE_DIGESTS(VELTRA_DIGEST_ID)};
inline constexpr const char* MoreDigestDisplayNames[] = {VELTRA_MORE_DIGESTS(VELTRA_DISPLAY_TEXT)};
inline constexpr const char* MoreDigestNames[] = {VELTRA_MORE_DIGESTS(VELTRA_LIBRARY_NAME)};

#undef VELTRA_NAME
#undef VELTRA_DISPLAY_TEXT
#undef VELTRA_LIBRARY_NAME
#undef VELTRA_CIPHER_ID
#undef VELTRA_MODE_ID
#undef VELTRA_DIGEST_ID
#undef VELTRA_CIPHERS
#undef VELTRA_MODES
#undef VELTRA_DIGESTS
#undef VELTRA_MORE_CIPHERS
#undef VELTRA_MORE_MODES
#undef VELTRA_MORE_DIGESTS

constexpr int CipherCount = static_cast<int>(std::size(AllCiphers));
constexpr int ModeCount = static_cast<int>(std::size(AllModes));
constexpr int DigestCount = static_cast<int>(std::size(AllDigests));

// Positions in the tables and in the window's lists, which keep the catalogue's order.
constexpr int Index(CipherId cipher)
{
    return static_cast<int>(cipher);
}
constexpr int Index(ModeId mode)
{
    return static_cast<int>(mode);
}
constexpr int Index(DigestId digest)
{
    return static_cast<int>(digest);
}

constexpr const char* DisplayName(CipherId cipher)
{
    return Index(cipher) < CipherCount ? CipherDisplayNames[Index(cipher)]
                                       : MoreCipherDisplayNames[Index(cipher) - CipherCount];
}
constexpr const char* DisplayName(ModeId mode)
{
    return Index(mode) < ModeCount ? ModeDisplayNames[Index(mode)]
                                   : MoreModeDisplayNames[Index(mode) - ModeCount];
}
constexpr const char* DisplayName(DigestId digest)
{
    return Index(digest) < DigestCount ? DigestDisplayNames[Index(digest)]
                                       : MoreDigestDisplayNames[Index(digest) - DigestCount];
}
constexpr const char* LibraryName(DigestId digest)
{
    return Index(digest) < DigestCount ? DigestNames[Index(digest)]
                                       : MoreDigestNames[Index(digest) - DigestCount];
}

// A cipher and one of its modes: the cell CipherTable[cipher][mode].
struct Cell {
    CipherId cipher;
    ModeId mode;

    friend constexpr bool operator==(Cell, Cell) = default;
};

// The cells beyond the window's catalogue, in the order the command line lists them. AES-SIV's key
// is twice the AES key, as the library names it.
inline constexpr Cell CommandLineCells[] = {
    {CipherId::Aes128, ModeId::GcmSiv}, {CipherId::Aes256, ModeId::GcmSiv},
    {CipherId::Aes128, ModeId::Siv},    {CipherId::Aes192, ModeId::Siv},
    {CipherId::Aes256, ModeId::Siv},    {CipherId::XChaCha20, ModeId::Poly1305},
    {CipherId::Rc4, ModeId::Stream},    {CipherId::XAes256, ModeId::Gcm},
};

// [cipher][mode]; a null cell is a combination that is not offered.
extern const EVP_CIPHER* CipherTable[CipherCount][ModeCount];

// The library's cipher for a cell, of the window's catalogue or of CommandLineCells (fetched when
// first asked for); null when neither offers the cell.
const EVP_CIPHER* CellCipher(Cell cell);
bool IsOffered(Cell cell);
// Whether the cell is one of the window's catalogue.
bool IsWindowCell(Cell cell);

// When OpenSSL's legacy provider, home of Blowfish, CAST5, SEED, DES, DESX and some digests, is
// loaded: with the others (the window offers every cell from the start), or the first time a cell
// or digest of it is selected (a command-line run uses one, and loading costs about a third of its
// start-up).
enum class LegacyLoading { AtStart, WhenUsed };

// Loads the default provider, our IDEA provider and (as asked) the legacy one, then fills
// CipherTable. Returns false (and leaves the table empty) when a provider cannot be loaded;
// ProviderError() (Providers.h) then names it. Must run before anything reads the table. Asked
// again, it only loads what is still missing.
[[nodiscard]] bool BuildCipherTable(LegacyLoading legacy = LegacyLoading::AtStart);
// Makes a built table's cells of the cipher, or the digest, usable: loads the legacy provider when
// they live there. False when that provider cannot be loaded.
[[nodiscard]] bool ReadyProvider(CipherId cipher);
[[nodiscard]] bool ReadyProvider(DigestId digest);
// Frees the fetched ciphers and unloads the providers.
void ReleaseCipherTable();

} // namespace Veltra
