/*
 * Holds the grid of cipher objects, cipher by mode, together with the name lists that share its
 * row and column order. BuildCipherTable empties the grid, loads the providers and lets the fill
 * functions write their rows through Put; a cell that none of them writes stays null, which means
 * the combination is not offered. ReleaseCipherTable empties the grid again and unloads the
 * providers. g_built ties the two together: a second build does nothing until a release has come
 * between.
 */
#include "CipherTable.h"

#include "Providers.h"

namespace Veltra {

// Entry i names row i of CipherTable. The fill functions write the same row numbers as plain
// literals (13 is IDEA, 18 is DES), so moving a name here means renumbering its Put calls too. A
// name left out would go unnoticed by the compiler and leave a null pointer at the end.
const char* const CipherDisplayNames[CipherCount] = {
    "ChaCha20",          "AES-128",           "AES-192",  "AES-256", "ARIA-128",
    "ARIA-192",          "ARIA-256",          "Blowfish", "Cast5",   "Camellia-128",
    "Camellia-192",      "Camellia-256",      "SM4",      "IDEA",    "Seed",
    "3 Keys Triple-DES", "2 Keys Triple-DES", "DESX",     "DES",
};

// Indexed by ModeIndex. The "-" at kStream stands for a cipher without a mode, which is ChaCha20
// without its Poly1305 tag.
const char* const ModeDisplayNames[ModeCount] = {
    "Poly1305", "-",   "OCB", "GCM", "CCM",  "OFB",      "CFB", "CFB1",
    "CFB8",     "CTR", "CBC", "ECB", "Wrap", "Wrap Pad", "XTS",
};

const char* const DigestDisplayNames[DigestCount] = {
    "SipHash",  "Poly1305", "Blake2-S",  "Blake2-B",  "SHA3-224", "SHA3-256",
    "SHA3-384", "SHA3-512", "SHA-224",   "SHA-256",   "SHA-384",  "SHA-512",
    "SM3",      "SHA-1",    "RipeMD160", "Whirlpool", "MD5",
};

// Runs parallel to DigestDisplayNames, so both must change together: index 9 shows "SHA-256" and
// is looked up as "sha256". These spellings go to OpenSSL's lookup by name; the first two entries
// are MACs and find no digest there.
const char* const DigestNames[DigestCount] = {
    "SipHash",  "Poly1305", "blake2s256", "blake2b512", "sha3-224", "sha3-256",
    "sha3-384", "sha3-512", "sha224",     "sha256",     "sha384",   "sha512",
    "sm3",      "sha1",     "ripemd160",  "whirlpool",  "md5",
};

// The EVP_* functions return pointers to objects that OpenSSL keeps, so those cells are borrowed
// and must not be freed through the table.
const EVP_CIPHER* CipherTable[CipherCount][ModeCount] = {};

namespace {

// True only from a successful build to the next release; a failed build leaves it false, so the
// next call tries again.
bool g_built = false;

// Indexes without a range check: the row must be 0 to 18 and the mode a ModeIndex value. Storing
// null is the same as not offering the cell.
void Put(int row, int mode, const EVP_CIPHER* cipher)
{
    CipherTable[row][mode] = cipher;
}

// Rows 1 to 3, one for each key size.
void FillAes()
{
    Put(1, kOcb, EVP_aes_128_ocb());
    Put(1, kGcm, EVP_aes_128_gcm());
    Put(1, kCcm, EVP_aes_128_ccm());
    Put(1, kOfb, EVP_aes_128_ofb());
    // In cfb128 the feedback is the whole 16-byte block; cfb1 and cfb8 feed back one bit or one
    // byte per cipher call and are much slower.
    Put(1, kCfb, EVP_aes_128_cfb128());
    Put(1, kCfb1, EVP_aes_128_cfb1());
    Put(1, kCfb8, EVP_aes_128_cfb8());
    Put(1, kCtr, EVP_aes_128_ctr());
    Put(1, kCbc, EVP_aes_128_cbc());
    Put(1, kEcb, EVP_aes_128_ecb());
    Put(1, kWrap, EVP_aes_128_wrap());
    // Plain wrap takes only input in multiples of 8 bytes, from 16 up; the padded form also takes
    // other lengths.
    Put(1, kWrapPad, EVP_aes_128_wrap_pad());
    Put(1, kXts, EVP_aes_128_xts());

    // This row has no XTS cell, since XTS is defined for AES-128 and AES-256 only.
    Put(2, kOcb, EVP_aes_192_ocb());
    Put(2, kGcm, EVP_aes_192_gcm());
    Put(2, kCcm, EVP_aes_192_ccm());
    Put(2, kOfb, EVP_aes_192_ofb());
    Put(2, kCfb, EVP_aes_192_cfb128());
    Put(2, kCfb1, EVP_aes_192_cfb1());
    Put(2, kCfb8, EVP_aes_192_cfb8());
    Put(2, kCtr, EVP_aes_192_ctr());
    Put(2, kCbc, EVP_aes_192_cbc());
    Put(2, kEcb, EVP_aes_192_ecb());
    Put(2, kWrap, EVP_aes_192_wrap());
    Put(2, kWrapPad, EVP_aes_192_wrap_pad());

    Put(3, kOcb, EVP_aes_256_ocb());
    Put(3, kGcm, EVP_aes_256_gcm());
    Put(3, kCcm, EVP_aes_256_ccm());
    Put(3, kOfb, EVP_aes_256_ofb());
    Put(3, kCfb, EVP_aes_256_cfb128());
    Put(3, kCfb1, EVP_aes_256_cfb1());
    Put(3, kCfb8, EVP_aes_256_cfb8());
    Put(3, kCtr, EVP_aes_256_ctr());
    Put(3, kCbc, EVP_aes_256_cbc());
    Put(3, kEcb, EVP_aes_256_ecb());
    Put(3, kWrap, EVP_aes_256_wrap());
    Put(3, kWrapPad, EVP_aes_256_wrap_pad());
    Put(3, kXts, EVP_aes_256_xts());
}

// Rows 4 to 6. OCB, both wraps and XTS stay null here.
void FillAria()
{
    Put(4, kGcm, EVP_aria_128_gcm());
    Put(4, kCcm, EVP_aria_128_ccm());
    Put(4, kOfb, EVP_aria_128_ofb());
    Put(4, kCfb, EVP_aria_128_cfb128());
    Put(4, kCfb1, EVP_aria_128_cfb1());
    Put(4, kCfb8, EVP_aria_128_cfb8());
    Put(4, kCtr, EVP_aria_128_ctr());
    Put(4, kCbc, EVP_aria_128_cbc());
    Put(4, kEcb, EVP_aria_128_ecb());

    Put(5, kGcm, EVP_aria_192_gcm());
    Put(5, kCcm, EVP_aria_192_ccm());
    Put(5, kOfb, EVP_aria_192_ofb());
    Put(5, kCfb, EVP_aria_192_cfb128());
    Put(5, kCfb1, EVP_aria_192_cfb1());
    Put(5, kCfb8, EVP_aria_192_cfb8());
    Put(5, kCtr, EVP_aria_192_ctr());
    Put(5, kCbc, EVP_aria_192_cbc());
    Put(5, kEcb, EVP_aria_192_ecb());

    Put(6, kGcm, EVP_aria_256_gcm());
    Put(6, kCcm, EVP_aria_256_ccm());
    Put(6, kOfb, EVP_aria_256_ofb());
    Put(6, kCfb, EVP_aria_256_cfb128());
    Put(6, kCfb1, EVP_aria_256_cfb1());
    Put(6, kCfb8, EVP_aria_256_cfb8());
    Put(6, kCtr, EVP_aria_256_ctr());
    Put(6, kCbc, EVP_aria_256_cbc());
    Put(6, kEcb, EVP_aria_256_ecb());
}

// Rows 9 to 11, with no AEAD mode. Rows 7 and 8 before them are written by FillOthers.
void FillCamellia()
{
    Put(9, kOfb, EVP_camellia_128_ofb());
    Put(9, kCfb, EVP_camellia_128_cfb128());
    Put(9, kCfb1, EVP_camellia_128_cfb1());
    Put(9, kCfb8, EVP_camellia_128_cfb8());
    Put(9, kCtr, EVP_camellia_128_ctr());
    Put(9, kCbc, EVP_camellia_128_cbc());
    Put(9, kEcb, EVP_camellia_128_ecb());

    Put(10, kOfb, EVP_camellia_192_ofb());
    Put(10, kCfb, EVP_camellia_192_cfb128());
    Put(10, kCfb1, EVP_camellia_192_cfb1());
    Put(10, kCfb8, EVP_camellia_192_cfb8());
    Put(10, kCtr, EVP_camellia_192_ctr());
    Put(10, kCbc, EVP_camellia_192_cbc());
    Put(10, kEcb, EVP_camellia_192_ecb());

    Put(11, kOfb, EVP_camellia_256_ofb());
    Put(11, kCfb, EVP_camellia_256_cfb128());
    Put(11, kCfb1, EVP_camellia_256_cfb1());
    Put(11, kCfb8, EVP_camellia_256_cfb8());
    Put(11, kCtr, EVP_camellia_256_ctr());
    Put(11, kCbc, EVP_camellia_256_cbc());
    Put(11, kEcb, EVP_camellia_256_ecb());
}

void FillOthers()
{
    // The AEAD form sits in the kPoly1305 column, as if Poly1305 were a mode of row 0. The two
    // cells differ in IV length: 12 bytes for the AEAD, 16 for OpenSSL's plain ChaCha20, whose IV
    // also carries the block counter.
    Put(0, kPoly1305, EVP_chacha20_poly1305());
    Put(0, kStream, EVP_chacha20());

    Put(7, kOfb, EVP_bf_ofb());
    // Blowfish has 8-byte blocks, so its full-block feedback is cfb64. It shares the kCfb column
    // with the cfb128 of the 16-byte block ciphers.
    Put(7, kCfb, EVP_bf_cfb64());
    Put(7, kCbc, EVP_bf_cbc());
    Put(7, kEcb, EVP_bf_ecb());

    Put(8, kOfb, EVP_cast5_ofb());
    Put(8, kCfb, EVP_cast5_cfb64());
    Put(8, kCbc, EVP_cast5_cbc());
    Put(8, kEcb, EVP_cast5_ecb());

    Put(12, kOfb, EVP_sm4_ofb());
    Put(12, kCfb, EVP_sm4_cfb128());
    Put(12, kCtr, EVP_sm4_ctr());
    Put(12, kCbc, EVP_sm4_cbc());
    Put(12, kEcb, EVP_sm4_ecb());

    // Debian's libcrypto has no IDEA; the row holds the ciphers of our own provider.
    Put(13, kOfb, IdeaCipher(IdeaMode::Ofb));
    Put(13, kCfb, IdeaCipher(IdeaMode::Cfb));
    Put(13, kCbc, IdeaCipher(IdeaMode::Cbc));
    Put(13, kEcb, IdeaCipher(IdeaMode::Ecb));

    Put(14, kOfb, EVP_seed_ofb());
    Put(14, kCfb, EVP_seed_cfb128());
    Put(14, kCbc, EVP_seed_cbc());
    Put(14, kEcb, EVP_seed_ecb());

    Put(15, kOfb, EVP_des_ede3_ofb());
    Put(15, kCfb, EVP_des_ede3_cfb64());
    Put(15, kCfb1, EVP_des_ede3_cfb1());
    Put(15, kCfb8, EVP_des_ede3_cfb8());
    Put(15, kCbc, EVP_des_ede3_cbc());
    Put(15, kEcb, EVP_des_ede3_ecb());
    Put(15, kWrap, EVP_des_ede3_wrap());

    // With two keys the third DES pass reuses the first key, so the key is 16 bytes instead of the
    // 24 of row 15.
    Put(16, kOfb, EVP_des_ede_ofb());
    Put(16, kCfb, EVP_des_ede_cfb64());
    Put(16, kCbc, EVP_des_ede_cbc());
    Put(16, kEcb, EVP_des_ede_ecb());

    Put(17, kCbc, EVP_desx_cbc());

    Put(18, kOfb, EVP_des_ofb());
    Put(18, kCfb, EVP_des_cfb64());
    Put(18, kCfb1, EVP_des_cfb1());
    Put(18, kCfb8, EVP_des_cfb8());
    Put(18, kCbc, EVP_des_cbc());
    Put(18, kEcb, EVP_des_ecb());
}

void EmptyTable()
{
    for (auto& row : CipherTable)
        for (auto& cell : row)
            cell = nullptr;
}

} // namespace

bool BuildCipherTable()
{
    if (g_built)
        return true;
    // Done before the providers load, so that the failing return below hands back an empty table.
    EmptyTable();
    // The legacy ciphers' objects only work once their provider is loaded, so a missing provider
    // must stop the table from being filled rather than leave rows that fail at first use.
    if (!LoadProviders())
        return false;
    FillAes();
    FillAria();
    FillCamellia();
    FillOthers();
    // Set last, once all rows are written.
    g_built = true;
    return true;
}

// The cells are cleared before the providers go, so none is left pointing at a cipher whose
// provider is unloaded. BuildCipherTable may be called again afterwards.
void ReleaseCipherTable()
{
    EmptyTable();
    UnloadProviders();
    g_built = false;
}

} // namespace Veltra
