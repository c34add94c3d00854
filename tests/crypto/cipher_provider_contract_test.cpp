// The ciphers of our AEAD provider keep the contract of OpenSSL's own AEAD ciphers, on which any
// program that fetches them relies: a forged tag fails at an update or at the final step, never at
// neither; once a step has failed every later one fails, the final step included; decryption with
// no expected tag fails; the tag is given only once encryption has finished. Driven through the
// library's EVP calls, not through our cipher context, over every cipher the provider offers.
#include <gtest/gtest.h>

#include "tests/support/CryptoTestSupport.h"

#include <vector>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include "crypto/catalogue/CipherTable.h"

using namespace Veltra;

namespace {

using Bytes = std::vector<uint8_t>;

struct ProviderRow {
    const char* name;
    Cell cell;
};

const ProviderRow kProviderRows[] = {
    {"Aes128GcmSiv", {CipherId::Aes128, ModeId::GcmSiv}},
    {"Aes256GcmSiv", {CipherId::Aes256, ModeId::GcmSiv}},
    {"Aes128Siv", {CipherId::Aes128, ModeId::Siv}},
    {"Aes192Siv", {CipherId::Aes192, ModeId::Siv}},
    {"Aes256Siv", {CipherId::Aes256, ModeId::Siv}},
};

// What one decryption's steps gave.
struct Steps {
    bool updated = false;
    bool finished = false;
};

class ProviderContract : public testing::TestWithParam<ProviderRow>
{
protected:
    void SetUp() override
    {
        cipher = CellCipher(GetParam().cell);
        ASSERT_NE(cipher, nullptr);
        // Ours, not the library's own.
        ASSERT_STREQ(OSSL_PROVIDER_get0_name(EVP_CIPHER_get0_provider(cipher)), "varnel-aead");
        key = Bytes(static_cast<size_t>(EVP_CIPHER_get_key_length(cipher)), 0x5A);
        nonce = Bytes(static_cast<size_t>(EVP_CIPHER_get_iv_length(cipher)), 0x3C);
        ctx = EVP_CIPHER_CTX_new();
        ASSERT_NE(ctx, nullptr);
    }
    void TearDown() override { EVP_CIPHER_CTX_free(ctx); }

    void Seal(const Bytes& clear, Bytes& sealed, Bytes& tag)
    {
        int n = 0;
        sealed.assign(clear.size() + 16, 0);
        tag.assign(16, 0);
        ASSERT_EQ(EVP_EncryptInit_ex(ctx, cipher, nullptr, key.data(), nonce.data()), 1);
        ASSERT_EQ(EVP_EncryptUpdate(ctx, nullptr, &n, aad.data(), static_cast<int>(aad.size())), 1);
        ASSERT_EQ(EVP_EncryptUpdate(ctx, sealed.data(), &n, clear.data(), static_cast<int>(clear.size())), 1);
        sealed.resize(static_cast<size_t>(n));
        ASSERT_EQ(EVP_EncryptFinal_ex(ctx, tag.data(), &n), 1);
        ASSERT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, tag.data()), 1);
    }

    // Decrypts sealed in one update, with the tag (none when empty) set before the key.
    Steps Open(const Bytes& sealed, Bytes tag)
    {
        Steps steps;
        Bytes out(sealed.size() + 16);
        int n = 0;
        EXPECT_EQ(EVP_DecryptInit_ex(ctx, cipher, nullptr, nullptr, nullptr), 1);
        if (!tag.empty()) {
            EXPECT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_TAG, 16, tag.data()), 1);
        }
        EXPECT_EQ(EVP_DecryptInit_ex(ctx, nullptr, nullptr, key.data(), nonce.data()), 1);
        EXPECT_EQ(EVP_DecryptUpdate(ctx, nullptr, &n, aad.data(), static_cast<int>(aad.size())), 1);
        steps.updated =
            EVP_DecryptUpdate(ctx, out.data(), &n, sealed.data(), static_cast<int>(sealed.size())) == 1;
        steps.finished = EVP_DecryptFinal_ex(ctx, out.data(), &n) == 1;
        return steps;
    }

    const EVP_CIPHER* cipher = nullptr;
    EVP_CIPHER_CTX* ctx = nullptr;
    Bytes key;
    Bytes nonce;
    Bytes aad{1, 2, 3};
};

TEST_P(ProviderContract, AForgedTagFailsAtTheUpdateOrTheFinalStep)
{
    for (const size_t length : {size_t{0}, size_t{1}, size_t{40}}) {
        SCOPED_TRACE(length);
        Bytes sealed;
        Bytes tag;
        Seal(Bytes(length, 7), sealed, tag);
        const Steps genuine = Open(sealed, tag);
        EXPECT_TRUE(genuine.updated && genuine.finished);
        tag[0] ^= 1;
        const Steps forged = Open(sealed, tag);
        EXPECT_FALSE(forged.updated && forged.finished);
        // After a failed update the final step fails too.
        EXPECT_TRUE(forged.updated || !forged.finished);
    }
}

TEST_P(ProviderContract, AfterAFailedUpdateEveryStepFails)
{
    Bytes sealed;
    Bytes tag;
    Seal(Bytes(40, 7), sealed, tag);
    Bytes out(80);
    int n = 0;
    ASSERT_EQ(EVP_DecryptInit_ex(ctx, cipher, nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_TAG, 16, tag.data()), 1);
    ASSERT_EQ(EVP_DecryptInit_ex(ctx, nullptr, nullptr, key.data(), nonce.data()), 1);
    ASSERT_EQ(EVP_DecryptUpdate(ctx, nullptr, &n, aad.data(), static_cast<int>(aad.size())), 1);
    ASSERT_EQ(EVP_DecryptUpdate(ctx, out.data(), &n, sealed.data(), static_cast<int>(sealed.size())), 1);
    // These modes take the message in one update: a second one fails, and so does all after it.
    EXPECT_NE(EVP_DecryptUpdate(ctx, out.data(), &n, sealed.data(), static_cast<int>(sealed.size())), 1);
    EXPECT_NE(EVP_DecryptFinal_ex(ctx, out.data(), &n), 1);
}

TEST_P(ProviderContract, DecryptionWithoutAnExpectedTagFails)
{
    Bytes sealed;
    Bytes tag;
    Seal(Bytes(40, 7), sealed, tag);
    const Steps steps = Open(sealed, {});
    EXPECT_FALSE(steps.updated && steps.finished);
}

TEST_P(ProviderContract, TheTagComesOnlyOnceEncryptionHasFinished)
{
    Bytes tag(16);
    Bytes out(56);
    int n = 0;
    ASSERT_EQ(EVP_EncryptInit_ex(ctx, cipher, nullptr, key.data(), nonce.data()), 1);
    ASSERT_EQ(EVP_EncryptUpdate(ctx, out.data(), &n, Bytes(40, 7).data(), 40), 1);
    EXPECT_NE(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, tag.data()), 1);
    ASSERT_EQ(EVP_EncryptFinal_ex(ctx, out.data(), &n), 1);
    EXPECT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, tag.data()), 1);
}

INSTANTIATE_TEST_SUITE_P(OurAeadProvider, ProviderContract, testing::ValuesIn(kProviderRows), RowName());

} // namespace
