#include "MainDlg.h"

#include <cstdio>

#include "MainTemplate.h"
#include "buffer/TextDecoder.h"
#include "buffer/HexCodec.h"
#include "dialog/BalloonTip.h"

using namespace platform;
using namespace MainIds;
using Veltra::TextForm;

namespace {

// A command that runs whatever notification the control sends.
constexpr uint32_t kAnyCode = UINT32_MAX;

bool IsTicked(Window button)
{
    return ButtonGetCheck(button) == kBstChecked;
}

} // namespace

struct MainDlg::CommandBinding {
    int id;
    uint32_t code; // the notification that runs it, or kAnyCode
    void (*run)(MainDlg& dlg);
};

// What each control's command runs. Ids left out are ignored: Enter's command 1 and Escape's
// command 2 among them, so no key ends the window and throws away what was typed, generated keys and
// salts included. The window ends by its close command alone (OnSysCommand).
const MainDlg::CommandBinding MainDlg::kCommands[] = {
    {kCipher, kCbnSelChange, [](MainDlg& d) { d.FillModeList(); }},
    {kMode, kCbnSelChange, [](MainDlg& d) { d.UpdateModeControls(); }},
    {kPassPhrase, kAnyCode, [](MainDlg& d) { d.UpdateGenerate(); }},
    {kAlgorithm, kAnyCode, [](MainDlg& d) { d.UpdateAlgorithmControls(); }},
    {kScryptN, kEnKillFocus, [](MainDlg& d) { d.RestoreDefault(kScryptN); }},
    {kScryptR, kEnKillFocus, [](MainDlg& d) { d.RestoreDefault(kScryptR); }},
    {kScryptP, kEnKillFocus, [](MainDlg& d) { d.RestoreDefault(kScryptP); }},
    {kIteration, kEnKillFocus, [](MainDlg& d) { d.RestoreDefault(kIteration); }},
    {kPkcs12Id, kEnKillFocus, [](MainDlg& d) { d.RestoreDefault(kPkcs12Id); }},
    {kSalt, kAnyCode, [](MainDlg& d) { d.UpdateSaltControls(); }},
    {kSaltEdit, kEnKillFocus, [](MainDlg& d) { d.DropEmptySalt(); }},
    {kRand, kAnyCode, [](MainDlg& d) { d.OnRand(); }},
    {kGenerate, kAnyCode,
     [](MainDlg& d) {
         if (Window bad = d.OnGenerate())
             ShowInputError(bad);
     }},
    {kKey, kEnKillFocus, [](MainDlg& d) { static_cast<void>(d.ReadHexBox(d.keyEdit, d.keyBuff, true)); }},
    {kIv, kEnKillFocus, [](MainDlg& d) { static_cast<void>(d.ReadHexBox(d.ivEdit, d.ivBuff, true)); }},
    {kTag, kEnKillFocus, [](MainDlg& d) { static_cast<void>(d.ReadHexBox(d.tagEdit, d.tagBuff, true)); }},
    {kCleartext, kEnChange,
     [](MainDlg& d) { d.WriteCount(d.cleartextCount, GetWindowTextLength(d.cleartextEdit)); }},
    {kCiphertext, kEnChange,
     [](MainDlg& d) { d.WriteCount(d.ciphertextCount, GetWindowTextLength(d.ciphertextEdit)); }},
    {kEncrypt, kAnyCode,
     [](MainDlg& d) {
         d.OnEncrypt();
         d.WipeWorkingCopies();
     }},
    {kDecrypt, kAnyCode,
     [](MainDlg& d) {
         d.OnDecrypt();
         d.WipeWorkingCopies();
     }},
    {kAuthenticate, kAnyCode,
     [](MainDlg& d) {
         d.OnAuthenticate();
         d.WipeWorkingCopies();
     }},
    {kVerify, kAnyCode,
     [](MainDlg& d) {
         d.OnVerify();
         d.WipeWorkingCopies();
     }},
    {kClear, kAnyCode, [](MainDlg& d) { d.Clear(); }},
};

MainDlg::Result MainDlg::OnCommand(Window, uint32_t id, LParam control, uint32_t code)
{
    // A box refused a paste, drop or typed text it could not hold whole: the user is shown where.
    if (code == kEnMaxText)
        ShowInputError(reinterpret_cast<Window>(control));
    for (const CommandBinding& command : kCommands) {
        if (command.id == static_cast<int>(id) && (command.code == kAnyCode || command.code == code))
            command.run(*this);
    }
    return 0;
}

// --- The form --------------------------------------------------------------------------------

MainForm MainDlg::ReadForm() const
{
    using namespace Veltra;
    MainForm form;
    form.cell = SelectedCell();

    const int method = ComboGetCurSel(algorithmCombo);
    if (method >= 0 && method < KeyMethodCount)
        form.keyGen.method = AllKeyMethods[method];
    // The derivation's list starts at the first digest a derivation may use.
    form.keyGen.digest =
        static_cast<DigestId>(ComboGetCurSel(kdfDigestCombo) + Index(KeyGenParams::kFirstKdfDigest));
    bool ok = false;
    form.keyGen.iterations = static_cast<int32_t>(GetDlgItemInt(dialogWindow, kIteration, &ok, false));
    form.keyGen.pkcs12Id = static_cast<int32_t>(GetDlgItemInt(dialogWindow, kPkcs12Id, &ok, false));
    form.keyGen.scryptExponent = GetDlgItemInt(dialogWindow, kScryptN, &ok, false);
    form.keyGen.scryptR = static_cast<int32_t>(GetDlgItemInt(dialogWindow, kScryptR, &ok, false));
    form.keyGen.scryptP = static_cast<int32_t>(GetDlgItemInt(dialogWindow, kScryptP, &ok, false));

    form.passPhraseGiven = GetWindowTextLength(passPhraseEdit) > 0;
    form.passPhraseHex = IsTicked(passPhraseHexCheck);
    form.saltTicked = IsTicked(saltCheck);
    form.saltHex = IsTicked(saltHexCheck);
    // The MAC list holds the whole catalogue, in its order.
    form.macDigest = static_cast<DigestId>(ComboGetCurSel(macDigestCombo));
    form.cleartextForm = IsTicked(cleartextTextRadio)     ? TextForm::Raw
                         : IsTicked(cleartextBase64Radio) ? TextForm::Base64
                                                          : TextForm::Hex;
    form.ciphertextForm = IsTicked(ciphertextBase64Radio) ? TextForm::Base64 : TextForm::Hex;
    return form;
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

bool MainDlg::BindSelectedCipher(const MainForm& form)
{
    return form.cell && cipherCtx.SelectCipher(*form.cell);
}

// --- The boxes -------------------------------------------------------------------------------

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

// Reads a box of hex digits, cleaning out the spacing between them, and changes no box. True when
// the digits are usable: an even count, and none only when the box was empty and that is allowed.
bool MainDlg::ReadHexDigits(Window box, AutoBuff& buffer, bool emptyAllowed)
{
    if (!ReadWindowText(box, buffer))
        return false;
    // Text that is not hex ("pepper") stays as typed, for the user to mend, instead of turning into
    // the digits it happens to hold; so does an odd count of digits.
    const int32_t typed = buffer.Length();
    if (!IsSpacedHex(buffer) || StripNonHex(buffer) % 2 != 0 || (buffer.IsEmpty() && typed > 0))
        return false;
    return !buffer.IsEmpty() || emptyAllowed;
}

// As ReadHexDigits, and the box then shows the digits alone.
bool MainDlg::ReadHexBox(Window box, AutoBuff& buffer, bool emptyAllowed)
{
    if (!ReadHexDigits(box, buffer, true))
        return false;
    ShowCleanedHex(box, buffer);
    return !buffer.IsEmpty() || emptyAllowed;
}

// Writing back shows the user exactly the digits that will be used.
void MainDlg::ShowCleanedHex(Window box, const AutoBuff& digits)
{
    if (digits.Length() < GetWindowTextLength(box))
        WriteWindowText(box, digits);
}

bool MainDlg::PointAt(Window box)
{
    ShowInputError(box);
    return false;
}

bool MainDlg::ReadEncodedBox(Window box, AutoBuff& buffer, TextForm form)
{
    if (!ReadBox(box, buffer))
        return false;
    // Pasted text often carries line breaks and spaces, which do not count; any other stray
    // character means the text is not in the chosen form.
    const TextCode code = form == TextForm::Base64 ? TextCode::Base64 : TextCode::Hex;
    return DecodeText(buffer, code).fault == TextFault::None || PointAt(box);
}

bool MainDlg::ReadCleartext(const MainForm& form)
{
    if (form.cleartextForm == TextForm::Raw)
        return ReadBox(cleartextEdit, cleartextBuff) && (!cleartextBuff.IsEmpty() || PointAt(cleartextEdit));
    return ReadEncodedBox(cleartextEdit, cleartextBuff, form.cleartextForm);
}
