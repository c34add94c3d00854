#include "MainDlg.h"

#include "buffer/HexCodec.h"
#include "crypto/Authentication.h"

Veltra::DigestId MainDlg::SelectedMacDigest() const
{
    // The box lists the whole catalogue, in its order.
    return static_cast<Veltra::DigestId>(platform::ComboGetCurSel(macDigestCombo));
}

void MainDlg::NormaliseMacKey(Veltra::DigestId d)
{
    if (Veltra::NormaliseAuthKey(keyBuff, d))
        WriteWindowText(keyEdit, keyBuff);
}

// Leaves the key bytes in keyBuff (empty for a plain digest) and the data in cleartextBuff.
bool MainDlg::ReadMacKey(Veltra::DigestId d)
{
    if (!ReadHexBox(keyEdit, keyBuff, !Veltra::AuthNeedsKey(d)))
        return PointAt(keyEdit);
    NormaliseMacKey(d);
    HexDecode(keyBuff);
    return ReadCleartext();
}

void MainDlg::OnAuthenticate()
{
    platform::SetWindowText(ciphertextEdit, "");
    platform::SetWindowText(ciphertextCount, "");

    const Veltra::DigestId d = SelectedMacDigest();
    if (!ReadMacKey(d))
        return;

    const Veltra::TextForm form = platform::ButtonGetCheck(ciphertextBase64Radio) == platform::kBstChecked
                                      ? Veltra::TextForm::Base64
                                      : Veltra::TextForm::Hex;
    if (!Veltra::AuthenticateBuffer(ciphertextBuff, cleartextBuff, keyBuff, d, form).Ok())
        ciphertextBuff.AssignText("--- Authentication failed\r\n:-(");
    WriteWindowText(ciphertextEdit, ciphertextBuff);
    WriteCount(ciphertextCount, ciphertextBuff.Length());
}

void MainDlg::OnVerify()
{
    const Veltra::DigestId d = SelectedMacDigest();
    if (!ReadMacKey(d))
        return;
    const bool base64 = platform::ButtonGetCheck(ciphertextBase64Radio) == platform::kBstChecked;
    if (!ReadEncodedBox(ciphertextEdit, ciphertextBuff, base64))
        return;

    const bool match = Veltra::VerifyAuthentication(ciphertextBuff, cleartextBuff, keyBuff, d);
    // Owned by the main window, so the window cannot start another command while the answer is up.
    if (match)
        platform::MessageBox(dialogWindow, "HMAC matches data", "Verification succeeded !",
                             platform::kMbOk | platform::kMbIconInformation);
    else
        platform::MessageBox(dialogWindow, "HMAC does NOT match data", "Verification failed !",
                             platform::kMbOk | platform::kMbIconError);
}
