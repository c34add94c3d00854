#include "crypto/kdf/ParamKdf.h"

#include <algorithm>
#include <vector>

#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include "crypto/libraries/Argon2Library.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "buffer/WipeBytes.h"

namespace Veltra {

namespace {

OSSL_PARAM Octets(const char* name, ByteSpan bytes)
{
    return OSSL_PARAM_construct_octet_string(name, const_cast<uint8_t*>(bytes.data()), bytes.size());
}

OSSL_PARAM Utf8(const char* name, const char* text)
{
    return OSSL_PARAM_construct_utf8_string(name, const_cast<char*>(text), 0);
}

// Runs the named EVP_KDF with the parameters (ended here) into out; zeroes out on a refusal.
bool RunKdf(const char* name, std::vector<OSSL_PARAM> params, std::span<uint8_t> out)
{
    params.push_back(OSSL_PARAM_construct_end());
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, name, nullptr);
    EVP_KDF_CTX* ctx = kdf != nullptr ? EVP_KDF_CTX_new(kdf) : nullptr;
    const bool derived =
        ctx != nullptr && !out.empty() && EVP_KDF_derive(ctx, out.data(), out.size(), params.data()) == 1;
    // The context cleanses the key it was given when it is freed.
    EVP_KDF_CTX_free(ctx);
    EVP_KDF_free(kdf);
    if (!derived)
        WipeBytes(out.data(), out.size());
    return derived;
}

// OpenSSL refuses an absent octet string where it needs one, but an empty optional value is
// better left out than given as a null pointer.
void AddIfGiven(std::vector<OSSL_PARAM>& params, const char* name, ByteSpan bytes)
{
    if (!bytes.empty())
        params.push_back(Octets(name, bytes));
}

} // namespace

bool Hkdf(HkdfStep step, const EVP_MD* digest, ByteSpan ikm, ByteSpan salt, ByteSpan info,
          std::span<uint8_t> out)
{
    if (digest == nullptr || ikm.empty() ||
        (step == HkdfStep::ExtractOnly && out.size() != static_cast<size_t>(EVP_MD_get_size(digest)))) {
        WipeBytes(out.data(), out.size());
        return false;
    }
    int mode = EVP_KDF_HKDF_MODE_EXTRACT_AND_EXPAND;
    if (step == HkdfStep::ExtractOnly)
        mode = EVP_KDF_HKDF_MODE_EXTRACT_ONLY;
    else if (step == HkdfStep::ExpandOnly)
        mode = EVP_KDF_HKDF_MODE_EXPAND_ONLY;
    std::vector<OSSL_PARAM> params = {Utf8(OSSL_KDF_PARAM_DIGEST, EVP_MD_get0_name(digest)),
                                      Octets(OSSL_KDF_PARAM_KEY, ikm),
                                      OSSL_PARAM_construct_int(OSSL_KDF_PARAM_MODE, &mode)};
    AddIfGiven(params, OSSL_KDF_PARAM_SALT, salt);
    AddIfGiven(params, OSSL_KDF_PARAM_INFO, info);
    return RunKdf(OSSL_KDF_NAME_HKDF, std::move(params), out);
}

bool KbkdfCounter(const EVP_MD* digest, std::optional<CipherId> cmacCipher, ByteSpan key, ByteSpan fixed,
                  std::span<uint8_t> out)
{
    const std::string cipher = cmacCipher ? CellLibraryName({*cmacCipher, ModeId::Cbc}) : std::string();
    if (key.empty() || (cmacCipher ? cipher.empty() || !ReadyProvider(*cmacCipher) : digest == nullptr)) {
        WipeBytes(out.data(), out.size());
        return false;
    }
    // Without the separator and L, the fixed input is the label and context as given: the whole
    // fixed input data of SP 800-108 §5.1 in the label.
    int no = 0;
    std::vector<OSSL_PARAM> params = {
        Utf8(OSSL_KDF_PARAM_MODE, "counter"), Utf8(OSSL_KDF_PARAM_MAC, cmacCipher ? "CMAC" : "HMAC"),
        Octets(OSSL_KDF_PARAM_KEY, key), OSSL_PARAM_construct_int(OSSL_KDF_PARAM_KBKDF_USE_L, &no),
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_KBKDF_USE_SEPARATOR, &no)};
    if (cmacCipher)
        params.push_back(Utf8(OSSL_KDF_PARAM_CIPHER, cipher.c_str()));
    else
        params.push_back(Utf8(OSSL_KDF_PARAM_DIGEST, EVP_MD_get0_name(digest)));
    AddIfGiven(params, OSSL_KDF_PARAM_SALT, fixed);
    return RunKdf(OSSL_KDF_NAME_KBKDF, std::move(params), out);
}

bool X963Kdf(const EVP_MD* digest, ByteSpan z, ByteSpan sharedInfo, std::span<uint8_t> out)
{
    if (digest == nullptr || z.empty()) {
        WipeBytes(out.data(), out.size());
        return false;
    }
    std::vector<OSSL_PARAM> params = {Utf8(OSSL_KDF_PARAM_DIGEST, EVP_MD_get0_name(digest)),
                                      Octets(OSSL_KDF_PARAM_KEY, z)};
    AddIfGiven(params, OSSL_KDF_PARAM_INFO, sharedInfo);
    return RunKdf(OSSL_KDF_NAME_X963KDF, std::move(params), out);
}

uint64_t Argon2MemoryNeed(Argon2Cost cost)
{
    // Each lane has 4 segments; the library takes at least 2 blocks a segment, and rounds down.
    const uint64_t lanes = cost.lanes == 0 ? 1 : cost.lanes;
    uint64_t blocks = cost.memoryKiB;
    if (blocks < 8 * lanes)
        blocks = 8 * lanes;
    return blocks / (4 * lanes) * (4 * lanes) * 1024;
}

bool Argon2Derive(Argon2Type type, Argon2Cost cost, ByteSpan pass, ByteSpan salt, ByteSpan secret,
                  ByteSpan associated, std::span<uint8_t> out, std::string* error)
{
    const Argon2Library* library = Argon2();
    if (library == nullptr || out.size() > UINT32_MAX) {
        if (error != nullptr)
            *error = library == nullptr ? "libargon2.so.1 cannot be loaded" : "Output is too long";
        WipeBytes(out.data(), out.size());
        return false;
    }
    argon2_context context{};
    context.out = out.data();
    context.outlen = static_cast<uint32_t>(out.size());
    // The library reads these and writes none of them without the clearing flags, which are off.
    context.pwd = const_cast<uint8_t*>(pass.data());
    context.pwdlen = static_cast<uint32_t>(pass.size());
    context.salt = const_cast<uint8_t*>(salt.data());
    context.saltlen = static_cast<uint32_t>(salt.size());
    context.secret = const_cast<uint8_t*>(secret.data());
    context.secretlen = static_cast<uint32_t>(secret.size());
    context.ad = const_cast<uint8_t*>(associated.data());
    context.adlen = static_cast<uint32_t>(associated.size());
    context.t_cost = cost.passes;
    context.m_cost = cost.memoryKiB;
    context.lanes = cost.lanes;
    // Threads only share the work of the lanes; a few keep the machine usable.
    context.threads = std::min<uint32_t>(cost.lanes, 4);
    context.version = ARGON2_VERSION_13;
    context.flags = ARGON2_DEFAULT_FLAGS;
    const int result = library->derive(&context, static_cast<argon2_type>(type));
    if (result == ARGON2_OK)
        return true;
    if (error != nullptr)
        *error = library->errorMessage(result);
    WipeBytes(out.data(), out.size());
    return false;
}

} // namespace Veltra
