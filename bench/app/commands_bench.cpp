// The window's commands end to end (a button's command sent to the real main dialog, headless)
// beside the bare work each must do: the buffer-level crypto with its text codec, and the same
// output text set into the same kind of box. The ratio of the two is the window's own cost.
//
// Sizes: a box holds at most 65534 characters (the buffer limit), so the ciphertext's hex text
// limits Encrypt and Decrypt to a cleartext of 32000 bytes (64000 hex digits, 64032 with CBC's
// padding). Authenticate writes only 64 digits and takes the full 48 KiB cleartext.

#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "app/MainDlg.h"
#include "app/MainTemplate.h"
#include "app/Resources.h"
#include "buffer/HexCodec.h"
#include "crypto/BufferCipher.h"
#include "crypto/CatalogueInfo.h"
#include "crypto/CipherTable.h"
#include "crypto/Mac.h"
#include "dialog/Instance.h"
#include "platform/Window.h"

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

// The main window, built once, without a modal loop, as the tests build it.
class MainWindow
{
public:
    MainWindow()
    {
        static int argc = 1;
        static char name[] = "varnel-bench";
        static char* argv[] = {name, nullptr};
        g_instance = &kProgramResources;
        if (!platform::InitWindowSystem(argc, argv) || !Veltra::BuildCipherTable())
            std::abort();
        dialog = platform::CreateDialogParam(g_instance, kMainTemplateId, nullptr, DlgBase::DialogProc,
                                             reinterpret_cast<platform::LParam>(&dlg));
        if (dialog == nullptr)
            std::abort();
    }

    platform::Window Item(int id) const { return platform::GetDlgItem(dialog, id); }

    // What a click on a button or a choice in a list delivers.
    void Command(int id, uint32_t code = platform::kBnClicked) const
    {
        platform::SendDialogMessage(dialog, platform::kWmCommand, platform::MakeWParam(id, code),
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
        for (int item = 0; item < platform::ComboGetCount(modes); ++item) {
            if (platform::ComboGetItemData(modes, item) == Veltra::Index(cell.mode))
                Choose(kMode, item);
        }
    }

    void SetText(int id, const std::string& text) const { platform::SetWindowText(Item(id), text.c_str()); }

    std::string Text(int id) const
    {
        std::string text(static_cast<size_t>(platform::GetWindowTextLength(Item(id))) + 1, '\0');
        text.resize(static_cast<size_t>(
            platform::GetWindowText(Item(id), text.data(), static_cast<int>(text.size()))));
        return text;
    }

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

private:
    MainDlg dlg;
    platform::Window dialog = nullptr;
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

// The command empties its output box before it works; the bare work starts from an empty box too,
// and the emptying stays out of its time.
void EmptyUntimed(benchmark::State& state, platform::Window box)
{
    state.PauseTiming();
    platform::SetWindowText(box, "");
    state.ResumeTiming();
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
    for (auto _ : state)
        window.Command(kEncrypt);
    if (window.Text(kCiphertext).size() < 2 * kCipherBytes)
        state.SkipWithError("no ciphertext");
    state.SetBytesProcessed(state.iterations() * kCipherBytes);
}

void EncryptBare(benchmark::State& state, Veltra::Cell cell)
{
    MainWindow& window = TheWindow();
    window.Prepare(cell, "");
    Veltra::SymCryptoCtx ctx;
    KeyContext(ctx, cell);
    const bool aead = Veltra::IsAeadCell(cell);
    AutoBuff cleartext, ciphertext, tag, aad, tagHex;
    Fill(cleartext, Letters(kCipherBytes));
    const platform::Window box = window.Item(kCiphertext);
    const platform::Window tagBox = window.Item(kTag);
    for (auto _ : state) {
        EmptyUntimed(state, box);
        if (aead) {
            static_cast<void>(Veltra::AeadEncryptBuffer(ctx, cleartext, ciphertext, tag, aad, 0));
            HexEncode(tagHex, tag, true);
            platform::SetWindowText(tagBox, tagHex.Text());
            HexEncode(ciphertext, true);
        } else {
            static_cast<void>(Veltra::EncryptBuffer(ctx, cleartext, ciphertext, Veltra::TextForm::Hex));
        }
        platform::SetWindowText(box, ciphertext.Text());
    }
    if (ciphertext.Length() < 2 * kCipherBytes)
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
    for (auto _ : state)
        window.Command(kDecrypt);
    if (window.Text(kCleartext) != Letters(kCipherBytes))
        state.SkipWithError("no cleartext");
    state.SetBytesProcessed(state.iterations() * kCipherBytes);
}

void DecryptBare(benchmark::State& state, Veltra::Cell cell)
{
    MainWindow& window = TheWindow();
    PrepareDecrypt(window, cell);
    const std::string hexText = window.Text(kCiphertext);
    AutoBuff tag;
    Fill(tag, window.Text(kTag));
    HexDecode(tag);
    Veltra::SymCryptoCtx ctx;
    KeyContext(ctx, cell);
    const bool aead = Veltra::IsAeadCell(cell);
    AutoBuff ciphertext, cleartext, aad;
    const platform::Window box = window.Item(kCleartext);
    for (auto _ : state) {
        EmptyUntimed(state, box);
        Fill(ciphertext, hexText);
        StripNonHex(ciphertext);
        HexDecode(ciphertext);
        if (aead)
            static_cast<void>(Veltra::AeadDecryptBuffer(ctx, ciphertext, cleartext, tag, aad));
        else
            static_cast<void>(Veltra::DecryptBuffer(ctx, ciphertext, cleartext, Veltra::TextForm::Raw));
        platform::SetWindowText(box, cleartext.Text());
    }
    if (cleartext.Length() != kCipherBytes)
        state.SkipWithError("no cleartext");
    state.SetBytesProcessed(state.iterations() * kCipherBytes);
}

// --- Authenticate --------------------------------------------------------------------------------

void AuthenticateCommand(benchmark::State& state)
{
    MainWindow& window = TheWindow();
    window.Prepare(kAes256Gcm, Letters(kMacBytes));
    window.Choose(kMacDigest, Veltra::Index(kSha256));
    for (auto _ : state)
        window.Command(kAuthenticate);
    if (window.Text(kCiphertext).size() != 64)
        state.SkipWithError("no MAC");
    state.SetBytesProcessed(state.iterations() * kMacBytes);
}

void AuthenticateBare(benchmark::State& state)
{
    MainWindow& window = TheWindow();
    window.Prepare(kAes256Gcm, "");
    AutoBuff data, key, mac;
    Fill(data, Letters(kMacBytes));
    Fill(key, kKeyHex);
    HexDecode(key);
    const EVP_MD* digest = Veltra::FindDigest(kSha256);
    const platform::Window box = window.Item(kCiphertext);
    for (auto _ : state) {
        EmptyUntimed(state, box);
        static_cast<void>(
            Veltra::MacBuffer(mac, data, key, Veltra::MacType::Hmac, digest, Veltra::TextForm::Hex));
        platform::SetWindowText(box, mac.Text());
    }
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

BENCHMARK_CAPTURE(EncryptCommand, Aes256Gcm, kAes256Gcm);
BENCHMARK_CAPTURE(EncryptBare, Aes256Gcm, kAes256Gcm);
BENCHMARK_CAPTURE(EncryptCommand, Aes128Cbc, kAes128Cbc);
BENCHMARK_CAPTURE(EncryptBare, Aes128Cbc, kAes128Cbc);
BENCHMARK_CAPTURE(DecryptCommand, Aes256Gcm, kAes256Gcm);
BENCHMARK_CAPTURE(DecryptBare, Aes256Gcm, kAes256Gcm);
BENCHMARK_CAPTURE(DecryptCommand, Aes128Cbc, kAes128Cbc);
BENCHMARK_CAPTURE(DecryptBare, Aes128Cbc, kAes128Cbc);
BENCHMARK(AuthenticateCommand);
BENCHMARK(AuthenticateBare);
BENCHMARK(CleartextBoxRead);
