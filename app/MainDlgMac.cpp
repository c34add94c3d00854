#include "MainDlg.h"

#include "buffer/HexCodec.h"
#include "crypto/mac/Authentication.h"

// The key's hex digits in keyBuff; empty only for a plain digest.
bool MainDlg::ReadMacKey(const MainForm& form)
{
    return ReadHexDigits(keyEdit, keyBuff, !Veltra::AuthNeedsKey(form.macDigest)) || PointAt(keyEdit);
}

// Brings the key ReadMacKey read to the length the MAC takes, shows it so, and leaves its bytes in
// keyBuff.
void MainDlg::ApplyMacKey(Veltra::DigestId d)
{
    if (Veltra::NormaliseAuthKey(keyBuff, d))
        WriteWindowText(keyEdit, keyBuff);
    else
        ShowCleanedHex(keyEdit, keyBuff);
    HexDecode(keyBuff);
}

void MainDlg::OnAuthenticate()
{
    const MainForm form = ReadForm();
    if (!ReadMacKey(form) || !ReadCleartext(form))
        return;

    ApplyMacKey(form.macDigest);
    if (!Veltra::AuthenticateBuffer(ciphertextBuff, cleartextBuff, keyBuff, form.macDigest,
                                    form.ciphertextForm)
             .Ok())
        ciphertextBuff.AssignText("--- Authentication failed\r\n:-(");
    WriteWindowText(ciphertextEdit, ciphertextBuff);
    WriteCount(ciphertextCount, ciphertextBuff.Length());
}

void MainDlg::OnVerify()
{
    const MainForm form = ReadForm();
    if (!ReadMacKey(form) || !ReadCleartext(form) ||
        !ReadEncodedBox(ciphertextEdit, ciphertextBuff, form.ciphertextForm))
        return;

    ApplyMacKey(form.macDigest);
    const bool match = Veltra::VerifyAuthentication(ciphertextBuff, cleartextBuff, keyBuff, form.macDigest);
    // Owned by the main window, so the window cannot start another command while the answer is up.
    if (match)
        platform::MessageBox(dialogWindow, "HMAC matches data", "Verification succeeded !",
                             platform::kMbOk | platform::kMbIconInformation);
    else
        platform::MessageBox(dialogWindow, "HMAC does NOT match data", "Verification failed !",
                             platform::kMbOk | platform::kMbIconError);
}
