#pragma once

#include <optional>

#include "buffer/AutoBuff.h"
#include "crypto/BufferCipher.h"
#include "crypto/CipherTable.h"
#include "crypto/SymCryptoCtx.h"
#include "dialog/DlgBase.h"

// The main window: template 130, its set-up and system menu (MainDlg.cpp), the control-state rules
// and command dispatch (MainDlgRules.cpp), the key, IV and hex boxes (MainDlgKeys.cpp), Generate
// (MainDlgGenerate.cpp), Encrypt and Decrypt (MainDlgCipher.cpp), Authenticate and Verify
// (MainDlgMac.cpp).
class MainDlg : public DlgBase
{
public:
    MainDlg() = default;
    ~MainDlg() override = default;

    Result OnInitDialog(Window dialog, WParam focus, LParam param) override;
    Result OnCommand(Window dialog, uint32_t id, LParam control, uint32_t code) override;
    Result OnSysCommand(Window dialog, WParam command, int x, int y) override;
    Result OnDestroy(Window dialog) override;

    // The key and IV the commands work with, for a look from outside (tests).
    const Veltra::SymCryptoCtx& CipherContext() const { return cipherCtx; }

private:
    // Set-up and window texts.
    void OnRand();
    [[nodiscard]] static bool ReadWindowText(Window window, AutoBuff& buffer);
    [[nodiscard]] bool ReadBox(Window box, AutoBuff& buffer);
    static bool WriteWindowText(Window window, const AutoBuff& buffer);
    void WriteCount(Window counter, int count);

    // Control-state rules.
    void FillModeList();
    void UpdateModeControls();
    void UpdateAlgorithmControls();
    void DropEmptySalt();
    void RestoreDefault(Window box, const char* text);
    void Clear();
    std::optional<Veltra::Cell> SelectedCell() const; // the chosen cipher and mode, when offered

    // Key, IV and hex boxes.
    bool BindSelectedCipher();
    [[nodiscard]] bool ReadHexBox(Window box, AutoBuff& buffer, bool emptyAllowed);
    static bool PointAt(Window box);
    bool ApplyKeyAndIv();

    // Commands.
    Window OnGenerate(Window dialog);
    Window DeriveKey(Window dialog, bool ivWanted);
    [[nodiscard]] bool ReadDerivationInput(Window box, Window hexCheck, AutoBuff& buffer);
    void OnEncrypt();
    void OnDecrypt();
    void ShowEncryptionFailure(Veltra::CipherResult result, bool base64);
    bool ReadEncodedBox(Window box, AutoBuff& buffer, bool base64);
    bool ReadCleartext();
    void OnAuthenticate();
    void OnVerify();
    Veltra::DigestId SelectedMacDigest() const;
    void NormaliseMacKey(Veltra::DigestId d);
    bool ReadMacKey(Veltra::DigestId d);

    Window dialogWindow = nullptr;

    Window cipherCombo = nullptr;
    Window modeCombo = nullptr;
    Window macDigestCombo = nullptr;
    Window passPhraseLabel = nullptr;
    Window passPhraseEdit = nullptr;
    Window passPhraseHexCheck = nullptr;
    Window kdfDigestLabel = nullptr;
    Window kdfDigestCombo = nullptr;
    Window iterationLabel = nullptr;
    Window iterationEdit = nullptr;
    Window iterationSpin = nullptr;
    Window algorithmCombo = nullptr;
    Window scryptNLabel = nullptr;
    Window scryptNEdit = nullptr;
    Window scryptNSpin = nullptr;
    Window scryptRLabel = nullptr;
    Window scryptREdit = nullptr;
    Window scryptRSpin = nullptr;
    Window scryptPLabel = nullptr;
    Window scryptPEdit = nullptr;
    Window scryptPSpin = nullptr;
    Window pkcs12IdLabel = nullptr;
    Window pkcs12IdEdit = nullptr;
    Window pkcs12IdSpin = nullptr;
    Window saltCheck = nullptr;
    Window saltEdit = nullptr;
    Window saltHexCheck = nullptr;
    Window randButton = nullptr;
    Window generateButton = nullptr;
    Window keyEdit = nullptr;
    Window ivLabel = nullptr;
    Window ivEdit = nullptr;
    Window aadLabel = nullptr;
    Window aadEdit = nullptr;
    Window tagLabel = nullptr;
    Window tagEdit = nullptr;
    Window cleartextEdit = nullptr;
    Window cleartextCount = nullptr;
    Window cleartextTextRadio = nullptr;
    Window cleartextBase64Radio = nullptr;
    Window cleartextHexRadio = nullptr;
    Window ciphertextEdit = nullptr;
    Window ciphertextCount = nullptr;
    Window ciphertextBase64Radio = nullptr;
    Window ciphertextHexRadio = nullptr;

    char countText[16] = {};

    // Ends with the window object, which the entry point destroys before the library's clean-up.
    Veltra::SymCryptoCtx cipherCtx;

    AutoBuff passPhraseBuff;
    AutoBuff aadBuff;
    AutoBuff tagBuff;
    AutoBuff saltBuff;
    AutoBuff keyBuff;
    AutoBuff ivBuff;
    AutoBuff cleartextBuff;
    AutoBuff ciphertextBuff;
};
