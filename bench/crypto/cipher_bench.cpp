// Our buffer-level operations beside the bare OpenSSL calls doing the same work on the same 48 KB,
// and our IDEA provider beside bare libgcrypt CBC. Compare each pair's times as a ratio.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include <gcrypt.h>
#include <openssl/evp.h>

#include "buffer/AutoBuff.h"
#include "crypto/ciphers/BufferCipher.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/ciphers/SymCryptoCtx.h"

using namespace Veltra;

namespace {

// 48 KB, or 49152 bytes, is a whole number of 8-byte and of 16-byte blocks, so CBC padding adds
// one full block. With that it still fits in an AutoBuff, which holds at most 65535 bytes.
constexpr int kSize = 48 * 1024;

const Cell kAes256Gcm{CipherId::Aes256, ModeId::Gcm};
const Cell kAes128Cbc{CipherId::Aes128, ModeId::Cbc};
const Cell kChaChaPoly{CipherId::ChaCha20, ModeId::Poly1305};
const Cell kCamellia256Cbc{CipherId::Camellia256, ModeId::Cbc};
const Cell kTdes3Cbc{CipherId::TripleDes3Keys, ModeId::Cbc};
const Cell kIdeaCbc{CipherId::Idea, ModeId::Cbc};

// One key for every cipher: each takes as many leading bytes as its key length, at most 32 here.
// The elements not listed are zero.
const uint8_t kKey[64] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6, 0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf,
                          0x4f, 0x3c, 0x60, 0x3d, 0xeb, 0x10, 0x15, 0xca, 0x71, 0xbe, 0x2b, 0x73, 0xae, 0xf0,
                          0x85, 0x7d, 0x77, 0x81, 0x1f, 0x35, 0x2c, 0x07, 0x3b, 0x61, 0x08, 0xd7};
// Sized for the 16-byte blocks of AES and Camellia; ciphers with a shorter IV or nonce read only
// its first bytes.
const uint8_t kIv[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

void Setup()
{
    // The initializer of a function-local static runs on the first call only, so the table is
    // built once however many benchmarks pass through here, and before their timed loops.
    static const bool built = [] {
        if (!BuildCipherTable())
            std::abort();
        return true;
    }();
    (void)built;
}

const EVP_CIPHER* CipherOf(const Cell& c)
{
    Setup();
    return CellCipher(c);
}

// The pattern is the low byte of i * 7, so index 37 gives 259, stored as 3. BareCrypt builds the
// same bytes, and the two must stay alike for a pair to be comparable.
void Fill(AutoBuff& buffer)
{
    std::vector<uint8_t> bytes(kSize);
    for (int i = 0; i < kSize; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7);
    if (!buffer.Assign(bytes.data(), kSize))
        std::abort();
}

// The cipher is selected before the key and IV, which are passed without a length. A failed step
// aborts, since the loops would otherwise time calls on a context that is not set up.
void Prepare(SymCryptoCtx& ctx, const Cell& c)
{
    if (!ctx.SelectCipher(CipherOf(c)) || !ctx.SetKey(kKey) || !ctx.SetIv(kIv))
        std::abort();
}

void OursEncrypt(benchmark::State& state, Cell c)
{
    SymCryptoCtx ctx;
    Prepare(ctx, c);
    AutoBuff in, out;
    Fill(in);
    for (auto _ : state)
        benchmark::DoNotOptimize(EncryptBuffer(ctx, in, out, TextForm::Raw));
    // Counts cleartext bytes, without padding, as the bare versions do, so the throughput figures
    // of a pair can be compared directly.
    state.SetBytesProcessed(state.iterations() * kSize);
}

void OursDecrypt(benchmark::State& state, Cell c)
{
    SymCryptoCtx ctx;
    Prepare(ctx, c);
    AutoBuff in, sealed, out;
    Fill(in);
    // The ciphertext is made once, outside the timed loop. Without this check a failure would
    // leave the loop timing decryption of unusable input.
    if (EncryptBuffer(ctx, in, sealed, TextForm::Raw) != CipherResult::Ok)
        std::abort();
    for (auto _ : state)
        benchmark::DoNotOptimize(DecryptBuffer(ctx, sealed, out, TextForm::Raw));
    state.SetBytesProcessed(state.iterations() * kSize);
}

// aad stays empty, which BareAead matches with a zero-length update.
void OursAead(benchmark::State& state, Cell c)
{
    SymCryptoCtx ctx;
    Prepare(ctx, c);
    AutoBuff in, out, tag, aad;
    Fill(in);
    for (auto _ : state)
        benchmark::DoNotOptimize(AeadEncryptBuffer(ctx, in, out, tag, aad, 0));
    state.SetBytesProcessed(state.iterations() * kSize);
}

// The same calls our context makes, without the buffers and the checks around them.
void BareCrypt(benchmark::State& state, Cell c, int encrypt)
{
    const EVP_CIPHER* cipher = CipherOf(c);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // Decryption sets these sizes. Its input can be 49152 + 16 = 49168 bytes with the padding
    // block, and an update may write up to one block more than its input, 49184 bytes, which is
    // kSize + 32.
    std::vector<uint8_t> in(kSize + 16), out(kSize + 32);
    for (int i = 0; i < kSize; ++i)
        in[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7);
    int inLen = kSize;
    // Decryption needs valid padded input, so it is encrypted here first: 49168 bytes with a
    // 16-byte block, 49160 with an 8-byte one.
    if (!encrypt) {
        int n = 0, f = 0;
        EVP_EncryptInit_ex(ctx, cipher, nullptr, kKey, kIv);
        EVP_EncryptUpdate(ctx, out.data(), &n, in.data(), kSize);
        EVP_EncryptFinal_ex(ctx, out.data() + n, &f);
        in.assign(out.begin(), out.begin() + n + f);
        inLen = n + f;
    }
    // Sets only the cipher and direction, so choosing the cipher stays out of the timed loop.
    EVP_CipherInit_ex(ctx, cipher, nullptr, nullptr, nullptr, encrypt);
    for (auto _ : state) {
        int n = 0, f = 0;
        // The null cipher keeps the one chosen above. Passing the key and IV again restarts the
        // finished context, and puts key setup into each iteration's time.
        EVP_CipherInit_ex(ctx, nullptr, nullptr, kKey, kIv, encrypt);
        EVP_CipherUpdate(ctx, out.data(), &n, in.data(), inLen);
        // The final call writes the padding block when encrypting, and checks and drops it when
        // decrypting.
        benchmark::DoNotOptimize(EVP_CipherFinal_ex(ctx, out.data() + n, &f));
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(state.iterations() * kSize);
}

void BareEncrypt(benchmark::State& state, Cell c)
{
    BareCrypt(state, c, 1);
}

void BareDecrypt(benchmark::State& state, Cell c)
{
    BareCrypt(state, c, 0);
}

void BareAead(benchmark::State& state, Cell c)
{
    const EVP_CIPHER* cipher = CipherOf(c);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The tag goes to its own array and neither AEAD mode pads, so the output is as long as the
    // input.
    std::vector<uint8_t> in(kSize), out(kSize + 16);
    uint8_t tag[16];
    for (auto _ : state) {
        int n = 0, f = 0;
        EVP_EncryptInit_ex(ctx, cipher, nullptr, kKey, kIv);
        // A null output pointer tells OpenSSL that the input is associated data, here none.
        EVP_EncryptUpdate(ctx, nullptr, &n, reinterpret_cast<const uint8_t*>(""), 0);
        EVP_EncryptUpdate(ctx, out.data(), &n, in.data(), kSize);
        EVP_EncryptFinal_ex(ctx, out.data() + n, &f);
        // The tag can be read only after the final call has completed it.
        benchmark::DoNotOptimize(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, 16, tag));
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(state.iterations() * kSize);
}

// The reference for the IDEA provider: libgcrypt's own CBC on the same data, padding block included.
void GcryptIdeaCbc(benchmark::State& state, int encrypt)
{
    Setup();
    gcry_cipher_hd_t h = nullptr;
    if (gcry_cipher_open(&h, GCRY_CIPHER_IDEA, GCRY_CIPHER_MODE_CBC, 0) != 0 ||
        gcry_cipher_setkey(h, kKey, 16) != 0)
        std::abort();
    // libgcrypt's CBC does not pad, so the 8 extra bytes take the place of the padding block,
    // 49160 bytes in all.
    std::vector<uint8_t> in(kSize + 8, 8), out(kSize + 8);
    for (auto _ : state) {
        // CBC carries its chaining value on from call to call, so the IV is set afresh each time.
        // The key stays set, so key setup is not timed here, unlike in BareCrypt.
        gcry_cipher_setiv(h, kIv, 8);
        if (encrypt)
            benchmark::DoNotOptimize(gcry_cipher_encrypt(h, out.data(), out.size(), in.data(), in.size()));
        else
            benchmark::DoNotOptimize(gcry_cipher_decrypt(h, out.data(), out.size(), in.data(), in.size()));
    }
    gcry_cipher_close(h);
    state.SetBytesProcessed(state.iterations() * kSize);
}

// Registers ours and bare side by side for both directions. The last line has no semicolon because
// the use supplies it.
#define PAIR(name, kase)                                                                                     \
    BENCHMARK_CAPTURE(OursEncrypt, name, kase);                                                              \
    BENCHMARK_CAPTURE(BareEncrypt, name, kase);                                                              \
    BENCHMARK_CAPTURE(OursDecrypt, name, kase);                                                              \
    BENCHMARK_CAPTURE(BareDecrypt, name, kase)

PAIR(Aes128Cbc, kAes128Cbc);
PAIR(Camellia256Cbc, kCamellia256Cbc);
PAIR(Tdes3Cbc, kTdes3Cbc);
PAIR(IdeaCbc, kIdeaCbc);
BENCHMARK_CAPTURE(GcryptIdeaCbc, Encrypt, 1);
BENCHMARK_CAPTURE(GcryptIdeaCbc, Decrypt, 0);
// The AEAD modes have their own functions because of the tag, and are measured for encryption
// only.
BENCHMARK_CAPTURE(OursAead, Aes256Gcm, kAes256Gcm);
BENCHMARK_CAPTURE(BareAead, Aes256Gcm, kAes256Gcm);
BENCHMARK_CAPTURE(OursAead, ChaCha20Poly1305, kChaChaPoly);
BENCHMARK_CAPTURE(BareAead, ChaCha20Poly1305, kChaChaPoly);

} // namespace
