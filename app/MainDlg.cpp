#include "MainDlg.h"

#include <cstdio>

#include "MainTemplate.h"
#include "buffer/HexCodec.h"
#include "crypto/Authentication.h"
#include "crypto/CryptoLibrary.h"
#include "crypto/KeyGeneration.h"
#include "dialog/DlgAbout.h"
#include "dialog/Instance.h"

using namespace platform;
using namespace MainIds;

namespace {

constexpr int kSaltBytes = 8;

} // namespace

MainDlg::Result MainDlg::OnInitDialog(Window dialog, WParam, LParam)
{
    dialogWindow = dialog;

    AppendSystemMenu(dialog, 0, nullptr);
    AppendSystemMenu(dialog, kAboutCommand, "&About ...");
    SetDialogIcon(dialog, g_instance, kProgramIconId);

    cipherCombo = GetDlgItem(dialog, kCipher);
    modeCombo = GetDlgItem(dialog, kMode);
    macDigestCombo = GetDlgItem(dialog, kMacDigest);
    passPhraseLabel = GetDlgItem(dialog, kPassPhraseLabel);
    passPhraseEdit = GetDlgItem(dialog, kPassPhrase);
    passPhraseHexCheck = GetDlgItem(dialog, kPassPhraseHex);
    kdfDigestLabel = GetDlgItem(dialog, kKdfDigestLabel);
    kdfDigestCombo = GetDlgItem(dialog, kKdfDigest);
    iterationLabel = GetDlgItem(dialog, kIterationLabel);
    iterationEdit = GetDlgItem(dialog, kIteration);
    iterationSpin = GetDlgItem(dialog, kIterationSpin);
    algorithmCombo = GetDlgItem(dialog, kAlgorithm);
    scryptNLabel = GetDlgItem(dialog, kScryptNLabel);
    scryptNEdit = GetDlgItem(dialog, kScryptN);
    scryptNSpin = GetDlgItem(dialog, kScryptNSpin);
    scryptRLabel = GetDlgItem(dialog, kScryptRLabel);
    scryptREdit = GetDlgItem(dialog, kScryptR);
    scryptRSpin = GetDlgItem(dialog, kScryptRSpin);
    scryptPLabel = GetDlgItem(dialog, kScryptPLabel);
    scryptPEdit = GetDlgItem(dialog, kScryptP);
    scryptPSpin = GetDlgItem(dialog, kScryptPSpin);
    pkcs12IdLabel = GetDlgItem(dialog, kPkcs12IdLabel);
    pkcs12IdEdit = GetDlgItem(dialog, kPkcs12Id);
    pkcs12IdSpin = GetDlgItem(dialog, kPkcs12IdSpin);
    saltCheck = GetDlgItem(dialog, kSalt);
    saltEdit = GetDlgItem(dialog, kSaltEdit);
    saltHexCheck = GetDlgItem(dialog, kSaltHex);
    randButton = GetDlgItem(dialog, kRand);
    generateButton = GetDlgItem(dialog, kGenerate);
    keyEdit = GetDlgItem(dialog, kKey);
    ivLabel = GetDlgItem(dialog, kIvLabel);
    ivEdit = GetDlgItem(dialog, kIv);
    aadLabel = GetDlgItem(dialog, kAadLabel);
    aadEdit = GetDlgItem(dialog, kAad);
    tagLabel = GetDlgItem(dialog, kTagLabel);
    tagEdit = GetDlgItem(dialog, kTag);
    cleartextEdit = GetDlgItem(dialog, kCleartext);
    cleartextCount = GetDlgItem(dialog, kCleartextCount);
    cleartextTextRadio = GetDlgItem(dialog, kCleartextText);
    cleartextBase64Radio = GetDlgItem(dialog, kCleartextBase64);
    cleartextHexRadio = GetDlgItem(dialog, kCleartextHex);
    ciphertextEdit = GetDlgItem(dialog, kCiphertext);
    ciphertextCount = GetDlgItem(dialog, kCiphertextCount);
    ciphertextBase64Radio = GetDlgItem(dialog, kCiphertextBase64);
    ciphertextHexRadio = GetDlgItem(dialog, kCiphertextHex);

    EditLimitText(tagEdit, 48);
    const std::string passPhrase =
        ReadSettingText("DefaultPassPhrase", "Wow, a demo pass phrase for trials!");
    SetWindowText(passPhraseEdit, passPhrase.c_str());
    SetWindowText(cleartextEdit, "Test message");
    WriteCount(cleartextCount, GetWindowTextLength(cleartextEdit));

    for (const Veltra::DigestId digest : Veltra::AllDigests) {
        if (digest >= Veltra::KeyGenParams::kFirstKdfDigest)
            ComboAddString(kdfDigestCombo, Veltra::DisplayName(digest));
        ComboAddString(macDigestCombo, Veltra::DisplayName(digest));
    }
    ComboSetCurSel(kdfDigestCombo, 0);
    ComboSetCurSel(macDigestCombo, Veltra::Index(Veltra::kDefaultAuthDigest));

    for (const char* name : Veltra::KeyMethodNames)
        ComboAddString(algorithmCombo, name);
    ComboSetCurSel(algorithmCombo, Veltra::kKeyScrypt);

    SetWindowText(scryptNEdit, "14");
    SetWindowText(scryptREdit, "8");
    SetWindowText(scryptPEdit, "1");
    SetWindowText(pkcs12IdEdit, "1");
    for (Window box : {scryptNEdit, scryptREdit, scryptPEdit, pkcs12IdEdit})
        EditLimitText(box, 2);
    UpDownSetBuddy(scryptNSpin, scryptNEdit);
    UpDownSetBuddy(scryptRSpin, scryptREdit);
    UpDownSetBuddy(scryptPSpin, scryptPEdit);
    UpDownSetBuddy(pkcs12IdSpin, pkcs12IdEdit);
    UpDownSetRange(scryptNSpin, 1, 19);
    UpDownSetRange(scryptRSpin, 1, 99);
    UpDownSetRange(scryptPSpin, 1, 99);
    UpDownSetRange(pkcs12IdSpin, 1, 99);

    ButtonSetCheck(saltCheck, kBstChecked);

    SetWindowText(iterationEdit, "1000");
    EditLimitText(iterationEdit, 6);
    UpDownSetBuddy(iterationSpin, iterationEdit);
    UpDownSetRange(iterationSpin, 1, 32767);

    EditLimitText(passPhraseEdit, 512);
    EditLimitText(saltEdit, 128);
    EditLimitText(keyEdit, 256);
    EditLimitText(ivEdit, 64);

    // A failed reserve costs nothing but a later allocation: the buffers grow as needed.
    static_cast<void>(passPhraseBuff.Reserve(512, true));
    static_cast<void>(saltBuff.Reserve(128, true));
    static_cast<void>(keyBuff.Reserve(256, true));
    static_cast<void>(ivBuff.Reserve(64, true));

    OnRand();

    ButtonSetCheck(cleartextTextRadio, kBstChecked);
    ButtonSetCheck(ciphertextHexRadio, kBstChecked);

    for (const char* name : Veltra::CipherDisplayNames)
        ComboAddString(cipherCombo, name);
    ComboSetCurSel(cipherCombo, 0);

    UpdateAlgorithmControls();
    FillModeList();
    return 1;
}

MainDlg::Result MainDlg::OnSysCommand(Window dialog, WParam command, int, int)
{
    // The close command is matched whole; the About entry by its masked value.
    if (command == kScClose)
        EndDialog(dialog, 1);
    else if ((command & 0xFFF0) == kAboutCommand)
        ShowAboutDialog(dialog);
    return 0;
}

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

void MainDlg::OnRand()
{
    uint8_t bytes[kSaltBytes];
    if (!Veltra::RandomBytes(bytes, kSaltBytes)) {
        // A salt that is not random must not pass for one: the box is left empty instead.
        saltBuff.Clear();
        SetWindowText(saltEdit, "");
        return;
    }
    HexEncode(saltBuff, bytes, kSaltBytes, true);
    WriteWindowText(saltEdit, saltBuff);
    ButtonSetCheck(saltHexCheck, kBstChecked);
}

bool MainDlg::ReadWindowText(Window window, AutoBuff& buffer)
{
    buffer.Clear();
    const int length = GetWindowTextLength(window);
    if (length < 1)
        return true;
    // A text the buffers cannot hold is refused: reading it as empty would drop what the user gave.
    if (length >= AutoBuff::kMaxSize || !buffer.Reserve(length + 1, true))
        return false;
    const int copied = GetWindowText(window, reinterpret_cast<char*>(buffer.Data()), buffer.Capacity());
    return buffer.SetLength(copied);
}

bool MainDlg::ReadBox(Window box, AutoBuff& buffer)
{
    return ReadWindowText(box, buffer) || PointAt(box);
}

bool MainDlg::WriteWindowText(Window window, const AutoBuff& buffer)
{
    if (window == nullptr)
        return false;
    SetWindowText(window, buffer.IsEmpty() ? "" : buffer.Text());
    return true;
}

void MainDlg::WriteCount(Window counter, int count)
{
    std::snprintf(countText, sizeof(countText), "%d", count);
    SetWindowText(counter, countText);
}
