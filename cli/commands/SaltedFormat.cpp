/*
 * Implements the salted container in both directions, from option checks to a cipher context
 * holding its key and IV. CheckSaltedOptions comes first, since DeriveSaltedKey relies on the
 * iteration count it has checked. For encryption, ChooseSalt supplies the salt and SaltedHeader
 * lays it out after the magic; for decryption, ReadSaltedHeader takes it back from the input.
 * Either way the same salt must reach DeriveSaltedKey, or the two sides derive different keys.
 * Failures are recorded in the caller's Problem and returned as false.
 */
#include "cli/commands/SaltedFormat.h"

#include <cstring>
#include <vector>

#include "cli/options/Choices.h"
#include "cli/io/DataInput.h"
#include "cli/io/Layout.h"
#include "buffer/AutoBuff.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/libraries/CryptoLibrary.h"
#include "crypto/kdf/KeyGeneration.h"
#include "buffer/WipeBytes.h"

namespace {

constexpr char kMagic[] = "Salted__";
// Leaves out the terminating null of kMagic, which is 9 bytes long as an array.
constexpr size_t kMagicLength = 8;
constexpr uint32_t kDefaultIterations = 10000;

} // namespace

bool CheckSaltedOptions(const Options& options, Veltra::Cell cell, Problem& problem)
{
    const GivenOption saltedOnly[] = {
        {"pass", options.pass.has_value()}, {"pass-form", options.passForm.has_value()},
        {"empty-pass", options.emptyPass},  {"md", options.md.has_value()},
        {"pbkdf2", options.pbkdf2},         {"iter", options.iter.has_value()},
        {"salt", options.salt.has_value()}};
    // Without --salted, the first given option in table order is the one reported: --iter and
    // --salt together name --iter. With --salted this loop refuses nothing.
    for (const GivenOption& option : saltedOnly)
        if (option.given && !AsksForSalted(options))
            return problem.Set(kExitUsage, std::string("--") + option.name + " goes with --salted");
    if (!AsksForSalted(options))
        return true;
    const GivenOption keyOptions[] = {
        {"key", options.key.has_value()}, {"iv", options.iv.has_value()}, {"pad-key", options.padKey}};
    // A key or IV given by hand would compete with the derived one, so it is refused rather than
    // silently ignored.
    for (const GivenOption& option : keyOptions)
        if (option.given)
            return problem.Set(kExitUsage,
                               std::string("--salted derives the key and IV from --pass; leave out --") +
                                   option.name);
    if (!options.pass)
        return problem.Set(kExitUsage,
                           "--pass is missing: --salted derives the key and IV from a pass phrase");
    // BytesToKey runs a fixed single round here, so a count without --pbkdf2 would have no effect.
    if (options.iter && !options.pbkdf2)
        return problem.Set(kExitUsage, "--iter goes with --pbkdf2");
    // The count is parsed only to refuse a bad one early; the value is dropped, and
    // DeriveSaltedKey parses the option again.
    uint32_t iterations = kDefaultIterations;
    if (options.iter && !ParseCount("iter", *options.iter, iterations, problem))
        return false;
    if (iterations < 1)
        return problem.Set(kExitUsage, "--iter takes 1 at least");
    if (Veltra::IsAeadCell(cell) || Veltra::TakesWholeMessage(cell))
        return problem.Set(kExitUsage, "--salted: " + CellLabel(cell) +
                                           " cannot be used; openssl enc files hold no tag and are read in "
                                           "pieces, so AEAD, key-wrap and XTS cells are out");
    return true;
}

bool ChooseSalt(CommandContext& context, Salt& salt, Problem& problem)
{
    const Options::Text& value = context.options.salt;
    if (!value) {
        if (!Veltra::RandomBytes(salt.data(), static_cast<int>(salt.size())))
            return problem.Set(kExitFailed, "the random generator gave no salt");
        return true;
    }
    AutoBuff bytes;
    if (!context.input.ReadOption("--salt", *value, bytes, problem) || !DecodeHex(bytes, "--salt", problem))
        return false;
    // The length must match exactly before the copy below, which takes 8 bytes whatever the buffer
    // holds: 14 hex digits decode to 7 bytes and are refused.
    if (bytes.Length() != static_cast<int32_t>(salt.size()))
        return problem.Set(kExitBadInput,
                           "--salt has " + ByteCount(bytes.Length()) +
                               "; the openssl enc format takes an 8-byte salt (16 hex digits)");
    std::memcpy(salt.data(), bytes.Data(), salt.size());
    return true;
}

// Bytes 0 to 7 hold the magic and bytes 8 to 15 the salt, the offsets ReadSaltedHeader reads back.
std::array<uint8_t, 16> SaltedHeader(const Salt& salt)
{
    std::array<uint8_t, 16> header{};
    std::memcpy(header.data(), kMagic, kMagicLength);
    std::memcpy(header.data() + kMagicLength, salt.data(), salt.size());
    return header;
}

bool ReadSaltedHeader(DataReader& reader, bool findForm, Salt& salt, Problem& problem)
{
    std::array<uint8_t, 16> header{};
    size_t have = 0;
    // Peeking leaves the bytes in the reader, so the full header can still be read below in the
    // form settled here. Without the raw magic, the reader keeps the form it was opened with.
    if (findForm) {
        if (!reader.Peek(std::span(header).first(kMagicLength), have, problem))
            return false;
        if (have == kMagicLength && std::memcmp(header.data(), kMagic, kMagicLength) == 0)
            reader.SetForm(TextForm::Raw);
    }
    if (!reader.ReadExactly(header, have, problem))
        return false;
    // The length is tested first, so an input of 12 bytes is refused even if it starts with the
    // magic.
    if (have < header.size() || std::memcmp(header.data(), kMagic, kMagicLength) != 0)
        return problem.Set(kExitBadInput,
                           "the input is not in the openssl enc format: it does not start with "
                           "\"Salted__\" and an 8-byte salt");
    std::memcpy(salt.data(), header.data() + kMagicLength, salt.size());
    return true;
}

bool DeriveSaltedKey(CommandContext& context, Veltra::Cell cell, const Salt& salt, Veltra::SymCryptoCtx& ctx,
                     Problem& problem)
{
    // Holds unless --md names another digest; both derivations below use it.
    Veltra::DigestId md = Veltra::DigestId::Sha256;
    const Options& options = context.options;
    if (options.md && !ChooseDigest(*options.md, Veltra::KeyGenParams::kFirstKdfDigest, md, problem))
        return false;
    AutoBuff pass;
    if (!ReadPassPhrase(context, pass, problem))
        return false;
    // The cell must be selected before deriving: the key and IV lengths read from ctx below depend
    // on it.
    if (!ctx.SelectCipher(cell))
        return problem.Set(kExitFailed, "the crypto library could not set up " + CellLabel(cell));
    const std::string method = options.pbkdf2 ? "PBKDF2" : "BytesToKey";

    if (!options.pbkdf2) {
        // One round, as openssl enc derives.
        if (!ctx.DeriveBytesToKey(pass, Veltra::FindDigest(md), salt.data(),
                                  static_cast<int32_t>(salt.size()), 1))
            return problem.Set(kExitFailed,
                               "BytesToKey with " + std::string(Veltra::DisplayName(md)) + " failed");
        return true;
    }
    // CheckSaltedOptions took the count.
    uint32_t iterations = kDefaultIterations;
    if (options.iter && !ParseCount("iter", *options.iter, iterations, problem))
        return false;
    Veltra::KeyGenParams params;
    params.method = Veltra::KeyMethod::Pbkdf2;
    params.digest = md;
    params.iterations = static_cast<int32_t>(iterations);
    AutoBuff saltBytes;
    saltBytes.Assign(salt.data(), static_cast<int32_t>(salt.size()));
    const size_t keyLength = static_cast<size_t>(ctx.KeyLength());
    // A cell without an IV adds nothing to the derived length. AES-256-CBC asks for 32 + 16 = 48
    // bytes, AES-256-ECB for 32.
    const size_t ivLength = Veltra::CellTakesIv(cell) ? static_cast<size_t>(ctx.IvLength()) : 0;
    std::vector<uint8_t> derived(keyLength + ivLength);
    // Key and IV come from one call. PBKDF2 with the same inputs gives the same leading bytes, so
    // a separate call for the IV would repeat the start of the key.
    const Veltra::KeyGenStatus status = Veltra::DeriveBytes(params, pass, saltBytes, derived);
    if (status == Veltra::KeyGenStatus::Ok) {
        ctx.SetKey(std::span(derived).first(keyLength));
        if (ivLength > 0)
            ctx.SetIv(std::span(derived).subspan(keyLength));
    }
    // Wiped before the status is looked at, so the failure path does not leave derived bytes
    // behind either.
    WipeBytes(derived.data(), derived.size());
    if (status != Veltra::KeyGenStatus::Ok)
        return problem.Set(kExitFailed, method + " with " + Veltra::DisplayName(md) + " failed");
    return true;
}
