/*
 * Brings the main window to its starting state, answers its system menu and gives up its buffers
 * at the end. OnInitDialog first binds the handle members through kControls, because the later
 * steps, FillLists and OnRand among them, write through those handles. Limits, number boxes,
 * lists, the salt and the ticks follow, and the enabling rules come last since they read the
 * finished controls. A control that the code addresses needs an id in the template and a row in
 * kControls, or its handle is never bound here.
 */
#include "MainDlg.h"

#include <string>

#include "Artwork.h"
#include "MainDefaults.h"
#include "MainTemplate.h"
#include "buffer/HexCodec.h"
#include "crypto/libraries/CryptoLibrary.h"
#include "dialog/DlgAbout.h"
#include "dialog/Instance.h"

using namespace platform;
using namespace MainIds;

// Pairs a handle member with a control id so that one loop in OnInitDialog can bind them all. A
// pointer to member names the field without naming an object, which lets the table be static and
// constant.
struct MainDlg::ControlBinding {
    Window MainDlg::*handle;
    int id;
};

// The controls the code addresses, in template order.
const MainDlg::ControlBinding MainDlg::kControls[] = {
    {&MainDlg::cipherCombo, kCipher},
    {&MainDlg::modeCombo, kMode},
    {&MainDlg::passPhraseLabel, kPassPhraseLabel},
    {&MainDlg::passPhraseEdit, kPassPhrase},
    {&MainDlg::passPhraseHexCheck, kPassPhraseHex},
    {&MainDlg::algorithmCombo, kAlgorithm},
    {&MainDlg::scryptNLabel, kScryptNLabel},
    {&MainDlg::scryptNEdit, kScryptN},
    {&MainDlg::scryptNSpin, kScryptNSpin},
    {&MainDlg::scryptRLabel, kScryptRLabel},
    {&MainDlg::scryptREdit, kScryptR},
    {&MainDlg::scryptRSpin, kScryptRSpin},
    {&MainDlg::scryptPLabel, kScryptPLabel},
    {&MainDlg::scryptPEdit, kScryptP},
    {&MainDlg::scryptPSpin, kScryptPSpin},
    {&MainDlg::kdfDigestLabel, kKdfDigestLabel},
    {&MainDlg::kdfDigestCombo, kKdfDigest},
    {&MainDlg::iterationLabel, kIterationLabel},
    {&MainDlg::iterationEdit, kIteration},
    {&MainDlg::iterationSpin, kIterationSpin},
    {&MainDlg::pkcs12IdLabel, kPkcs12IdLabel},
    {&MainDlg::pkcs12IdEdit, kPkcs12Id},
    {&MainDlg::pkcs12IdSpin, kPkcs12IdSpin},
    {&MainDlg::saltCheck, kSalt},
    {&MainDlg::saltEdit, kSaltEdit},
    {&MainDlg::saltHexCheck, kSaltHex},
    {&MainDlg::randButton, kRand},
    {&MainDlg::generateButton, kGenerate},
    {&MainDlg::macDigestCombo, kMacDigest},
    {&MainDlg::keyEdit, kKey},
    {&MainDlg::ivLabel, kIvLabel},
    {&MainDlg::ivEdit, kIv},
    {&MainDlg::cleartextCount, kCleartextCount},
    {&MainDlg::cleartextTextRadio, kCleartextText},
    {&MainDlg::cleartextHexRadio, kCleartextHex},
    {&MainDlg::cleartextBase64Radio, kCleartextBase64},
    {&MainDlg::cleartextEdit, kCleartext},
    {&MainDlg::aadLabel, kAadLabel},
    {&MainDlg::aadEdit, kAad},
    {&MainDlg::tagLabel, kTagLabel},
    {&MainDlg::tagEdit, kTag},
    {&MainDlg::ciphertextCount, kCiphertextCount},
    {&MainDlg::ciphertextHexRadio, kCiphertextHex},
    {&MainDlg::ciphertextBase64Radio, kCiphertextBase64},
    {&MainDlg::ciphertextEdit, kCiphertext},
};

// The bytes a box takes, and the buffer behind it, sized alike at set-up. The text boxes take what
// the buffers hold.
struct MainDlg::TextLimit {
    Window MainDlg::*box;
    int limit;
    AutoBuff MainDlg::*buffer; // null: none is sized
};

// The three boxes limited by kMaxSize have no buffer listed, so opening the window does not
// reserve that much storage for each. Two hex digits make a byte: the key box's 256 characters
// hold at most 128 bytes, and the IV box's 64 hold 32.
const MainDlg::TextLimit MainDlg::kTextLimits[] = {
    {&MainDlg::tagEdit, 48, nullptr},
    {&MainDlg::passPhraseEdit, 512, &MainDlg::passPhraseBuff},
    {&MainDlg::saltEdit, 128, &MainDlg::saltBuff},
    {&MainDlg::keyEdit, 256, &MainDlg::keyBuff},
    {&MainDlg::ivEdit, 64, &MainDlg::ivBuff},
    {&MainDlg::aadEdit, AutoBuff::kMaxSize - 1, nullptr},
    {&MainDlg::cleartextEdit, AutoBuff::kMaxSize - 1, nullptr},
    {&MainDlg::ciphertextEdit, AutoBuff::kMaxSize - 1, nullptr},
};

namespace {

// Eight bytes become 16 hex digits in the salt box, well inside its limit of 128 characters.
constexpr int kSaltBytes = 8;

} // namespace

// The order matters: handles before anything that uses them, list selections and ticks before the
// rules that read them.
MainDlg::Result MainDlg::OnInitDialog(Window dialog, WParam, LParam)
{
    dialogWindow = dialog;
    AppendSystemMenu(dialog, 0, nullptr);
    AppendSystemMenu(dialog, kAboutCommand, "&About ...");
    SetDialogIcon(dialog, g_instance, kProgramIconId);
    for (const ControlBinding& control : kControls)
        this->*control.handle = GetDlgItem(dialog, control.id);

    for (const TextLimit& box : kTextLimits) {
        EditLimitText(this->*box.box, box.limit);
        // A failed reserve costs nothing but a later allocation: the buffers grow as needed.
        if (box.buffer != nullptr)
            static_cast<void>((this->*box.buffer).Reserve(box.limit, true));
    }
    // These boxes are found by id, since the table stores ids and not handle members.
    // RestoreDefault uses the same table, so an emptied box gets back the start value set here.
    for (const MainDefaults::NumberBox& number : MainDefaults::kNumberBoxes) {
        const Window box = GetDlgItem(dialog, number.box);
        const Window arrows = GetDlgItem(dialog, number.arrows);
        SetWindowText(box, std::to_string(number.start).c_str());
        // This limit counts characters, while the range below is in numbers and governs the
        // arrows.
        EditLimitText(box, number.limit);
        UpDownSetBuddy(arrows, box);
        UpDownSetRange(arrows, number.lower, number.upper);
    }
    const std::string passPhrase =
        ReadSettingText(MainDefaults::kPassPhraseSetting, MainDefaults::kPassPhrase);
    SetWindowText(passPhraseEdit, passPhrase.c_str());
    SetWindowText(cleartextEdit, MainDefaults::kCleartext);
    // The text length serves as the byte count because the cleartext starts in the Text form,
    // ticked below.
    WriteCount(cleartextCount, GetWindowTextLength(cleartextEdit));

    FillLists();
    ButtonSetCheck(saltCheck, kBstChecked);
    // Fills the salt box and ticks its Hexa box, so a salt is in place before the rules run.
    OnRand();
    ButtonSetCheck(cleartextTextRadio, kBstChecked);
    ButtonSetCheck(ciphertextHexRadio, kBstChecked);

    // Both calls work from the current selections, so they must follow FillLists. The mode list is
    // still empty here, so FillModeList has no earlier choice to keep: it looks for mode index 0
    // and otherwise takes the first mode offered. It ends by calling UpdateModeControls, which
    // therefore needs no call of its own.
    UpdateAlgorithmControls();
    FillModeList();
    return 1;
}

// Items carry no data of their own: an item's position stands for the value's index. The catalogue
// arrays must therefore run in index order without gaps, and the lists must stay unsorted.
void MainDlg::FillLists()
{
    using namespace Veltra;
    for (const DigestId digest : AllDigests) {
        // Digests ordered before kFirstKdfDigest are offered for the MAC only, so the two digest
        // lists can number the same digest differently.
        if (digest >= KeyGenParams::kFirstKdfDigest)
            ComboAddString(kdfDigestCombo, DisplayName(digest));
        ComboAddString(macDigestCombo, DisplayName(digest));
    }
    // The first item is kFirstKdfDigest, not index 0, hence the subtraction. If that digest had
    // index 2, a default with index 5 would be item 3.
    ComboSetCurSel(kdfDigestCombo,
                   Index(MainDefaults::kKeyGen.digest) - Index(KeyGenParams::kFirstKdfDigest));
    ComboSetCurSel(macDigestCombo, Index(MainDefaults::kMacDigest));

    for (const KeyMethod method : AllKeyMethods)
        ComboAddString(algorithmCombo, DisplayName(method));
    ComboSetCurSel(algorithmCombo, Index(MainDefaults::kKeyGen.method));

    for (const CipherId cipher : AllCiphers)
        ComboAddString(cipherCombo, DisplayName(cipher));
    // FillModeList casts this position straight to a CipherId, so it has to run after this
    // selection is made.
    ComboSetCurSel(cipherCombo, Index(MainDefaults::kCipher));
}

// Masking drops the low four bits, which Win32 keeps for its own use in system commands: 0x13
// becomes 0x10, the value of kAboutCommand. An entry's id must therefore be a multiple of 16, and
// one below 16 would never match. The 1 given to EndDialog is the dialog's result, which WinMain
// does not use.
MainDlg::Result MainDlg::OnSysCommand(Window dialog, WParam command, int, int)
{
    // The close command is matched whole; the About entry by its masked value.
    if (command == kScClose)
        EndDialog(dialog, 1);
    else if ((command & 0xFFF0) == kAboutCommand)
        ShowAboutDialog(dialog);
    return 0;
}

// Release gives up the storage, where the Clear used between commands keeps it for the next one.
// The same eight buffers are listed in Clear and WipeWorkingCopies, so a new one belongs in all
// three places.
MainDlg::Result MainDlg::OnDestroy(Window)
{
    passPhraseBuff.Release();
    aadBuff.Release();
    tagBuff.Release();
    saltBuff.Release();
    ivBuff.Release();
    keyBuff.Release();
    cleartextBuff.Release();
    ciphertextBuff.Release();
    return 0;
}

// Replaces the salt with fresh random bytes, shown as hex digits. OnInitDialog calls it too, so
// the window opens with a new salt each time.
void MainDlg::OnRand()
{
    uint8_t bytes[kSaltBytes];
    if (!Veltra::RandomBytes(bytes, kSaltBytes)) {
        // A salt that is not random must not pass for one: the box is left empty instead.
        saltBuff.Clear();
        SetWindowText(saltEdit, "");
        return;
    }
    HexEncode(saltBuff, bytes, kSaltBytes);
    WriteWindowText(saltEdit, saltBuff);
    // The box now holds digits, so the Hexa tick has to agree, or the 16 digits would count as
    // typed text instead of 8 bytes.
    ButtonSetCheck(saltHexCheck, kBstChecked);
}
