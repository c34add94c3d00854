#include "MainDlg.h"

#include "MainTemplate.h"
#include "buffer/HexCodec.h"
#include "crypto/CryptoLibrary.h"
#include "crypto/Globals.h"

namespace {

// The derivation digest box starts at the third digest of the catalogue: SipHash and Poly1305 are
// MACs without a digest.
constexpr int kFirstKdfDigest = 2;

// 512 MiB, sixteen times the library's default: enough for n = 18 with r = 8.
constexpr int32_t kScryptMemoryLimit = 0x20000000;
// 2^31 does not fit the signed 32-bit N the derivation takes.
constexpr uint32_t kLargestScryptExponent = 30;

uint32_t ReadNumber(platform::Window dialog, int id)
{
    bool ok = false;
    return platform::GetDlgItemInt(dialog, id, &ok, false);
}

} // namespace

platform::Window MainDlg::OnGenerate(Window dialog)
{
    const bool ivWanted = platform::IsWindowEnabled(ivEdit);
    Window failed = nullptr;
    if (BindSelectedCipher()) {
        const platform::Cursor previous = platform::SetCursor(platform::Cursor::Wait);
        platform::EnableWindow(generateButton, false);
        failed = DeriveKey(dialog, ivWanted);
        platform::EnableWindow(generateButton, true);
        platform::SetCursor(previous);
    }

    if (failed != nullptr) {
        // The context holds zeros or a partial result; showing it would pass it off as a key.
        keyBuff.Clear();
        ivBuff.Clear();
        WriteWindowText(keyEdit, keyBuff);
        WriteWindowText(ivEdit, ivBuff);
        return failed;
    }

    g_symCryptoCtx.KeyToHex(keyBuff);
    WriteWindowText(keyEdit, keyBuff);
    if (ivWanted)
        g_symCryptoCtx.IvToHex(ivBuff);
    else
        ivBuff.Clear();
    WriteWindowText(ivEdit, ivBuff);
    return nullptr;
}

// Runs the chosen method on the bound cipher; returns the control to point at when it fails.
platform::Window MainDlg::DeriveKey(Window dialog, bool ivWanted)
{
    const int method = platform::ComboGetCurSel(algorithmCombo);
    // A random number generator that fails is nothing the user typed; Generate is where a retry
    // starts.
    if (method == kMethodRandom)
        return g_symCryptoCtx.GenerateRandom(ivWanted) ? nullptr : generateButton;

    ReadDerivationInput(passPhraseEdit, passPhraseHexCheck, passPhraseBuff);
    if (method == kMethodSimple) {
        if (ivWanted && !g_symCryptoCtx.GenerateRandomIv())
            return generateButton;
        g_symCryptoCtx.DeriveSimple(passPhraseBuff.Text(), nullptr);
        return nullptr;
    }

    const bool salted = platform::ButtonGetCheck(saltCheck) == platform::kBstChecked;
    if (salted)
        ReadDerivationInput(saltEdit, saltHexCheck, saltBuff);
    else
        saltBuff.Clear();

    if (method == kMethodPbkdf2 || method == kMethodPkcs12 || method == kMethodBytesToKey) {
        const EVP_MD* digest = Veltra::FindDigest(platform::ComboGetCurSel(kdfDigestCombo) + kFirstKdfDigest);
        if (digest == nullptr)
            return kdfDigestCombo;
        const auto iterations = static_cast<int32_t>(ReadNumber(dialog, MainIds::kIteration));
        bool derived = false;
        if (method == kMethodBytesToKey) {
            derived = g_symCryptoCtx.DeriveBytesToKey(passPhraseBuff.Text(), digest,
                                                      salted ? saltBuff.Data() : nullptr,
                                                      salted ? saltBuff.Length() : 0, iterations);
        } else {
            if (ivWanted && !g_symCryptoCtx.GenerateRandomIv())
                return generateButton;
            if (method == kMethodPbkdf2) {
                derived = g_symCryptoCtx.DerivePbkdf2(passPhraseBuff, saltBuff, digest, iterations);
            } else {
                const auto id = static_cast<int32_t>(ReadNumber(dialog, MainIds::kPkcs12Id));
                derived = g_symCryptoCtx.DerivePkcs12(passPhraseBuff, saltBuff, digest, iterations, id);
            }
        }
        if (derived)
            return nullptr;
        // A count of 0 is refused by the derivation; any other refusal comes from the digest.
        return iterations < 1 ? iterationEdit : kdfDigestCombo;
    }

    if (ivWanted && !g_symCryptoCtx.GenerateRandomIv())
        return generateButton;
    const uint32_t n = ReadNumber(dialog, MainIds::kScryptN);
    const auto r = static_cast<int32_t>(ReadNumber(dialog, MainIds::kScryptR));
    const auto p = static_cast<int32_t>(ReadNumber(dialog, MainIds::kScryptP));
    if (r < 1)
        return scryptREdit;
    if (p < 1)
        return scryptPEdit;
    if (n > kLargestScryptExponent)
        return scryptNEdit;
    const int32_t bigN = int32_t{1} << n;
    // Beyond this, N is too large for the memory limit or (with r = 1) for scrypt itself.
    if (!g_symCryptoCtx.DeriveScrypt(passPhraseBuff, saltBuff, bigN, r, p, kScryptMemoryLimit))
        return scryptNEdit;
    return nullptr;
}

// The pass phrase or salt as typed, or the bytes its hex text stands for; neither is validated, so
// odd hex leaves the input empty.
void MainDlg::ReadDerivationInput(Window box, Window hexCheck, AutoBuff& buffer)
{
    if (platform::ButtonGetCheck(hexCheck) == platform::kBstChecked) {
        ReadHexBox(box, buffer, true, false);
        HexDecode(buffer);
    } else {
        ReadWindowText(box, buffer);
    }
}
