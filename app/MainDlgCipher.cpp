#include "MainDlg.h"

#include "buffer/Base64Codec.h"
#include "buffer/HexCodec.h"
#include "crypto/BufferCipher.h"
#include "crypto/Globals.h"
#include "dialog/BalloonTip.h"

namespace {

// Below one block some modes (the key wraps above all) refuse to work; the hint says so.
constexpr int32_t kShortMessage = 16;

bool IsChecked(platform::Window button)
{
    return platform::ButtonGetCheck(button) == platform::kBstChecked;
}

} // namespace

bool MainDlg::ReadEncodedBox(Window box, AutoBuff& buffer, bool base64)
{
    ReadWindowText(box, buffer);
    if (buffer.IsEmpty())
        return false;
    // Pasted text often carries line breaks and spaces; only the digits count.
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
    if (!buffer.IsEmpty())
        return true;
    ShowInputError(box);
    return false;
}

bool MainDlg::ReadCleartext()
{
    if (IsChecked(cleartextTextRadio)) {
        ReadWindowText(cleartextEdit, cleartextBuff);
        return !cleartextBuff.IsEmpty();
    }
    return ReadEncodedBox(cleartextEdit, cleartextBuff, IsChecked(cleartextBase64Radio));
}

void MainDlg::OnEncrypt()
{
    platform::SetWindowText(ciphertextEdit, "");
    platform::SetWindowText(ciphertextCount, "");

    const bool aead = platform::IsWindowEnabled(aadEdit);
    if (aead)
        ReadWindowText(aadEdit, aadBuff);
    if (!ApplyKeyAndIv() || !ReadCleartext())
        return;

    const bool base64 = IsChecked(ciphertextBase64Radio);
    if (aead) {
        Veltra::AeadEncryptBuffer(g_symCryptoCtx, cleartextBuff, ciphertextBuff, tagBuff, aadBuff, 0);
        g_scratchBuff.Clear();
        HexEncode(g_scratchBuff, tagBuff, true);
        WriteWindowText(tagEdit, g_scratchBuff);
        if (base64)
            Base64Encode(ciphertextBuff);
        else
            HexEncode(ciphertextBuff, true);
    } else {
        Veltra::EncryptBuffer(g_symCryptoCtx, cleartextBuff, ciphertextBuff,
                              base64 ? Veltra::kFormBase64 : Veltra::kFormHex);
    }

    if (ciphertextBuff.IsEmpty()) {
        ciphertextBuff.AssignText("--- Encryption failed\r\n:-(");
        if (cleartextBuff.Length() < kShortMessage)
            ciphertextBuff.AppendText("\r\nTry with a longer message (> 16 octets)");
    }
    WriteWindowText(ciphertextEdit, ciphertextBuff);
    WriteCount(ciphertextCount, ciphertextBuff.Length());
}

void MainDlg::OnDecrypt()
{
    platform::SetWindowText(cleartextEdit, "");
    platform::SetWindowText(cleartextCount, "");

    const bool aead = platform::IsWindowEnabled(aadEdit);
    if (aead) {
        ReadWindowText(aadEdit, aadBuff);
        if (!ReadHexBox(tagEdit, tagBuff, false, true))
            return;
    }
    if (!ApplyKeyAndIv() || !ReadEncodedBox(ciphertextEdit, ciphertextBuff, IsChecked(ciphertextBase64Radio)))
        return;

    if (aead) {
        HexDecode(tagBuff);
        Veltra::AeadDecryptBuffer(g_symCryptoCtx, ciphertextBuff, cleartextBuff, tagBuff, aadBuff);
    } else {
        Veltra::DecryptBuffer(g_symCryptoCtx, ciphertextBuff, cleartextBuff, Veltra::kFormRaw);
    }

    if (cleartextBuff.IsEmpty()) {
        // Shown as it is, whatever form the cleartext box is set to.
        cleartextBuff.AssignText("--- Decryption failed\r\n:-(");
    } else if (!IsChecked(cleartextTextRadio)) {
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
