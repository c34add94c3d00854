// The window's commands end to end: a button's command sent to the real main dialog (headless),
// until its output box has painted. Beside each, the bare work the command must do: the
// buffer-level crypto with its text codec, no box at all. For Encrypt and Decrypt also that bare
// work with its output shown in a default QPlainTextEdit of the same size and font, painted the
// same way: the command against the bare work is the window's whole cost, against the default box
// the window's boxes against Qt's own.
//
// Painting: QT_QPA_PLATFORM=offscreen paints nothing by itself; every side forces it with
// repaint(), which paints the box into its window's backing store at once.
//
// Sizes: a box holds at most 65534 characters (the buffer limit), so the ciphertext's hex text
// limits Encrypt and Decrypt to a cleartext of 32000 bytes (64000 hex digits, 64032 with CBC's
// padding). Authenticate writes only 64 digits and takes the full 48 KiB cleartext.

#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include <QString>

#include "BenchWindow.h"
#include "PlainBox.h"
#include "app/MainTemplate.h"
#include "buffer/HexCodec.h"
#include "crypto/ciphers/BufferCipher.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/libraries/CryptoLibrary.h"
#include "crypto/mac/Mac.h"
#include "platform/Window.h"
#include "tests/support/TestDriver.h"

using namespace MainIds;

namespace {

constexpr int kCipherBytes = 32000;
constexpr int kMacBytes = 48 * 1024;

constexpr Veltra::Cell kAes256Gcm{Veltra::CipherId::Aes256, Veltra::ModeId::Gcm};
constexpr Veltra::Cell kAes128Cbc{Veltra::CipherId::Aes128, Veltra::ModeId::Cbc};
constexpr Veltra::DigestId kSha256 = Veltra::DigestId::Sha256;

const char* const kKeyHex = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";
const char* const kIvHex = "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF";

std::string Letters(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

// The main window with the user's gestures the commands need.
class MainWindow : public BenchWindow
{
public:
    // What a click on a button or a choice in a list delivers.
    void Command(int id, uint32_t code = platform::kBnClicked) const
    {
        platform::SendDialogMessage(Dialog(), platform::kWmCommand, platform::MakeWParam(id, code),
                                    reinterpret_cast<platform::LParam>(Item(id)));
    }

    void Choose(int comboId, int item) const
    {
        platform::ComboSetCurSel(Item(comboId), item);
        Command(comboId, platform::kCbnSelChange);
    }

    void SelectCell(Veltra::Cell cell) const
    {
        Choose(kCipher, Veltra::Index(cell.cipher));
        const platform::Window modes = Item(kMode);
        for (int item = 0; item < platform::testing::ListCount(modes); ++item) {
            if (platform::ComboGetItemData(modes, item) == Veltra::Index(cell.mode))
                Choose(kMode, item);
        }
    }

    void SetText(int id, const std::string& text) const { platform::SetWindowText(Item(id), text.c_str()); }

    std::string Text(int id) const { return platform::testing::WindowText(Item(id)); }

    // The cell with a fixed key and IV, the cleartext as Text and the ciphertext as Hexa.
    void Prepare(Veltra::Cell cell, const std::string& cleartext) const
    {
        SelectCell(cell);
        platform::ButtonSetCheck(Item(kCleartextText), platform::kBstChecked);
        platform::ButtonSetCheck(Item(kCleartextHex), platform::kBstUnchecked);
        platform::ButtonSetCheck(Item(kCleartextBase64), platform::kBstUnchecked);
        platform::ButtonSetCheck(Item(kCiphertextHex), platform::kBstChecked);
        platform::ButtonSetCheck(Item(kCiphertextBase64), platform::kBstUnchecked);
        SetText(kKey, kKeyHex);
        SetText(kIv, kIvHex);
        SetText(kAad, "");
        SetText(kCleartext, cleartext);
    }
};

MainWindow& TheWindow()
{
    static MainWindow window;
    return window;
}

// A context keyed as the window keys its own for the cell.
void KeyContext(Veltra::SymCryptoCtx& ctx, Veltra::Cell cell)
{
    AutoBuff key, iv;
    if (!ctx.SelectCipher(cell) || !key.AssignText(kKeyHex) || !iv.AssignText(kIvHex))
        std::abort();
    HexDecode(key);
    HexDecode(iv);
    ctx.SetIv(iv.Bytes());
    ctx.SetKey(key.Bytes());
}

void Paint(platform::Window box)
{
    platform::HandleTable::Widget(box)->repaint();
}

void Fill(AutoBuff& buffer, const std::string& text)
{
    if (!buffer.Assign(text.data(), static_cast<int32_t>(text.size())))
        std::abort();
}

// --- Encrypt -------------------------------------------------------------------------------------

void EncryptCommand(benchmark::State& state, Veltra::Cell cell)
{
    MainWindow& window = TheWindow();
    window.Prepare(cell, Letters(kCipherBytes));
    const platform::Window box = window.Item(kCiphertext);
    for (auto _ : state) {
        window.Command(kEncrypt);
        Paint(box);
    }
    if (window.Text(kCiphertext).size() < 2 * kCipherBytes)
        state.SkipWithError("no ciphertext");
    state.SetBytesProcessed(state.iterations() * kCipherBytes);
}

// The cipher and its hex codec as the command runs them, the tag's hex included.
class BareEncryption
{
public:
    explicit BareEncryption(Veltra::Cell cell) : aead(Veltra::IsAeadCell(cell))
    {
        TheWindow();
        KeyContext(ctx, cell);
        Fill(cleartext, Letters(kCipherBytes));
    }

    const AutoBuff& Run()
    {
        if (aead) {
            static_cast<void>(Veltra::AeadEncryptBuffer(ctx, cleartext, ciphertext, tag, aad, 0));
            HexEncode(tagHex, tag);
            HexEncode(ciphertext);
        } else {
            static_cast<void>(Veltra::EncryptBuffer(ctx, cleartext, ciphertext, Veltra::TextForm::Hex));
        }
        return ciphertext;
    }

private:
    bool aead;
    Veltra::SymCryptoCtx ctx;
    AutoBuff cleartext, ciphertext, tag, aad, tagHex;
};

void EncryptBare(benchmark::State& state, Veltra::Cell cell)
{
    BareEncryption encryption(cell);
    int64_t length = 0;
    for (auto _ : state) {
        length = encryption.Run().Length();
        benchmark::DoNotOptimize(length);
    }
    if (length < 2 * kCipherBytes)
        state.SkipWithError("no ciphertext");
    state.SetBytesProcessed(state.iterations() * kCipherBytes);
}

void EncryptDefaultBox(benchmark::State& state, Veltra::Cell cell)
{
    BareEncryption encryption(cell);
    PlainBox plain(TheWindow().Item(kCiphertext));
    for (auto _ : state)
        plain.Show(QString::fromUtf8(encryption.Run().Text()));
    if (plain.Length() < 2 * kCipherBytes)
        state.SkipWithError("no ciphertext");
    state.SetBytesProcessed(state.iterations() * kCipherBytes);
}

// --- Decrypt -------------------------------------------------------------------------------------

// Encrypts once through the window, so the boxes hold a ciphertext (and tag) to decrypt.
void PrepareDecrypt(MainWindow& window, Veltra::Cell cell)
{
    window.Prepare(cell, Letters(kCipherBytes));
    window.Command(kEncrypt);
}

void DecryptCommand(benchmark::State& state, Veltra::Cell cell)
{
    MainWindow& window = TheWindow();
    PrepareDecrypt(window, cell);
    const platform::Window box = window.Item(kCleartext);
    for (auto _ : state) {
        window.Command(kDecrypt);
        Paint(box);
    }
    if (window.Text(kCleartext) != Letters(kCipherBytes))
        state.SkipWithError("no cleartext");
    state.SetBytesProcessed(state.iterations() * kCipherBytes);
}

// The hex codec and the cipher as the command runs them, from the ciphertext box's text.
class BareDecryption
{
public:
    explicit BareDecryption(Veltra::Cell cell) : aead(Veltra::IsAeadCell(cell))
    {
        MainWindow& window = TheWindow();
        PrepareDecrypt(window, cell);
        hexText = window.Text(kCiphertext);
        Fill(tag, window.Text(kTag));
        HexDecode(tag);
        KeyContext(ctx, cell);
    }

    const AutoBuff& Run()
    {
        Fill(ciphertext, hexText);
        StripNonHex(ciphertext);
        HexDecode(ciphertext);
        if (aead)
            static_cast<void>(Veltra::AeadDecryptBuffer(ctx, ciphertext, cleartext, tag, aad));
        else
            static_cast<void>(Veltra::DecryptBuffer(ctx, ciphertext, cleartext, Veltra::TextForm::Raw));
        return cleartext;
    }

private:
    bool aead;
    Veltra::SymCryptoCtx ctx;
    std::string hexText;
    AutoBuff tag, ciphertext, cleartext, aad;
};

void DecryptBare(benchmark::State& state, Veltra::Cell cell)
{
    BareDecryption decryption(cell);
    int64_t length = 0;
    for (auto _ : state) {
        length = decryption.Run().Length();
        benchmark::DoNotOptimize(length);
    }
    if (length != kCipherBytes)
        state.SkipWithError("no cleartext");
    state.SetBytesProcessed(state.iterations() * kCipherBytes);
}

void DecryptDefaultBox(benchmark::State& state, Veltra::Cell cell)
{
    BareDecryption decryption(cell);
    PlainBox plain(TheWindow().Item(kCleartext));
    for (auto _ : state)
        plain.Show(QString::fromUtf8(decryption.Run().Text()));
    if (plain.Length() != kCipherBytes)
        state.SkipWithError("no cleartext");
    state.SetBytesProcessed(state.iterations() * kCipherBytes);
}

// --- Authenticate --------------------------------------------------------------------------------

void AuthenticateCommand(benchmark::State& state)
{
    MainWindow& window = TheWindow();
    window.Prepare(kAes256Gcm, Letters(kMacBytes));
    window.Choose(kMacDigest, Veltra::Index(kSha256));
    const platform::Window box = window.Item(kCiphertext);
    for (auto _ : state) {
        window.Command(kAuthenticate);
        Paint(box);
    }
    if (window.Text(kCiphertext).size() != 64)
        state.SkipWithError("no MAC");
    state.SetBytesProcessed(state.iterations() * kMacBytes);
}

void AuthenticateBare(benchmark::State& state)
{
    TheWindow();
    AutoBuff data, key, mac;
    Fill(data, Letters(kMacBytes));
    Fill(key, kKeyHex);
    HexDecode(key);
    const EVP_MD* digest = Veltra::FindDigest(kSha256);
    for (auto _ : state)
        static_cast<void>(
            Veltra::MacBuffer(mac, data, key, Veltra::MacType::Hmac, digest, Veltra::TextForm::Hex));
    if (mac.Length() != 64)
        state.SkipWithError("no MAC");
    state.SetBytesProcessed(state.iterations() * kMacBytes);
}

// What Authenticate does beyond its bare work: the cleartext box read as the commands read it, its
// length first, then its text.
void CleartextBoxRead(benchmark::State& state)
{
    MainWindow& window = TheWindow();
    window.Prepare(kAes256Gcm, Letters(kMacBytes));
    const platform::Window box = window.Item(kCleartext);
    std::string text;
    for (auto _ : state) {
        text.resize(static_cast<size_t>(platform::GetWindowTextLength(box)) + 1);
        text.resize(
            static_cast<size_t>(platform::GetWindowText(box, text.data(), static_cast<int>(text.size()))));
        benchmark::DoNotOptimize(text.data());
    }
    if (text.size() != kMacBytes)
        state.SkipWithError("box not read");
    state.SetBytesProcessed(state.iterations() * kMacBytes);
}

} // namespace

BENCHMARK_CAPTURE(EncryptCommand, Aes256Gcm, kAes256Gcm)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EncryptBare, Aes256Gcm, kAes256Gcm)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EncryptDefaultBox, Aes256Gcm, kAes256Gcm)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EncryptCommand, Aes128Cbc, kAes128Cbc)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EncryptBare, Aes128Cbc, kAes128Cbc)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DecryptCommand, Aes256Gcm, kAes256Gcm)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DecryptBare, Aes256Gcm, kAes256Gcm)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DecryptDefaultBox, Aes256Gcm, kAes256Gcm)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DecryptCommand, Aes128Cbc, kAes128Cbc)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DecryptBare, Aes128Cbc, kAes128Cbc)->Unit(benchmark::kMicrosecond);
BENCHMARK(AuthenticateCommand)->Unit(benchmark::kMicrosecond);
BENCHMARK(AuthenticateBare)->Unit(benchmark::kMicrosecond);
BENCHMARK(CleartextBoxRead)->Unit(benchmark::kMicrosecond);
