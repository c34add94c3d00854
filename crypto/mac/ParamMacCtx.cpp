/*
 * Computes MACs through OpenSSL's EVP_MAC interface and holds the rules on which ciphers, key
 * lengths and output lengths each algorithm accepts. Start checks the request against those rules
 * before it fetches anything, then hands the settings over as a parameter list and the key last.
 * Update feeds the message and Finish writes the raw value. The context pointer is the shared
 * state: while it is null, Update and Finish report failure.
 */
#include "crypto/mac/ParamMacCtx.h"

#include <string>
#include <vector>

#include <openssl/core_names.h>
#include <openssl/params.h>

#include "buffer/AutoBuff.h"

namespace Veltra {

namespace {

constexpr int32_t kSipHashShort = 8;
constexpr int32_t kSipHashLong = 16;

// The cipher the MAC runs on, by the library's name of its cell: CMAC chains in CBC, GMAC is GCM
// without a message.
std::string CipherName(DigestId d, CipherId cipher)
{
    return CellLibraryName({cipher, d == DigestId::Gmac ? ModeId::Gcm : ModeId::Cbc});
}

} // namespace

OutputLengths AuthOutputLengths(DigestId d)
{
    switch (d) {
    case DigestId::Kmac128:
        return {1, kLongestOutput, 32};
    case DigestId::Kmac256:
        return {1, kLongestOutput, 64};
    case DigestId::Blake2bMac:
        return {1, 64, 64};
    case DigestId::Blake2sMac:
        return {1, 32, 32};
    case DigestId::SipHash:
        // The flag leaves only the two ends valid, so 8 and 16 hold but 12 does not.
        return {kSipHashShort, kSipHashLong, kSipHashLong, true};
    case DigestId::Shake128:
        return {1, kLongestOutput, 32};
    case DigestId::Shake256:
        return {1, kLongestOutput, 64};
    default:
        // All zeros: Holds then refuses each nonzero length, and a request of 0 leaves the size to
        // the library.
        return {};
    }
}

bool UsesParamMac(DigestId d, const MacParams& params)
{
    switch (d) {
    case DigestId::Cmac:
    case DigestId::Gmac:
    case DigestId::Kmac128:
    case DigestId::Kmac256:
    case DigestId::Blake2bMac:
    case DigestId::Blake2sMac:
        return true;
    case DigestId::SipHash:
        // With length and both round counts at 0 the answer is false, and a single nonzero one,
        // such as cRounds = 4, is enough to make it true.
        return params.ShapesSipHash();
    default:
        return false;
    }
}

bool MacTakesCipher(DigestId d, CipherId cipher)
{
    if (d == DigestId::Gmac)
        return IsOffered({cipher, ModeId::Gcm});
    // The block size is asked only of a cell that is offered.
    if (d != DigestId::Cmac || !IsOffered({cipher, ModeId::Cbc}))
        return false;
    const int block = CellBlockSize({cipher, ModeId::Cbc});
    return block == 8 || block == 16;
}

int32_t ParamMacKeyLength(DigestId d, const MacParams& params)
{
    // Without a cipher there is no length to compare with, so the result is 0; Start has already
    // refused that case for CMAC and GMAC when it calls this.
    if ((d != DigestId::Cmac && d != DigestId::Gmac) || !params.cipher)
        return 0;
    return CellKeyLength({*params.cipher, d == DigestId::Gmac ? ModeId::Gcm : ModeId::Cbc});
}

ParamMacCtx::~ParamMacCtx()
{
    Free();
}

void ParamMacCtx::Free()
{
    // EVP_MAC_CTX_free cleanses the key the context holds.
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
    // Null pointers let Free run again, from Start or the destructor, without freeing twice.
    ctx = nullptr;
    mac = nullptr;
}

MacResult ParamMacCtx::Start(DigestId d, const MacParams& params, std::span<const uint8_t> key)
{
    using enum MacResult;
    Free();
    const bool takesCipher = d == DigestId::Cmac || d == DigestId::Gmac;
    if (takesCipher && (!params.cipher || !MacTakesCipher(d, *params.cipher)))
        return MissingAlgorithm;
    // This also stops negative lengths, which no range holds, before the cast to size_t further
    // down. A length of 0 skips the check because it means the algorithm's own.
    if (params.length != 0 && !AuthOutputLengths(d).Holds(params.length))
        return KeyRefused;
    const int32_t keyLength = ParamMacKeyLength(d, params);
    // An empty key is refused even where the length is free (keyLength 0). With a cipher whose key
    // is 32 bytes, a 16-byte key is refused here, before the library sees it.
    if (key.empty() || (keyLength != 0 && key.size() != static_cast<size_t>(keyLength)))
        return KeyRefused;
    // Blowfish, CAST5, SEED and DES live in the legacy provider.
    if (takesCipher && !ReadyProvider(*params.cipher))
        return CipherRefused;

    mac = EVP_MAC_fetch(nullptr, LibraryName(d), nullptr);
    if (mac == nullptr)
        return NoKeyContext;
    ctx = EVP_MAC_CTX_new(mac);
    if (ctx == nullptr)
        return NoKeyContext;

    // The parameter list stores pointers, not copies, so this string and the size and round
    // variables below are declared at function level: they must live until EVP_MAC_CTX_set_params
    // has read them.
    std::string cipher = takesCipher ? CipherName(d, *params.cipher) : std::string();
    std::vector<OSSL_PARAM> list;
    if (takesCipher)
        list.push_back(OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_CIPHER, cipher.data(), 0));
    if (d == DigestId::Gmac)
        list.push_back(OSSL_PARAM_construct_octet_string(
            OSSL_MAC_PARAM_IV, const_cast<uint8_t*>(params.iv.data()), params.iv.size()));
    if (!params.custom.empty())
        list.push_back(OSSL_PARAM_construct_octet_string(
            OSSL_MAC_PARAM_CUSTOM, const_cast<uint8_t*>(params.custom.data()), params.custom.size()));
    size_t size = static_cast<size_t>(params.length);
    if (params.length != 0)
        list.push_back(OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size));
    unsigned int cRounds = static_cast<unsigned int>(params.cRounds);
    unsigned int dRounds = static_cast<unsigned int>(params.dRounds);
    // A zero count is left out of the list, so the library's default stands: cRounds = 4 with
    // dRounds = 0 changes the compression rounds alone.
    if (params.cRounds != 0)
        list.push_back(OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_C_ROUNDS, &cRounds));
    if (params.dRounds != 0)
        list.push_back(OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_D_ROUNDS, &dRounds));
    list.push_back(OSSL_PARAM_construct_end());
    // GMAC needs its cipher before the IV: set the parameters first, then the key with none.
    if (EVP_MAC_CTX_set_params(ctx, list.data()) != 1)
        return CipherRefused;
    if (EVP_MAC_init(ctx, key.data(), key.size(), nullptr) != 1)
        return KeyRefused;
    return Ok;
}

MacResult ParamMacCtx::Update(std::span<const uint8_t> data)
{
    if (ctx == nullptr || (!data.empty() && EVP_MAC_update(ctx, data.data(), data.size()) != 1))
        return MacResult::SignUpdateFailed;
    return MacResult::Ok;
}

MacResult ParamMacCtx::Finish(AutoBuff& out)
{
    using enum MacResult;
    out.Clear();
    if (ctx == nullptr)
        return LengthFailed;
    // Read from the context and not from the parameters, so it covers both a length set in Start
    // and the algorithm's own.
    const size_t length = EVP_MAC_CTX_get_mac_size(ctx);
    if (length == 0)
        return LengthFailed;
    // The bound comes first so that the narrowing cast and the added byte, which Terminate needs,
    // stay within int32_t.
    if (length >= static_cast<size_t>(AutoBuff::kMaxSize) ||
        !out.Reserve(static_cast<int32_t>(length) + 1, true))
        return NoRoom;
    size_t written = 0;
    if (EVP_MAC_final(ctx, out.Data(), &written, length) != 1)
        return SignFailed;
    out.SetLength(static_cast<int32_t>(written));
    out.Terminate();
    return Ok;
}

} // namespace Veltra
