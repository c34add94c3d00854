#include "MainDlg.h"

#include <initializer_list>
#include <string>

#include "MainDefaults.h"

using namespace platform;
using Veltra::KeyMethod;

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

// The cipher has changed: its modes are listed, the previous one kept when the cipher offers it.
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
    const MainForm form = ReadForm();
    EnableAll({aadLabel, aadEdit, tagLabel, tagEdit}, form.Aead());

    // Key wrap takes bytes, never typed text, so the cleartext form moves to hex.
    EnableWindow(cleartextTextRadio, !form.Wrap());
    if (form.Wrap() && form.cleartextForm == Veltra::TextForm::Raw) {
        ButtonSetCheck(cleartextTextRadio, kBstUnchecked);
        ButtonSetCheck(cleartextHexRadio, kBstChecked);
    }

    EnableAll({ivLabel, ivEdit}, form.TakesIv());
}

void MainDlg::UpdateAlgorithmControls()
{
    const MainForm form = ReadForm();
    const KeyMethod method = form.keyGen.method;
    EnableAll({passPhraseLabel, passPhraseEdit}, Veltra::UsesPassPhrase(method));
    EnableAll({kdfDigestLabel, kdfDigestCombo, iterationLabel, iterationEdit}, Veltra::UsesDigest(method));
    EnableWindow(saltCheck, Veltra::UsesSalt(method));
    EnableAll({saltEdit, saltHexCheck, randButton}, Veltra::UsesSalt(method) && form.saltTicked);
    EnableAll({scryptNLabel, scryptNEdit, scryptNSpin, scryptRLabel, scryptREdit, scryptRSpin, scryptPLabel,
               scryptPEdit, scryptPSpin},
              Veltra::UsesScryptCost(method));
    EnableAll({pkcs12IdLabel, pkcs12IdEdit, pkcs12IdSpin}, Veltra::UsesPkcs12Id(method));
    EnableWindow(generateButton, form.CanGenerate());
}

// Salt ticked or not: the salt box, Rand and the salt's Hexa follow the tick alone.
void MainDlg::UpdateSaltControls()
{
    EnableAll({saltEdit, randButton, saltHexCheck}, ReadForm().saltTicked);
}

// The pass phrase has changed: Generate follows its text alone, the method not consulted, so Clear
// disables Generate under Random too until the method list is used again.
void MainDlg::UpdateGenerate()
{
    EnableWindow(generateButton, ReadForm().passPhraseGiven);
}

// The focus has left the salt box: an empty one means no salt.
void MainDlg::DropEmptySalt()
{
    if (HasText(saltEdit))
        return;
    ButtonSetCheck(saltCheck, kBstUnchecked);
    ButtonSetCheck(saltHexCheck, kBstUnchecked);
    EnableAll({saltEdit, randButton}, false);
}

// The focus has left a number box: an empty one gets back the number it started with.
void MainDlg::RestoreDefault(int id)
{
    const Window box = GetDlgItem(dialogWindow, id);
    for (const MainDefaults::NumberBox& number : MainDefaults::kNumberBoxes) {
        if (number.box == id && !HasText(box))
            SetWindowText(box, std::to_string(number.start).c_str());
    }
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

// A command's copies of what the boxes hold go when it ends, whether it failed or not: each command
// reads its boxes anew, and what a failed one read (a key, a cleartext that failed its check) would
// otherwise stay in memory until the next command. The storage stays for the next command.
void MainDlg::WipeWorkingCopies()
{
    for (AutoBuff* buffer :
         {&passPhraseBuff, &aadBuff, &tagBuff, &saltBuff, &keyBuff, &ivBuff, &cleartextBuff, &ciphertextBuff})
        buffer->Clear();
    cipherCtx.WipeSecrets();
}
