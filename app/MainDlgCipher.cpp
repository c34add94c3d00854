#include "MainDlg.h"

#include <algorithm>
#include <string>

#include "buffer/Base64Codec.h"
#include "buffer/HexCodec.h"
#include "crypto/ciphers/BufferCipher.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "dialog/BalloonTip.h"

using Veltra::CipherResult;
using Veltra::ModeId;
using Veltra::TextForm;

namespace {

// Below one block some modes (the key wraps above all) refuse to work; the hint says so.
constexpr int32_t kShortMessage = 16;

// A key longer than this many hex digits is shown on two lines, so a 32-byte key fits the box.
constexpr int kKeyLineLength = 32;

// What the text boxes hold, in bytes: what one buffer holds.
constexpr int64_t kBoxRoom = AutoBuff::kMaxSize - 1;

// The ciphertext of n bytes of cleartext: padded to whole blocks by ECB and CBC (at least one byte
// of padding), 8 bytes more for a key wrap (RFC 3394), padded to 8 first by the padded wrap (RFC
// 5649); as long as the cleartext in every other mode (a tag goes to its own box).
int64_t CiphertextLength(Veltra::Cell cell, int64_t n)
{
    const int64_t block = std::max(Veltra::CellBlockSize(cell), 1);
    switch (cell.mode) {
    case ModeId::Ecb:
    case ModeId::Cbc:
        return block > 1 ? (n / block + 1) * block : n;
    case ModeId::Wrap:
        return n + 8;
    case ModeId::WrapPad:
        return (n + 7) / 8 * 8 + 8;
    default:
        return n;
    }
}

// The characters n bytes take in a box's text form.
int64_t ShownLength(int64_t n, TextForm form)
{
    switch (form) {
    case TextForm::Hex:
        return 2 * n;
    case TextForm::Base64:
        return (n + 2) / 3 * 4;
    default:
        return n;
    }
}

const char* FormName(TextForm form)
{
    return form == TextForm::Hex ? "Hexa" : form == TextForm::Base64 ? "Base 64" : "Text";
}

// Why bytes that take `shown` characters in `form` do not fit their box, and what would.
std::string TooLongReason(const char* what, int64_t shown, TextForm form, const char* remedy)
{
    return std::string("The ") + what + " would take " + std::to_string(shown) + " characters in " +
           FormName(form) + ", more than the " + std::to_string(kBoxRoom) + " its box holds: " + remedy + ".";
}

} // namespace

void MainDlg::OnEncrypt()
{
    const MainForm form = ReadForm();
    if (!BindSelectedCipher(form) || (form.Aead() && !ReadBox(aadEdit, aadBuff)) || !ReadKeyAndIv(form) ||
        !ReadCleartext(form) || !CiphertextFits(form))
        return;

    // Nothing in the window changes until the ciphertext is made and known to fit its box.
    LoadKeyAndIv(form);
    CipherResult result =
        form.Aead() ? Veltra::AeadEncryptBuffer(cipherCtx, cleartextBuff, ciphertextBuff, tagBuff, aadBuff, 0)
                    : Veltra::EncryptBuffer(cipherCtx, cleartextBuff, ciphertextBuff, TextForm::Raw);
    // The cipher gives bytes; the box shows them as text.
    const int32_t encoded = result != CipherResult::Ok                ? 0
                            : form.ciphertextForm == TextForm::Base64 ? Base64Encode(ciphertextBuff)
                                                                      : HexEncode(ciphertextBuff);
    if (result == CipherResult::Ok && encoded == 0)
        result = CipherResult::FormFailed;
    if (result != CipherResult::Ok) {
        ShowEncryptionFailure(result);
        return;
    }

    ShowKeyAndIv(form);
    // A tag is shown only beside the ciphertext it belongs to.
    if (form.Aead()) {
        AutoBuff tagHex;
        HexEncode(tagHex, tagBuff);
        WriteWindowText(tagEdit, tagHex);
    }
    WriteWindowText(ciphertextEdit, ciphertextBuff);
    WriteCount(ciphertextCount, ciphertextBuff.Length());
}

// Whether the ciphertext of the cleartext read will fit the ciphertext box in its chosen form; when
// it will not, the balloon on the cleartext box says so and which form would do.
bool MainDlg::CiphertextFits(const MainForm& form)
{
    const int64_t length = CiphertextLength(*form.cell, cleartextBuff.Length());
    const int64_t shown = ShownLength(length, form.ciphertextForm);
    if (shown <= kBoxRoom)
        return true;
    const bool base64Fits = ShownLength(length, TextForm::Base64) <= kBoxRoom;
    const std::string reason =
        TooLongReason("ciphertext", shown, form.ciphertextForm,
                      base64Fits ? "choose Base 64 for the ciphertext, or a shorter cleartext"
                                 : "choose a shorter cleartext");
    ShowBalloonTip("Ciphertext too long", reason.c_str(), cleartextEdit, platform::kTtiWarning, 0);
    return false;
}

// An encryption that failed changes no box: the balloon on the cleartext box says why.
void MainDlg::ShowEncryptionFailure(CipherResult result)
{
    const char* reason = "The cipher refused this cleartext with this key and IV.";
    if (result == CipherResult::FormFailed || result == CipherResult::NoRoom)
        reason = "The ciphertext is too long for its box: choose a shorter cleartext.";
    else if (cleartextBuff.Length() < kShortMessage)
        reason = "Try with a longer message (> 16 octets).";
    ShowBalloonTip("Encryption failed", reason, cleartextEdit, platform::kTtiWarning, 0);
}

void MainDlg::OnDecrypt()
{
    const MainForm form = ReadForm();
    if (!BindSelectedCipher(form))
        return;
    if (form.Aead()) {
        if (!ReadBox(aadEdit, aadBuff))
            return;
        // Exactly the tag Encrypt writes: OpenSSL would check only as many bytes as it is given, and
        // a short tag is easy to forge.
        if (!ReadHexDigits(tagEdit, tagBuff, false) || tagBuff.Length() != 2 * Veltra::kAeadTagLength)
            return static_cast<void>(PointAt(tagEdit));
    }
    if (!ReadKeyAndIv(form) || !ReadEncodedBox(ciphertextEdit, ciphertextBuff, form.ciphertextForm))
        return;

    LoadKeyAndIv(form);
    CipherResult result = CipherResult::Ok;
    if (form.Aead()) {
        HexDecode(tagBuff);
        result = Veltra::AeadDecryptBuffer(cipherCtx, ciphertextBuff, cleartextBuff, tagBuff, aadBuff);
    } else {
        result = Veltra::DecryptBuffer(cipherCtx, ciphertextBuff, cleartextBuff, TextForm::Raw);
    }

    // Success may be an empty cleartext (a ciphertext of padding alone); only the result tells. A
    // cleartext whose text form its box cannot hold changes nothing: the balloon says which form does.
    if (result == CipherResult::Ok && !CleartextFits(form))
        return;
    if (result != CipherResult::Ok) {
        // The answer to this Decrypt, shown as it is, whatever form the cleartext box is set to.
        cleartextBuff.AssignText("--- Decryption failed\r\n:-(");
    } else {
        ShowKeyAndIv(form);
        if (!cleartextBuff.IsEmpty() && form.cleartextForm == TextForm::Base64)
            Base64Encode(cleartextBuff);
        else if (!cleartextBuff.IsEmpty() && form.cleartextForm == TextForm::Hex)
            HexEncode(cleartextBuff);
    }
    WriteWindowText(cleartextEdit, cleartextBuff);
    WriteCount(cleartextCount, cleartextBuff.Length());
}

// The IV and key boxes as hex digits, in ivBuff (when the cell takes an IV) and keyBuff.
bool MainDlg::ReadKeyAndIv(const MainForm& form)
{
    // The IV goes first: a command with both boxes wrong points at the IV box.
    if (form.TakesIv() && !ReadHexDigits(ivEdit, ivBuff, false))
        return PointAt(ivEdit);
    return ReadHexDigits(keyEdit, keyBuff, false) || PointAt(keyEdit);
}

// Whether the decrypted cleartext fits the cleartext box in its chosen form; when it does not, the
// balloon on the cleartext box says so and that Text does.
bool MainDlg::CleartextFits(const MainForm& form)
{
    const int64_t shown = ShownLength(cleartextBuff.Length(), form.cleartextForm);
    if (shown <= kBoxRoom)
        return true;
    const std::string reason =
        TooLongReason("cleartext", shown, form.cleartextForm, "choose Text for the cleartext");
    ShowBalloonTip("Cleartext too long", reason.c_str(), cleartextEdit, platform::kTtiWarning, 0);
    return false;
}

// Loads the digits ReadKeyAndIv read into the bound context as bytes, and leaves in ivBuff and
// keyBuff the hex of what the context now holds: padded or cut to the cell's lengths, in upper case.
// The results of SetIv and SetKey do not matter: the boxes show what the context holds.
void MainDlg::LoadKeyAndIv(const MainForm& form)
{
    if (form.TakesIv()) {
        HexDecode(ivBuff);
        cipherCtx.SetIv(ivBuff.Bytes());
        cipherCtx.IvToHex(ivBuff);
    }
    HexDecode(keyBuff);
    cipherCtx.SetKey(keyBuff.Bytes());
    cipherCtx.KeyToHex(keyBuff);
}

// Once the command has worked: the key and IV boxes show what the context used.
void MainDlg::ShowKeyAndIv(const MainForm& form)
{
    if (form.TakesIv())
        WriteWindowText(ivEdit, ivBuff);
    else
        platform::SetWindowText(ivEdit, "");
    WriteWindowText(keyEdit, keyBuff);
    if (keyBuff.Length() > kKeyLineLength) {
        platform::EditSetSel(keyEdit, kKeyLineLength, kKeyLineLength);
        platform::EditReplaceSel(keyEdit, "\r\n");
    }
}
