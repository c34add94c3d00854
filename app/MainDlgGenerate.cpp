#include "MainDlg.h"

#include "MainTemplate.h"
#include "buffer/HexCodec.h"
#include "crypto/KeyGeneration.h"

namespace {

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
        // Back as the rules have it: a rewritten pass phrase box may have emptied it.
        platform::EnableWindow(generateButton,
                               platform::ComboGetCurSel(algorithmCombo) == Veltra::kKeyRandom ||
                                   platform::GetWindowTextLength(passPhraseEdit) > 0);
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
    if (ivWanted)
        cipherCtx.IvToHex(ivBuff);
    else
        ivBuff.Clear();
    WriteWindowText(ivEdit, ivBuff);
    return nullptr;
}

// Runs the chosen method on the bound cipher; returns the control to point at when it fails.
platform::Window MainDlg::DeriveKey(Window dialog, bool ivWanted)
{
    Veltra::KeyGenParams params;
    params.method = platform::ComboGetCurSel(algorithmCombo);
    if (params.method != Veltra::kKeyRandom &&
        !ReadDerivationInput(passPhraseEdit, passPhraseHexCheck, passPhraseBuff))
        return passPhraseEdit;
    saltBuff.Clear();
    if (params.method != Veltra::kKeyRandom && params.method != Veltra::kKeySimple &&
        platform::ButtonGetCheck(saltCheck) == platform::kBstChecked &&
        !ReadDerivationInput(saltEdit, saltHexCheck, saltBuff))
        return saltEdit;
    params.digest = static_cast<Veltra::DigestId>(platform::ComboGetCurSel(kdfDigestCombo) +
                                                  Veltra::Index(Veltra::KeyGenParams::kFirstKdfDigest));
    params.iterations = static_cast<int32_t>(ReadNumber(dialog, MainIds::kIteration));
    params.pkcs12Id = static_cast<int32_t>(ReadNumber(dialog, MainIds::kPkcs12Id));
    params.scryptExponent = ReadNumber(dialog, MainIds::kScryptN);
    params.scryptR = static_cast<int32_t>(ReadNumber(dialog, MainIds::kScryptR));
    params.scryptP = static_cast<int32_t>(ReadNumber(dialog, MainIds::kScryptP));

    switch (Veltra::GenerateKey(cipherCtx, params, passPhraseBuff, saltBuff, ivWanted)) {
    case Veltra::KeyGenStatus::Ok:
        return nullptr;
    // A random number generator that fails is nothing the user typed; Generate is where a retry
    // starts.
    case Veltra::KeyGenStatus::RandomFailed:
        return generateButton;
    case Veltra::KeyGenStatus::NoDigest:
    case Veltra::KeyGenStatus::DigestRefused:
        return kdfDigestCombo;
    case Veltra::KeyGenStatus::EmptyPassAndSalt:
        return passPhraseEdit;
    case Veltra::KeyGenStatus::BadIterations:
        return iterationEdit;
    case Veltra::KeyGenStatus::BadScryptR:
        return scryptREdit;
    case Veltra::KeyGenStatus::BadScryptP:
        return scryptPEdit;
    case Veltra::KeyGenStatus::BadScryptN:
    // Beyond the limit, N is too large for the memory limit or (with r = 1) for scrypt itself.
    case Veltra::KeyGenStatus::ScryptRefused:
        return scryptNEdit;
    }
    return generateButton;
}

// The pass phrase or salt as typed, or the bytes its hex text stands for. False when the text is
// not what its form says (hex that cleans to nothing or to an odd count) or too long to read.
bool MainDlg::ReadDerivationInput(Window box, Window hexCheck, AutoBuff& buffer)
{
    if (platform::ButtonGetCheck(hexCheck) != platform::kBstChecked)
        return ReadWindowText(box, buffer);
    if (!ReadHexBox(box, buffer, true))
        return false;
    HexDecode(buffer);
    return true;
}
