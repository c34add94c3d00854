#include "MainDlg.h"

#include "buffer/Base64Codec.h"
#include "buffer/HexCodec.h"
#include "crypto/BufferCipher.h"
#include "crypto/CatalogueInfo.h"

using Veltra::CipherResult;
using Veltra::TextForm;

namespace {

// Below one block some modes (the key wraps above all) refuse to work; the hint says so.
constexpr int32_t kShortMessage = 16;

// A key longer than this many hex digits is shown on two lines, so a 32-byte key fits the box.
constexpr int kKeyLineLength = 32;

} // namespace

void MainDlg::OnEncrypt()
{
    const MainForm form = ReadForm();
    if (!BindSelectedCipher(form) || (form.Aead() && !ReadBox(aadEdit, aadBuff)) || !ReadKeyAndIv(form) ||
        !ReadCleartext(form))
        return;

    ApplyKeyAndIv(form);
    // A tag is shown only beside the ciphertext it belongs to.
    if (form.Aead())
        platform::SetWindowText(tagEdit, "");

    CipherResult result =
        form.Aead() ? Veltra::AeadEncryptBuffer(cipherCtx, cleartextBuff, ciphertextBuff, tagBuff, aadBuff, 0)
                    : Veltra::EncryptBuffer(cipherCtx, cleartextBuff, ciphertextBuff, TextForm::Raw);
    // The cipher gives bytes; the box shows them as text.
    const int32_t encoded = result != CipherResult::Ok                ? 0
                            : form.ciphertextForm == TextForm::Base64 ? Base64Encode(ciphertextBuff)
                                                                      : HexEncode(ciphertextBuff, true);
    if (result == CipherResult::Ok && encoded == 0)
        result = CipherResult::FormFailed;

    if (result != CipherResult::Ok) {
        ShowEncryptionFailure(result, form.ciphertextForm);
        return;
    }
    if (form.Aead()) {
        AutoBuff tagHex;
        HexEncode(tagHex, tagBuff, true);
        WriteWindowText(tagEdit, tagHex);
    }
    WriteWindowText(ciphertextEdit, ciphertextBuff);
    WriteCount(ciphertextCount, ciphertextBuff.Length());
}

void MainDlg::ShowEncryptionFailure(CipherResult result, TextForm form)
{
    ciphertextBuff.AssignText("--- Encryption failed\r\n:-(");
    if (result == CipherResult::FormFailed && form == TextForm::Hex)
        ciphertextBuff.AppendText("\r\nThe ciphertext is too long for this form: choose Base 64");
    else if (result == CipherResult::FormFailed || result == CipherResult::NoRoom)
        ciphertextBuff.AppendText("\r\nThe ciphertext is too long: choose a shorter cleartext");
    else if (cleartextBuff.Length() < kShortMessage)
        ciphertextBuff.AppendText("\r\nTry with a longer message (> 16 octets)");
    WriteWindowText(ciphertextEdit, ciphertextBuff);
    WriteCount(ciphertextCount, ciphertextBuff.Length());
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

    ApplyKeyAndIv(form);
    CipherResult result = CipherResult::Ok;
    if (form.Aead()) {
        HexDecode(tagBuff);
        result = Veltra::AeadDecryptBuffer(cipherCtx, ciphertextBuff, cleartextBuff, tagBuff, aadBuff);
    } else {
        result = Veltra::DecryptBuffer(cipherCtx, ciphertextBuff, cleartextBuff, TextForm::Raw);
    }

    // Success may be an empty cleartext (a ciphertext of padding alone); only the result tells.
    if (result != CipherResult::Ok) {
        // Shown as it is, whatever form the cleartext box is set to.
        cleartextBuff.AssignText("--- Decryption failed\r\n:-(");
    } else if (!cleartextBuff.IsEmpty() && form.cleartextForm != TextForm::Raw) {
        const int32_t shown = form.cleartextForm == TextForm::Base64 ? Base64Encode(cleartextBuff)
                                                                     : HexEncode(cleartextBuff, true);
        // A cleartext whose text form would pass the buffer limit must not leave the box silently empty.
        if (shown == 0) {
            cleartextBuff.AssignText("--- Decryption failed\r\n:-(");
            cleartextBuff.AppendText("\r\nThe cleartext is too long for this form: choose Text");
        }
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

// Loads the digits ReadKeyAndIv read into the bound context as bytes, then shows them as the context
// holds them: padded or cut to the cell's lengths, in upper-case hex.
void MainDlg::ApplyKeyAndIv(const MainForm& form)
{
    if (form.TakesIv()) {
        HexDecode(ivBuff);
        cipherCtx.SetIv(ivBuff.Bytes());
        cipherCtx.IvToHex(ivBuff);
        WriteWindowText(ivEdit, ivBuff);
    } else {
        platform::SetWindowText(ivEdit, "");
    }

    // The results of SetIv and SetKey do not matter: the boxes are rewritten with what the context
    // now holds.
    HexDecode(keyBuff);
    cipherCtx.SetKey(keyBuff.Bytes());
    cipherCtx.KeyToHex(keyBuff);
    WriteWindowText(keyEdit, keyBuff);
    if (keyBuff.Length() > kKeyLineLength) {
        platform::EditSetSel(keyEdit, kKeyLineLength, kKeyLineLength);
        platform::EditReplaceSel(keyEdit, "\r\n");
    }
}
