#include "MainDlg.h"

#include "buffer/HexCodec.h"
#include "crypto/Globals.h"
#include "dialog/BalloonTip.h"

namespace {

// A key longer than this many hex digits is shown on two lines, so a 32-byte key fits the box.
constexpr int kKeyLineLength = 32;

} // namespace

bool MainDlg::BindSelectedCipher()
{
    const EVP_CIPHER* cell = SelectedCell();
    if (cell == nullptr)
        return false;
    return g_symCryptoCtx.SelectCipher(cell);
}

bool MainDlg::ReadHexBox(Window box, AutoBuff& buffer, bool emptyAllowed, bool check)
{
    ReadWindowText(box, buffer);
    const int32_t typed = buffer.Length();
    StripNonHex(buffer);
    // Writing back shows the user exactly the digits that will be used.
    if (buffer.Length() < typed)
        WriteWindowText(box, buffer);
    if (check && ((buffer.IsEmpty() && !emptyAllowed) || buffer.Length() % 2 != 0)) {
        ShowInputError(box);
        return false;
    }
    return true;
}

bool MainDlg::ApplyKeyAndIv()
{
    if (!BindSelectedCipher())
        return false;

    // The IV goes first: a command with both boxes wrong points at the IV box.
    if (platform::IsWindowEnabled(ivEdit)) {
        if (!ReadHexBox(ivEdit, ivBuff, false, true))
            return false;
        g_symCryptoCtx.SetIv(ivBuff.Text());
        g_symCryptoCtx.IvToHex(ivBuff);
        WriteWindowText(ivEdit, ivBuff);
    } else {
        platform::SetWindowText(ivEdit, "");
    }

    if (!ReadHexBox(keyEdit, keyBuff, false, true))
        return false;
    // The results of SetIv and SetKey do not matter: the boxes are rewritten with what the context
    // now holds, padded or cut to the cipher's lengths.
    g_symCryptoCtx.SetKey(keyBuff.Text(), nullptr);
    g_symCryptoCtx.KeyToHex(keyBuff);
    WriteWindowText(keyEdit, keyBuff);
    if (keyBuff.Length() > kKeyLineLength) {
        platform::EditSetSel(keyEdit, kKeyLineLength, kKeyLineLength);
        platform::EditReplaceSel(keyEdit, "\r\n");
    }
    return true;
}
