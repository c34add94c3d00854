#include "MainDlg.h"

#include "buffer/HexCodec.h"
#include "crypto/Authentication.h"

void MainDlg::NormaliseMacKey(Veltra::DigestId d)
{
    if (Veltra::NormaliseAuthKey(keyBuff, d))
        WriteWindowText(keyEdit, keyBuff);
}

// Leaves the key bytes in keyBuff (empty for a plain digest) and the data in cleartextBuff.
bool MainDlg::ReadMacKey(const MainForm& form)
{
    if (!ReadHexBox(keyEdit, keyBuff, !Veltra::AuthNeedsKey(form.macDigest)))
        return PointAt(keyEdit);
    NormaliseMacKey(form.macDigest);
    HexDecode(keyBuff);
    return ReadCleartext(form);
}

void MainDlg::OnAuthenticate()
{
    const MainForm form = ReadForm();
    platform::SetWindowText(ciphertextEdit, "");
    platform::SetWindowText(ciphertextCount, "");
    if (!ReadMacKey(form))
        return;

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
    if (!ReadMacKey(form) || !ReadEncodedBox(ciphertextEdit, ciphertextBuff, form.ciphertextForm))
        return;

    const bool match = Veltra::VerifyAuthentication(ciphertextBuff, cleartextBuff, keyBuff, form.macDigest);
    // Owned by the main window, so the window cannot start another command while the answer is up.
    if (match)
        platform::MessageBox(dialogWindow, "HMAC matches data", "Verification succeeded !",
                             platform::kMbOk | platform::kMbIconInformation);
    else
        platform::MessageBox(dialogWindow, "HMAC does NOT match data", "Verification failed !",
                             platform::kMbOk | platform::kMbIconError);
}
