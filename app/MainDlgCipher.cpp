#include "MainDlg.h"

#include "buffer/Base64Codec.h"
#include "buffer/HexCodec.h"
#include "crypto/BufferCipher.h"
#include "crypto/CatalogueInfo.h"
#include "dialog/BalloonTip.h"

namespace {

// Below one block some modes (the key wraps above all) refuse to work; the hint says so.
constexpr int32_t kShortMessage = 16;

using Veltra::CipherResult;

bool IsChecked(platform::Window button)
{
    return platform::ButtonGetCheck(button) == platform::kBstChecked;
}

} // namespace

bool MainDlg::ReadEncodedBox(Window box, AutoBuff& buffer, bool base64)
{
    if (!ReadBox(box, buffer) || buffer.IsEmpty())
        return false;
    // Pasted text often carries line breaks and spaces, which do not count; any other stray
    // character means the text is not in the chosen form.
    if (!(base64 ? IsSpacedBase64(buffer) : IsSpacedHex(buffer)))
        return PointAt(box);
    if (base64)
        StripNonBase64(buffer);
    else
        StripNonHex(buffer);
    if (!buffer.IsEmpty()) {
        if (base64)
            Base64Decode(buffer);
        else
            HexDecode(buffer);
    }
    return !buffer.IsEmpty() || PointAt(box);
}

bool MainDlg::ReadCleartext()
{
    if (IsChecked(cleartextTextRadio))
        return ReadBox(cleartextEdit, cleartextBuff) && !cleartextBuff.IsEmpty();
    return ReadEncodedBox(cleartextEdit, cleartextBuff, IsChecked(cleartextBase64Radio));
}

void MainDlg::OnEncrypt()
{
    platform::SetWindowText(ciphertextEdit, "");
    platform::SetWindowText(ciphertextCount, "");

    const bool aead = platform::IsWindowEnabled(aadEdit);
    if (aead) {
        // A tag is shown only beside the ciphertext it belongs to.
        platform::SetWindowText(tagEdit, "");
        if (!ReadBox(aadEdit, aadBuff))
            return;
    }
    if (!ApplyKeyAndIv() || !ReadCleartext())
        return;

    const bool base64 = IsChecked(ciphertextBase64Radio);
    CipherResult result = CipherResult::Ok;
    if (aead) {
        result = Veltra::AeadEncryptBuffer(cipherCtx, cleartextBuff, ciphertextBuff, tagBuff, aadBuff, 0);
        const int32_t encoded = result != CipherResult::Ok ? 0
                                : base64                   ? Base64Encode(ciphertextBuff)
                                                           : HexEncode(ciphertextBuff, true);
        if (result == CipherResult::Ok && encoded == 0)
            result = CipherResult::FormFailed;
    } else {
        result = Veltra::EncryptBuffer(cipherCtx, cleartextBuff, ciphertextBuff,
                                       base64 ? Veltra::TextForm::Base64 : Veltra::TextForm::Hex);
    }

    if (result != CipherResult::Ok) {
        ShowEncryptionFailure(result, base64);
        return;
    }
    if (aead) {
        AutoBuff tagHex;
        HexEncode(tagHex, tagBuff, true);
        WriteWindowText(tagEdit, tagHex);
    }
    WriteWindowText(ciphertextEdit, ciphertextBuff);
    WriteCount(ciphertextCount, ciphertextBuff.Length());
}

void MainDlg::ShowEncryptionFailure(CipherResult result, bool base64)
{
    ciphertextBuff.AssignText("--- Encryption failed\r\n:-(");
    if (result == CipherResult::FormFailed && !base64)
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
    platform::SetWindowText(cleartextEdit, "");
    platform::SetWindowText(cleartextCount, "");

    const bool aead = platform::IsWindowEnabled(aadEdit);
    if (aead) {
        if (!ReadBox(aadEdit, aadBuff))
            return;
        // Exactly the tag Encrypt writes: OpenSSL would check only as many bytes as it is given, and
        // a short tag is easy to forge.
        if (!ReadHexBox(tagEdit, tagBuff, false) || tagBuff.Length() != 2 * Veltra::kAeadTagLength)
            return static_cast<void>(PointAt(tagEdit));
    }
    if (!ApplyKeyAndIv() || !ReadEncodedBox(ciphertextEdit, ciphertextBuff, IsChecked(ciphertextBase64Radio)))
        return;

    CipherResult result = CipherResult::Ok;
    if (aead) {
        HexDecode(tagBuff);
        result = Veltra::AeadDecryptBuffer(cipherCtx, ciphertextBuff, cleartextBuff, tagBuff, aadBuff);
    } else {
        result = Veltra::DecryptBuffer(cipherCtx, ciphertextBuff, cleartextBuff, Veltra::TextForm::Raw);
    }

    // Success may be an empty cleartext (a ciphertext of padding alone); only the result tells.
    if (result != CipherResult::Ok) {
        // Shown as it is, whatever form the cleartext box is set to.
        cleartextBuff.AssignText("--- Decryption failed\r\n:-(");
    } else if (!cleartextBuff.IsEmpty() && !IsChecked(cleartextTextRadio)) {
        const int32_t shown =
            IsChecked(cleartextBase64Radio) ? Base64Encode(cleartextBuff) : HexEncode(cleartextBuff, true);
        // A cleartext whose text form would pass the buffer limit must not leave the box silently empty.
        if (shown == 0) {
            cleartextBuff.AssignText("--- Decryption failed\r\n:-(");
            cleartextBuff.AppendText("\r\nThe cleartext is too long for this form: choose Text");
        }
    }
    WriteWindowText(cleartextEdit, cleartextBuff);
    WriteCount(cleartextCount, cleartextBuff.Length());
}
