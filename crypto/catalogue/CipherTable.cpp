/*
 * Maps each cell of the catalogue to the library's cipher and controls when providers are loaded
 * for it. The constant kRows lists which function yields each window cell, and compile-time checks
 * keep it in step with the enums. BuildCipherTable loads the providers, fills CipherTable from
 * kRows and sets g_built; from then on CellCipher answers lookups, fetching IDEA cells on first
 * use and passing cells beyond the window's to the command line's list. ReleaseCipherTable undoes
 * all of it, after which the table can be built again.
 */
#include "crypto/catalogue/CipherTable.h"

#include <initializer_list>

#include "crypto/catalogue/CommandLineCiphers.h"
#include "crypto/providers/Providers.h"

namespace Veltra {

// Holds window cells only, and all null until the table is built. A null IDEA cell may just not
// have been fetched yet, so ask CellCipher rather than read the array.
const EVP_CIPHER* CipherTable[CipherCount][ModeCount] = {};

namespace {

using CipherSource = const EVP_CIPHER* (*)();

// Keeps the function and not its result: an address can stand in a constexpr table, and the call
// can wait until the provider is loaded.
struct CellSource {
    ModeId mode;
    CipherSource cipher;
};

// One row of the catalogue: its cipher and the cells it offers, in mode order.
struct RowSource {
    CipherId cipher;
    // An initializer_list does not own its elements; they last here because kRows is a constant at
    // namespace scope.
    std::initializer_list<CellSource> cells;
};

// Debian's libcrypto has no IDEA; the row holds the ciphers of our own provider.
const EVP_CIPHER* IdeaEcb()
{
    // IdeaCipher takes the mode as an argument but a CipherSource takes none, so each mode needs a
    // small function of its own.
    return IdeaCipher(IdeaMode::Ecb);
}
const EVP_CIPHER* IdeaCbc()
{
    return IdeaCipher(IdeaMode::Cbc);
}
const EVP_CIPHER* IdeaOfb()
{
    return IdeaCipher(IdeaMode::Ofb);
}
const EVP_CIPHER* IdeaCfb()
{
    return IdeaCipher(IdeaMode::Cfb);
}

using enum ModeId;

// A mode left out of a row is not offered, as XTS for AES-192. Cfb is the full-block form, so it
// is cfb128 for 16-byte blocks and cfb64 for 8-byte ones.
constexpr RowSource kRows[] = {
    {CipherId::ChaCha20, {{Poly1305, EVP_chacha20_poly1305}, {Stream, EVP_chacha20}}},
    {CipherId::Aes128,
     {{Ocb, EVP_aes_128_ocb},
      {Gcm, EVP_aes_128_gcm},
      {Ccm, EVP_aes_128_ccm},
      {Ofb, EVP_aes_128_ofb},
      {Cfb, EVP_aes_128_cfb128},
      {Cfb1, EVP_aes_128_cfb1},
      {Cfb8, EVP_aes_128_cfb8},
      {Ctr, EVP_aes_128_ctr},
      {Cbc, EVP_aes_128_cbc},
      {Ecb, EVP_aes_128_ecb},
      {Wrap, EVP_aes_128_wrap},
      {WrapPad, EVP_aes_128_wrap_pad},
      {Xts, EVP_aes_128_xts}}},
    {CipherId::Aes192,
     {{Ocb, EVP_aes_192_ocb},
      {Gcm, EVP_aes_192_gcm},
      {Ccm, EVP_aes_192_ccm},
      {Ofb, EVP_aes_192_ofb},
      {Cfb, EVP_aes_192_cfb128},
      {Cfb1, EVP_aes_192_cfb1},
      {Cfb8, EVP_aes_192_cfb8},
      {Ctr, EVP_aes_192_ctr},
      {Cbc, EVP_aes_192_cbc},
      {Ecb, EVP_aes_192_ecb},
      {Wrap, EVP_aes_192_wrap},
      {WrapPad, EVP_aes_192_wrap_pad}}},
    {CipherId::Aes256,
     {{Ocb, EVP_aes_256_ocb},
      {Gcm, EVP_aes_256_gcm},
      {Ccm, EVP_aes_256_ccm},
      {Ofb, EVP_aes_256_ofb},
      {Cfb, EVP_aes_256_cfb128},
      {Cfb1, EVP_aes_256_cfb1},
      {Cfb8, EVP_aes_256_cfb8},
      {Ctr, EVP_aes_256_ctr},
      {Cbc, EVP_aes_256_cbc},
      {Ecb, EVP_aes_256_ecb},
      {Wrap, EVP_aes_256_wrap},
      {WrapPad, EVP_aes_256_wrap_pad},
      {Xts, EVP_aes_256_xts}}},
    {CipherId::Aria128,
     {{Gcm, EVP_aria_128_gcm},
      {Ccm, EVP_aria_128_ccm},
      {Ofb, EVP_aria_128_ofb},
      {Cfb, EVP_aria_128_cfb128},
      {Cfb1, EVP_aria_128_cfb1},
      {Cfb8, EVP_aria_128_cfb8},
      {Ctr, EVP_aria_128_ctr},
      {Cbc, EVP_aria_128_cbc},
      {Ecb, EVP_aria_128_ecb}}},
    {CipherId::Aria192,
     {{Gcm, EVP_aria_192_gcm},
      {Ccm, EVP_aria_192_ccm},
      {Ofb, EVP_aria_192_ofb},
      {Cfb, EVP_aria_192_cfb128},
      {Cfb1, EVP_aria_192_cfb1},
      {Cfb8, EVP_aria_192_cfb8},
      {Ctr, EVP_aria_192_ctr},
      {Cbc, EVP_aria_192_cbc},
      {Ecb, EVP_aria_192_ecb}}},
    {CipherId::Aria256,
     {{Gcm, EVP_aria_256_gcm},
      {Ccm, EVP_aria_256_ccm},
      {Ofb, EVP_aria_256_ofb},
      {Cfb, EVP_aria_256_cfb128},
      {Cfb1, EVP_aria_256_cfb1},
      {Cfb8, EVP_aria_256_cfb8},
      {Ctr, EVP_aria_256_ctr},
      {Cbc, EVP_aria_256_cbc},
      {Ecb, EVP_aria_256_ecb}}},
    {CipherId::Blowfish, {{Ofb, EVP_bf_ofb}, {Cfb, EVP_bf_cfb64}, {Cbc, EVP_bf_cbc}, {Ecb, EVP_bf_ecb}}},
    {CipherId::Cast5,
     {{Ofb, EVP_cast5_ofb}, {Cfb, EVP_cast5_cfb64}, {Cbc, EVP_cast5_cbc}, {Ecb, EVP_cast5_ecb}}},
    {CipherId::Camellia128,
     {{Ofb, EVP_camellia_128_ofb},
      {Cfb, EVP_camellia_128_cfb128},
      {Cfb1, EVP_camellia_128_cfb1},
      {Cfb8, EVP_camellia_128_cfb8},
      {Ctr, EVP_camellia_128_ctr},
      {Cbc, EVP_camellia_128_cbc},
      {Ecb, EVP_camellia_128_ecb}}},
    {CipherId::Camellia192,
     {{Ofb, EVP_camellia_192_ofb},
      {Cfb, EVP_camellia_192_cfb128},
      {Cfb1, EVP_camellia_192_cfb1},
      {Cfb8, EVP_camellia_192_cfb8},
      {Ctr, EVP_camellia_192_ctr},
      {Cbc, EVP_camellia_192_cbc},
      {Ecb, EVP_camellia_192_ecb}}},
    {CipherId::Camellia256,
     {{Ofb, EVP_camellia_256_ofb},
      {Cfb, EVP_camellia_256_cfb128},
      {Cfb1, EVP_camellia_256_cfb1},
      {Cfb8, EVP_camellia_256_cfb8},
      {Ctr, EVP_camellia_256_ctr},
      {Cbc, EVP_camellia_256_cbc},
      {Ecb, EVP_camellia_256_ecb}}},
    {CipherId::Sm4,
     {{Ofb, EVP_sm4_ofb}, {Cfb, EVP_sm4_cfb128}, {Ctr, EVP_sm4_ctr}, {Cbc, EVP_sm4_cbc}, {Ecb, EVP_sm4_ecb}}},
    {CipherId::Idea, {{Ofb, IdeaOfb}, {Cfb, IdeaCfb}, {Cbc, IdeaCbc}, {Ecb, IdeaEcb}}},
    {CipherId::Seed, {{Ofb, EVP_seed_ofb}, {Cfb, EVP_seed_cfb128}, {Cbc, EVP_seed_cbc}, {Ecb, EVP_seed_ecb}}},
    {CipherId::TripleDes3Keys,
     {{Ofb, EVP_des_ede3_ofb},
      {Cfb, EVP_des_ede3_cfb64},
      {Cfb1, EVP_des_ede3_cfb1},
      {Cfb8, EVP_des_ede3_cfb8},
      {Cbc, EVP_des_ede3_cbc},
      {Ecb, EVP_des_ede3_ecb},
      {Wrap, EVP_des_ede3_wrap}}},
    {CipherId::TripleDes2Keys,
     {{Ofb, EVP_des_ede_ofb}, {Cfb, EVP_des_ede_cfb64}, {Cbc, EVP_des_ede_cbc}, {Ecb, EVP_des_ede_ecb}}},
    {CipherId::Desx, {{Cbc, EVP_desx_cbc}}},
    {CipherId::Des,
     {{Ofb, EVP_des_ofb},
      {Cfb, EVP_des_cfb64},
      {Cfb1, EVP_des_cfb1},
      {Cfb8, EVP_des_cfb8},
      {Cbc, EVP_des_cbc},
      {Ecb, EVP_des_ecb}}},
};

// Row i is the cipher the list in CipherTable.h names i-th, and offers at least one cell, in
// ascending mode order: a cipher added to the list must get its row here, and no cell can be
// listed twice.
constexpr bool RowsFollowTheList()
{
    // Must come first, since the loop indexes kRows and AllCiphers with the same counter.
    if (std::size(kRows) != CipherCount)
        return false;
    for (int i = 0; i < CipherCount; ++i) {
        const RowSource& row = kRows[i];
        // Refusing an empty row also keeps begin() + 1 below within the list.
        if (row.cipher != AllCiphers[i] || row.cells.size() == 0)
            return false;
        // Each cell is compared with the one before it. Ocb (2) then Gcm (3) passes; Gcm twice
        // fails, as 3 <= 3.
        for (const CellSource* cell = row.cells.begin() + 1; cell < row.cells.end(); ++cell)
            if (cell->mode <= (cell - 1)->mode)
                return false;
    }
    return true;
}

// The check below covers the count as well; this one gives a missing row its own message.
static_assert(std::size(kRows) == CipherCount, "every cipher of the catalogue lists its cells here");
static_assert(RowsFollowTheList(), "rows in the catalogue's order, each with its cells in mode order");

// True from a successful build until the release. While it is false no cipher is fetched and no
// cell is found.
bool g_built = false;

// Rows, command-line ciphers (RC4) and digests of the legacy provider. RIPEMD-160 is in the default provider
// only from OpenSSL 3.0.7 on.
constexpr bool InLegacyProvider(CipherId cipher)
{
    using enum CipherId;
    // A cipher not named here is reported ready without the legacy provider, so one added to the
    // catalogue from that provider must be added here too.
    return cipher == Blowfish || cipher == Cast5 || cipher == Seed || cipher == Desx || cipher == Des ||
           cipher == Rc4;
}

constexpr bool InLegacyProvider(DigestId digest)
{
    return digest == DigestId::Whirlpool || digest == DigestId::Ripemd160;
}

// The library's own cells are static objects, there for the asking; the cells of our IDEA provider
// are fetched, and wait for their first use (CellCipher).
void FillTable()
{
    for (const RowSource& row : kRows) {
        if (row.cipher == CipherId::Idea)
            continue;
        for (const CellSource& cell : row.cells)
            CipherTable[Index(row.cipher)][Index(cell.mode)] = cell.cipher();
    }
}

// The cipher indexes kRows unchecked, so callers test its range first. The mode is searched for,
// and one the row does not list gives null.
CipherSource SourceOf(int cipher, int mode)
{
    for (const CellSource& cell : kRows[cipher].cells) {
        if (Index(cell.mode) == mode)
            return cell.cipher;
    }
    return nullptr;
}

// Clears the pointers and frees nothing.
void EmptyTable()
{
    for (auto& row : CipherTable)
        for (auto& cell : row)
            cell = nullptr;
}

} // namespace

// AES-128 GCM is [1][3] and is read from the table. AES-128 GCM-SIV has mode 15, which equals
// ModeCount, so it goes to the command line's list, as does RC4, whose index is past CipherCount.
const EVP_CIPHER* CellCipher(Cell cell)
{
    const int c = Index(cell.cipher);
    const int m = Index(cell.mode);
    if (c < 0 || m < 0)
        return nullptr;
    if (c >= CipherCount || m >= ModeCount)
        return g_built ? CommandLineCipher(cell) : nullptr;
    // Null means either not offered or not yet fetched, and the row tells which. A fetch that
    // yields null leaves the cell null, so the next call tries again.
    if (CipherTable[c][m] == nullptr && g_built) {
        if (const CipherSource source = SourceOf(c, m))
            CipherTable[c][m] = source();
    }
    return CipherTable[c][m];
}

// Asking can itself fetch the cipher, and the answer is false when that fails.
bool IsOffered(Cell cell)
{
    return CellCipher(cell) != nullptr;
}

bool IsWindowCell(Cell cell)
{
    const int c = Index(cell.cipher);
    const int m = Index(cell.mode);
    // Goes by the row and not by the pointer, so it fetches nothing and counts an IDEA cell before
    // its first use. The range tests must stay ahead of SourceOf, which relies on them.
    return g_built && c >= 0 && c < CipherCount && m >= 0 && m < ModeCount && SourceOf(c, m) != nullptr;
}

bool BuildCipherTable(LegacyLoading legacy)
{
    // A second call never refills the table. It can only add the legacy provider, and if that
    // fails it returns false while the table stays built.
    if (g_built)
        return legacy == LegacyLoading::WhenUsed || LoadLegacyProvider();
    EmptyTable();
    // Our IDEA row's ciphers only exist once its provider is loaded, so a missing provider must
    // stop the table from being filled rather than leave rows that fail at first use.
    if (!LoadProviders(legacy == LegacyLoading::AtStart))
        return false;
    FillTable();
    // Set last, so that a failed load leaves the table empty and a later call starts afresh.
    g_built = true;
    return true;
}

bool ReadyProvider(CipherId cipher)
{
    // Before the build this is false and loads nothing. Afterwards only ciphers of the legacy
    // provider depend on its loading; the others are ready at once.
    return g_built && (!InLegacyProvider(cipher) || LoadLegacyProvider());
}

bool ReadyProvider(DigestId digest)
{
    return g_built && (!InLegacyProvider(digest) || LoadLegacyProvider());
}

void ReleaseCipherTable()
{
    // The order matters: the pointers are dropped first, then the fetched ciphers are released,
    // and only then do the providers that implement them go. Cipher pointers handed out earlier
    // must not be used after this.
    EmptyTable();
    ReleaseCommandLineCiphers();
    UnloadProviders();
    g_built = false;
}

} // namespace Veltra
