#include "MainDlg.h"

#include "buffer/HexCodec.h"
#include "crypto/BufferCipher.h"
#include "crypto/CryptoLibrary.h"
#include "crypto/Mac.h"

namespace {

// The first two entries of the MAC box are MACs of their own; the rest are digests, used for HMAC
// with a key and alone without one.
constexpr int kSipHash = 0;
constexpr int kPoly1305 = 1;
constexpr int kFirstDigest = 2;

// Hex digits of the one key length each of the two takes.
constexpr int32_t kSipHashKeyDigits = 32;
constexpr int32_t kPoly1305KeyDigits = 64;

int MacType(int d)
{
    if (d == kSipHash)
        return Veltra::kMacSipHash;
    if (d == kPoly1305)
        return Veltra::kMacPoly1305;
    return Veltra::kMacHmac;
}

} // namespace

void MainDlg::NormaliseMacKey(int d)
{
    int32_t target = 0;
    if (d == kSipHash)
        target = kSipHashKeyDigits;
    else if (d == kPoly1305)
        target = kPoly1305KeyDigits;
    else
        return;

    const int32_t length = keyBuff.Length();
    if (length < target) {
        keyBuff.FillAt('0', target - length, length);
    } else if (length > target) {
        keyBuff.SetLength(target);
        keyBuff.Terminate();
    } else {
        return;
    }
    WriteWindowText(keyEdit, keyBuff);
}

// Leaves the key bytes in keyBuff (empty for a plain digest) and the data in cleartextBuff.
bool MainDlg::ReadMacKey(int d)
{
    if (!ReadHexBox(keyEdit, keyBuff, d >= kFirstDigest, true))
        return false;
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
    const EVP_MD* digest = Veltra::FindDigest(d);
    if (!keyBuff.IsEmpty())
        Veltra::MacBuffer(ciphertextBuff, cleartextBuff, keyBuff, MacType(d), digest, form);
    else
        Veltra::DigestBuffer(ciphertextBuff, cleartextBuff, digest, form, 0);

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

    const EVP_MD* digest = Veltra::FindDigest(d);
    const bool match =
        !keyBuff.IsEmpty()
            ? Veltra::VerifyMacBuffer(ciphertextBuff, cleartextBuff, keyBuff, MacType(d), digest)
            : Veltra::VerifyDigestBuffer(ciphertextBuff, cleartextBuff, digest, 0);
    // Owned by the main window, so the window cannot start another command while the answer is up.
    if (match)
        platform::MessageBox(dialogWindow, "HMAC matches data", "Verification succeeded !",
                             platform::kMbOk | platform::kMbIconInformation);
    else
        platform::MessageBox(dialogWindow, "HMAC does NOT match data", "Verification failed !",
                             platform::kMbOk | platform::kMbIconError);
}
