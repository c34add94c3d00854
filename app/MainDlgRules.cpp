#include "MainDlg.h"

#include <initializer_list>

#include "MainTemplate.h"
#include "crypto/CatalogueInfo.h"
#include "crypto/KeyGeneration.h"
#include "dialog/BalloonTip.h"

using namespace platform;
using namespace MainIds;

namespace {

bool HasText(Window box)
{
    return GetWindowTextLength(box) > 0;
}

void EnableAll(std::initializer_list<Window> windows, bool enable)
{
    for (Window window : windows)
        EnableWindow(window, enable);
}

} // namespace

MainDlg::Result MainDlg::OnCommand(Window dialog, uint32_t id, LParam, uint32_t code)
{
    const bool killFocus = code == kEnKillFocus;
    switch (id) {
    case kIdOk:
        EndDialog(dialog, 1);
        break;
    case kCipher:
        if (code == kCbnSelChange)
            FillModeList();
        break;
    case kMode:
        if (code == kCbnSelChange)
            UpdateModeControls();
        break;
    case kPassPhrase:
        EnableWindow(generateButton, HasText(passPhraseEdit));
        break;
    case kIteration:
        if (killFocus)
            RestoreDefault(iterationEdit, "1000");
        break;
    case kAlgorithm:
        UpdateAlgorithmControls();
        break;
    case kScryptN:
        if (killFocus)
            RestoreDefault(scryptNEdit, "14");
        break;
    case kScryptR:
        if (killFocus)
            RestoreDefault(scryptREdit, "8");
        break;
    case kScryptP:
        if (killFocus)
            RestoreDefault(scryptPEdit, "1");
        break;
    case kPkcs12Id:
        if (killFocus)
            RestoreDefault(pkcs12IdEdit, "1");
        break;
    case kSalt:
        EnableAll({saltEdit, randButton, saltHexCheck}, ButtonGetCheck(saltCheck) == kBstChecked);
        break;
    case kSaltEdit:
        if (killFocus)
            DropEmptySalt();
        break;
    case kRand:
        OnRand();
        break;
    case kGenerate:
        if (Window bad = OnGenerate(dialog))
            ShowInputError(bad);
        break;
    case kKey:
        if (killFocus)
            static_cast<void>(ReadHexBox(keyEdit, keyBuff, true));
        break;
    case kIv:
        if (killFocus)
            static_cast<void>(ReadHexBox(ivEdit, ivBuff, true));
        break;
    case kTag:
        if (killFocus)
            static_cast<void>(ReadHexBox(tagEdit, tagBuff, true));
        break;
    case kCiphertext:
        if (code == kEnChange)
            WriteCount(ciphertextCount, GetWindowTextLength(ciphertextEdit));
        break;
    case kCleartext:
        if (code == kEnChange)
            WriteCount(cleartextCount, GetWindowTextLength(cleartextEdit));
        break;
    case kEncrypt:
        OnEncrypt();
        break;
    case kAuthenticate:
        OnAuthenticate();
        break;
    case kDecrypt:
        OnDecrypt();
        break;
    case kVerify:
        OnVerify();
        break;
    case kClear:
        Clear();
        break;
    default:
        // Escape (command 2) among them: it does not close the window.
        break;
    }
    return 0;
}

void MainDlg::FillModeList()
{
    const int selected = ComboGetCurSel(modeCombo);
    const LParam previous = selected >= 0 ? ComboGetItemData(modeCombo, selected) : 0;
    const int cipher = ComboGetCurSel(cipherCombo);

    ComboResetContent(modeCombo);
    if (cipher >= 0 && cipher < Veltra::CipherCount) {
        for (const Veltra::ModeId mode : Veltra::AllModes) {
            if (!Veltra::IsOffered({static_cast<Veltra::CipherId>(cipher), mode}))
                continue;
            const int item = ComboAddString(modeCombo, Veltra::DisplayName(mode));
            ComboSetItemData(modeCombo, item, Veltra::Index(mode));
            if (Veltra::Index(mode) == previous)
                ComboSetCurSel(modeCombo, item);
        }
        if (ComboGetCurSel(modeCombo) < 0)
            ComboSetCurSel(modeCombo, 0);
    }
    UpdateModeControls();
}

void MainDlg::UpdateModeControls()
{
    const std::optional<Veltra::Cell> cell = SelectedCell();
    const int item = ComboGetCurSel(modeCombo);
    const bool aead = cell && Veltra::IsAeadCell(*cell);
    const bool wrap = cell && Veltra::IsWrapCell(*cell);
    const bool ecb = item >= 0 && ComboGetItemData(modeCombo, item) == Veltra::Index(Veltra::ModeId::Ecb);

    EnableAll({aadLabel, aadEdit, tagLabel, tagEdit}, aead);

    // Key wrap takes bytes, never typed text, so the cleartext form moves to hex.
    EnableWindow(cleartextTextRadio, !wrap);
    if (wrap && ButtonGetCheck(cleartextTextRadio) == kBstChecked) {
        ButtonSetCheck(cleartextTextRadio, kBstUnchecked);
        ButtonSetCheck(cleartextHexRadio, kBstChecked);
    }

    EnableAll({ivLabel, ivEdit}, !ecb && !wrap);
}

void MainDlg::UpdateAlgorithmControls()
{
    const int method = ComboGetCurSel(algorithmCombo);
    const bool derived = method != Veltra::kKeyRandom;
    const bool digested =
        method == Veltra::kKeyPbkdf2 || method == Veltra::kKeyPkcs12 || method == Veltra::kKeyBytesToKey;
    const bool salted = method >= Veltra::kKeyScrypt && method <= Veltra::kKeyBytesToKey;
    const bool saltTicked = ButtonGetCheck(saltCheck) == kBstChecked;

    EnableAll({passPhraseLabel, passPhraseEdit}, derived);
    EnableAll({kdfDigestLabel, kdfDigestCombo, iterationLabel, iterationEdit}, digested);
    EnableWindow(saltCheck, salted);
    EnableAll({saltEdit, saltHexCheck, randButton}, salted && saltTicked);
    EnableAll({scryptNLabel, scryptNEdit, scryptNSpin, scryptRLabel, scryptREdit, scryptRSpin, scryptPLabel,
               scryptPEdit, scryptPSpin},
              method == Veltra::kKeyScrypt);
    EnableAll({pkcs12IdLabel, pkcs12IdEdit, pkcs12IdSpin}, method == Veltra::kKeyPkcs12);
    EnableWindow(generateButton, !derived || HasText(passPhraseEdit));
}

void MainDlg::DropEmptySalt()
{
    if (HasText(saltEdit))
        return;
    ButtonSetCheck(saltCheck, kBstUnchecked);
    ButtonSetCheck(saltHexCheck, kBstUnchecked);
    EnableAll({saltEdit, randButton}, false);
}

void MainDlg::RestoreDefault(Window box, const char* text)
{
    if (!HasText(box))
        SetWindowText(box, text);
}

void MainDlg::Clear()
{
    for (Window box : {passPhraseEdit, aadEdit, tagEdit, keyEdit, ivEdit, cleartextEdit, ciphertextEdit,
                       cleartextCount, ciphertextCount})
        SetWindowText(box, "");
    // The secrets behind the texts go with them, not at exit.
    for (AutoBuff* buffer :
         {&passPhraseBuff, &aadBuff, &tagBuff, &saltBuff, &keyBuff, &ivBuff, &cleartextBuff, &ciphertextBuff})
        buffer->Release();
    cipherCtx.WipeSecrets();
}

std::optional<Veltra::Cell> MainDlg::SelectedCell() const
{
    const int cipher = ComboGetCurSel(cipherCombo);
    const int item = ComboGetCurSel(modeCombo);
    if (cipher < 0 || cipher >= Veltra::CipherCount || item < 0)
        return std::nullopt;
    const LParam mode = ComboGetItemData(modeCombo, item);
    if (mode < 0 || mode >= Veltra::ModeCount)
        return std::nullopt;
    const Veltra::Cell cell{static_cast<Veltra::CipherId>(cipher), static_cast<Veltra::ModeId>(mode)};
    if (!Veltra::IsOffered(cell))
        return std::nullopt;
    return cell;
}
