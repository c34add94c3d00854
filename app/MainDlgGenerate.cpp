#include "MainDlg.h"

#include <algorithm>
#include <string>

#include <unistd.h>

#include "DerivationProgram.h"
#include "buffer/HexCodec.h"
#include "crypto/kdf/DerivationRequest.h"
#include "crypto/kdf/KeyGeneration.h"
#include "dialog/BalloonTip.h"
#include "platform/BackgroundWork.h"

using Veltra::KeyGenStatus;

namespace {

// What the derivation's process hands back: the status, then the key and the IV it made.
struct DerivedBlock {
    size_t keyLength;
    size_t ivLength;
    AutoBuff bytes;

    // Lengths below 0 (no cipher bound) count as 0.
    DerivedBlock(int key, int iv)
        : keyLength(static_cast<size_t>(std::max(key, 0))), ivLength(static_cast<size_t>(std::max(iv, 0)))
    {
        static_cast<void>(
            bytes.Reserve(static_cast<int32_t>(Veltra::ResultSize(keyLength, ivLength)), false));
        static_cast<void>(bytes.FillAt(0, static_cast<int32_t>(Veltra::ResultSize(keyLength, ivLength)), 0));
    }

    bool Ready() const { return bytes.Bytes().size() == Veltra::ResultSize(keyLength, ivLength); }
    std::span<uint8_t> All() { return {bytes.Data(), bytes.Bytes().size()}; }
    KeyGenStatus Status() const { return static_cast<KeyGenStatus>(bytes.Data()[0]); }
    std::span<const uint8_t> Key() const { return bytes.Bytes().subspan(1, keyLength); }
    std::span<const uint8_t> Iv() const { return bytes.Bytes().subspan(1 + keyLength, ivLength); }
};

} // namespace

platform::Window MainDlg::OnGenerate()
{
    const MainForm form = ReadForm();
    if (!BindSelectedCipher(form))
        return nullptr;
    bool derived = false;
    const Window failed = DeriveKey(form, derived);
    // The boxes hold the pass phrase and salt; these copies served the derivation alone.
    passPhraseBuff.Release();
    saltBuff.Release();
    if (!derived) {
        // No key came of it. The Key and IV boxes keep what they held, as with any command whose
        // input is refused: a key generated earlier from a random salt may be the only way back to
        // a ciphertext made with it.
        keyBuff.Release();
        ivBuff.Release();
        cipherCtx.WipeSecrets();
        return failed;
    }

    cipherCtx.KeyToHex(keyBuff);
    WriteWindowText(keyEdit, keyBuff);
    if (form.TakesIv())
        cipherCtx.IvToHex(ivBuff);
    else
        ivBuff.Clear();
    WriteWindowText(ivEdit, ivBuff);
    return nullptr;
}

// Runs the chosen method on the bound cipher in the derivation program. derived says whether a key
// and IV came and are now the context's. Returns the control to point at when an input was refused;
// null when it worked, the user cancelled it, or the derivation could not run (which it has said).
platform::Window MainDlg::DeriveKey(const MainForm& form, bool& derived)
{
    const Veltra::KeyMethod method = form.keyGen.method;
    if (Veltra::UsesPassPhrase(method) &&
        !ReadDerivationInput(passPhraseEdit, form.passPhraseHex, passPhraseBuff))
        return passPhraseEdit;
    saltBuff.Clear();
    if (Veltra::UsesSalt(method) && form.saltTicked && !ReadDerivationInput(saltEdit, form.saltHex, saltBuff))
        return saltEdit;

    const std::string program = DerivationProgram();
    if (program.empty()) {
        const std::string text =
            "The key derivations run in varnel-cli, which was not found: it belongs in " +
            DerivationProgramPlace() + ".";
        ShowBalloonTip("Key derivation unavailable", text.c_str(), generateButton, platform::kTtiError, 0);
        return nullptr;
    }
    const Veltra::DerivationRequest request{*form.cell, form.keyGen, form.TakesIv(), getpid()};
    AutoBuff requestBytes;
    if (!Veltra::EncodeRequest(request, passPhraseBuff, saltBuff, requestBytes))
        return generateButton;

    // The derivation runs in a process of its own, which Cancel stops; only its result comes back.
    DerivedBlock block(cipherCtx.KeyLength(), form.TakesIv() ? cipherCtx.IvLength() : 0);
    if (!block.Ready())
        return generateButton;
    const char* const argv[] = {program.c_str(), "derive", "--pipe", nullptr};
    switch (platform::RunProgram(generateButton, argv, requestBytes.Bytes(), block.All())) {
    case platform::WorkEnd::Done:
        break;
    case platform::WorkEnd::Cancelled:
        return nullptr;
    case platform::WorkEnd::NotStarted:
    case platform::WorkEnd::Died:
        ShowBalloonTip("Key derivation failed",
                       "The key derivation stopped unexpectedly (out of memory?). The Key and IV boxes are "
                       "as they were.",
                       generateButton, platform::kTtiError, 0);
        return nullptr;
    }

    const KeyGenStatus status = block.Status();
    if (status == KeyGenStatus::Ok) {
        static_cast<void>(cipherCtx.SetKey(block.Key()));
        if (form.TakesIv())
            static_cast<void>(cipherCtx.SetIv(block.Iv()));
        derived = true;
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
    // The command line's own methods, which the window does not list.
    case KeyGenStatus::KdfRefused:
    case KeyGenStatus::Argon2Refused:
        return generateButton;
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
