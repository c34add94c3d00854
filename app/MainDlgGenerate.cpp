#include "MainDlg.h"

#include "buffer/HexCodec.h"
#include "crypto/KeyGeneration.h"

using Veltra::KeyGenStatus;

platform::Window MainDlg::OnGenerate()
{
    const MainForm form = ReadForm();
    Window failed = nullptr;
    if (BindSelectedCipher(form)) {
        const platform::Cursor previous = platform::SetCursor(platform::Cursor::Wait);
        platform::EnableWindow(generateButton, false);
        failed = DeriveKey(form);
        // Back as the rules have it, on the form as the command left it: a rewritten pass phrase
        // box may have emptied it.
        platform::EnableWindow(generateButton, ReadForm().CanGenerate());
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

    cipherCtx.KeyToHex(keyBuff);
    WriteWindowText(keyEdit, keyBuff);
    if (form.TakesIv())
        cipherCtx.IvToHex(ivBuff);
    else
        ivBuff.Clear();
    WriteWindowText(ivEdit, ivBuff);
    return nullptr;
}

// Runs the chosen method on the bound cipher; returns the control to point at when it fails.
platform::Window MainDlg::DeriveKey(const MainForm& form)
{
    const Veltra::KeyMethod method = form.keyGen.method;
    if (Veltra::UsesPassPhrase(method) &&
        !ReadDerivationInput(passPhraseEdit, form.passPhraseHex, passPhraseBuff))
        return passPhraseEdit;
    saltBuff.Clear();
    if (Veltra::UsesSalt(method) && form.saltTicked && !ReadDerivationInput(saltEdit, form.saltHex, saltBuff))
        return saltEdit;

    switch (Veltra::GenerateKey(cipherCtx, form.keyGen, passPhraseBuff, saltBuff, form.TakesIv())) {
    case KeyGenStatus::Ok:
        return nullptr;
    // A random number generator that fails is nothing the user typed; Generate is where a retry
    // starts.
    case KeyGenStatus::RandomFailed:
        return generateButton;
    case KeyGenStatus::NoDigest:
    case KeyGenStatus::DigestRefused:
        return kdfDigestCombo;
    case KeyGenStatus::EmptyPassAndSalt:
        return passPhraseEdit;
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
