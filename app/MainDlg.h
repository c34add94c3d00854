#pragma once

#include <optional>

#include "MainForm.h"
#include "buffer/AutoBuff.h"
#include "crypto/ciphers/BufferCipher.h"
#include "crypto/ciphers/SymCryptoCtx.h"
#include "dialog/DlgBase.h"

// The main window (template 130). Its files:
//   MainDlgSetup.cpp     set-up from tables, the system menu, the end
//   MainDlg.cpp          the command table OnCommand dispatches on; the form and boxes read and written
//   MainDlgRules.cpp     which controls the chosen cell and method enable; Clear
//   MainDlgGenerate.cpp  Generate
//   MainDlgCipher.cpp    Encrypt and Decrypt, with the key and IV they load
//   MainDlgMac.cpp       Authenticate and Verify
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
    struct ControlBinding;
    struct CommandBinding;
    struct TextLimit;
    static const ControlBinding kControls[];
    static const CommandBinding kCommands[];
    static const TextLimit kTextLimits[];

    // The form and the boxes.
    MainForm ReadForm() const;
    std::optional<Veltra::Cell> SelectedCell() const;
    [[nodiscard]] bool BindSelectedCipher(const MainForm& form);
    [[nodiscard]] static bool ReadWindowText(Window window, AutoBuff& buffer);
    [[nodiscard]] bool ReadBox(Window box, AutoBuff& buffer);
    static bool WriteWindowText(Window window, const AutoBuff& buffer);
    void WriteCount(Window counter, int count);
    [[nodiscard]] bool ReadHexDigits(Window box, AutoBuff& buffer, bool emptyAllowed);
    [[nodiscard]] bool ReadHexBox(Window box, AutoBuff& buffer, bool emptyAllowed);
    void ShowCleanedHex(Window box, const AutoBuff& digits);
    static bool PointAt(Window box);
    [[nodiscard]] bool ReadEncodedBox(Window box, AutoBuff& buffer, Veltra::TextForm form);
    [[nodiscard]] bool ReadCleartext(const MainForm& form);

    // Set-up.
    void FillLists();
    void OnRand();

    // Control-state rules.
    void FillModeList();
    void UpdateModeControls();
    void UpdateAlgorithmControls();
    void UpdateSaltControls();
    void UpdateGenerate();
    void DropEmptySalt();
    void RestoreDefault(int id);
    void Clear();
    void WipeWorkingCopies();

    // Commands. Each reads and checks every box it needs before it changes any box, so a command
    // that stops at a bad box leaves the window as the user left it.
    Window OnGenerate();
    Window DeriveKey(const MainForm& form, bool& derived);
    [[nodiscard]] bool ReadDerivationInput(Window box, bool hex, AutoBuff& buffer);
    void OnEncrypt();
    void OnDecrypt();
    [[nodiscard]] bool CiphertextFits(const MainForm& form);
    void ShowEncryptionFailure(Veltra::CipherResult result);
    [[nodiscard]] bool CleartextFits(const MainForm& form);
    [[nodiscard]] bool ReadKeyAndIv(const MainForm& form);
    void LoadKeyAndIv(const MainForm& form);
    void ShowKeyAndIv(const MainForm& form);
    void OnAuthenticate();
    void OnVerify();
    [[nodiscard]] bool ReadMacKey(const MainForm& form);
    void ApplyMacKey(Veltra::DigestId d);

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
