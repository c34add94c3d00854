#include "MainDlg.h"

#include <algorithm>
#include <vector>

#include "buffer/HexCodec.h"
#include "crypto/KeyGeneration.h"
#include "buffer/WipeBytes.h"
#include "platform/BackgroundWork.h"

using Veltra::KeyGenStatus;

namespace {

// What the derivation's process hands back: the status, then the key and the IV it made.
struct DerivedBlock {
    size_t keyLength;
    size_t ivLength;
    std::vector<uint8_t> bytes;

    // Lengths below 0 (no cipher bound) count as 0.
    DerivedBlock(int key, int iv)
        : keyLength(static_cast<size_t>(std::max(key, 0))), ivLength(static_cast<size_t>(std::max(iv, 0)))
    {
        bytes.resize(1 + keyLength + ivLength);
    }
    ~DerivedBlock() { WipeBytes(bytes.data(), bytes.size()); }
    DerivedBlock(const DerivedBlock&) = delete;
    DerivedBlock& operator=(const DerivedBlock&) = delete;

    std::span<uint8_t> Key() { return std::span(bytes).subspan(1, keyLength); }
    std::span<uint8_t> Iv() { return std::span(bytes).subspan(1 + keyLength, ivLength); }
};

} // namespace

platform::Window MainDlg::OnGenerate()
{
    const MainForm form = ReadForm();
    if (!BindSelectedCipher(form))
        return nullptr;
    bool cancelled = false;
    const Window failed = DeriveKey(form, cancelled);
    // The boxes hold the pass phrase and salt; these copies served the derivation alone.
    passPhraseBuff.Release();
    saltBuff.Release();
    if (failed != nullptr) {
        // No key came of it. The Key and IV boxes keep what they held, as with any command whose
        // input is refused: a key generated earlier from a random salt may be the only way back to
        // a ciphertext made with it.
        keyBuff.Release();
        ivBuff.Release();
        cipherCtx.WipeSecrets();
        return failed;
    }
    if (cancelled)
        return nullptr;

    cipherCtx.KeyToHex(keyBuff);
    WriteWindowText(keyEdit, keyBuff);
    if (form.TakesIv())
        cipherCtx.IvToHex(ivBuff);
    else
        ivBuff.Clear();
    WriteWindowText(ivEdit, ivBuff);
    return nullptr;
}

// Runs the chosen method on the bound cipher; returns the control to point at when it fails, and
// null when it worked or the user cancelled it (cancelled then says so, and the context is as it was).
platform::Window MainDlg::DeriveKey(const MainForm& form, bool& cancelled)
{
    const Veltra::KeyMethod method = form.keyGen.method;
    if (Veltra::UsesPassPhrase(method) &&
        !ReadDerivationInput(passPhraseEdit, form.passPhraseHex, passPhraseBuff))
        return passPhraseEdit;
    saltBuff.Clear();
    if (Veltra::UsesSalt(method) && form.saltTicked && !ReadDerivationInput(saltEdit, form.saltHex, saltBuff))
        return saltEdit;

    // The derivation runs in a process of its own, which Cancel stops; only its result comes back.
    DerivedBlock block(cipherCtx.KeyLength(), form.TakesIv() ? cipherCtx.IvLength() : 0);
    const auto derive = [&](std::span<uint8_t> out) {
        out[0] = static_cast<uint8_t>(
            Veltra::GenerateKey(cipherCtx, form.keyGen, passPhraseBuff, saltBuff, form.TakesIv()));
        std::copy_n(cipherCtx.KeyBytes(), block.keyLength, out.begin() + 1);
        std::copy_n(cipherCtx.IvBytes(), block.ivLength,
                    out.begin() + 1 + static_cast<ptrdiff_t>(block.keyLength));
    };
    switch (platform::RunInBackground(generateButton, block.bytes, derive)) {
    case platform::WorkEnd::Done:
        break;
    case platform::WorkEnd::Cancelled:
        cancelled = true;
        return nullptr;
    case platform::WorkEnd::Failed:
        return generateButton;
    }
    const auto status = static_cast<KeyGenStatus>(block.bytes[0]);
    if (status == KeyGenStatus::Ok) {
        static_cast<void>(cipherCtx.SetKey(block.Key()));
        if (form.TakesIv())
            static_cast<void>(cipherCtx.SetIv(block.Iv()));
    }

    switch (status) {
    case KeyGenStatus::Ok:
        return nullptr;
    // A random number generator that fails is nothing the user typed; Generate is where a retry
    // starts.
    case KeyGenStatus::RandomFailed:
        return generateButton;
    case KeyGenStatus::NoDigest:
    case KeyGenStatus::DigestRefused:
        return kdfDigestCombo;
    case KeyGenStatus::BadIterations:
        return iterationEdit;
    case KeyGenStatus::BadScryptR:
        return scryptREdit;
    case KeyGenStatus::BadScryptP:
        return scryptPEdit;
    case KeyGenStatus::BadScryptN:
    // Beyond the limit, N is too large for the memory limit or (with r = 1) for scrypt itself.
    case KeyGenStatus::ScryptRefused:
        return scryptNEdit;
    }
    return generateButton;
}

// The pass phrase or salt as typed, or the bytes its hex text stands for. False when the text is
// not what its form says (hex that cleans to nothing or to an odd count) or too long to read.
bool MainDlg::ReadDerivationInput(Window box, bool hex, AutoBuff& buffer)
{
    if (!hex)
        return ReadWindowText(box, buffer);
    if (!ReadHexBox(box, buffer, true))
        return false;
    HexDecode(buffer);
    return true;
}
