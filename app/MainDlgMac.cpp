#include "MainDlg.h"

#include "buffer/HexCodec.h"
#include "crypto/Authentication.h"
#include "crypto/BufferCipher.h"

void MainDlg::NormaliseMacKey(int d)
{
    if (Veltra::NormaliseAuthKey(keyBuff, d))
        WriteWindowText(keyEdit, keyBuff);
}

// Leaves the key bytes in keyBuff (empty for a plain digest) and the data in cleartextBuff.
bool MainDlg::ReadMacKey(int d)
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

    const int d = platform::ComboGetCurSel(macDigestCombo);
    if (!ReadMacKey(d))
        return;

    const int form = platform::ButtonGetCheck(ciphertextBase64Radio) == platform::kBstChecked
                         ? Veltra::kFormBase64
                         : Veltra::kFormHex;
    Veltra::AuthenticateBuffer(ciphertextBuff, cleartextBuff, keyBuff, d, form);

    if (ciphertextBuff.IsEmpty())
        ciphertextBuff.AssignText("--- Authentication failed\r\n:-(");
    WriteWindowText(ciphertextEdit, ciphertextBuff);
    WriteCount(ciphertextCount, ciphertextBuff.Length());
}

void MainDlg::OnVerify()
{
    const int d = platform::ComboGetCurSel(macDigestCombo);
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
