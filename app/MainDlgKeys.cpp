#include "MainDlg.h"

#include "buffer/HexCodec.h"
#include "dialog/BalloonTip.h"

namespace {

// A key longer than this many hex digits is shown on two lines, so a 32-byte key fits the box.
constexpr int kKeyLineLength = 32;

} // namespace

bool MainDlg::BindSelectedCipher()
{
    const std::optional<Veltra::Cell> cell = SelectedCell();
    return cell && cipherCtx.SelectCipher(*cell);
}

// Reads a box of hex digits, cleaning out the spacing between them. True when the digits are usable:
// an even count, and none only when the box was empty and that is allowed.
bool MainDlg::ReadHexBox(Window box, AutoBuff& buffer, bool emptyAllowed)
{
    if (!ReadWindowText(box, buffer))
        return false;
    // Text that is not hex ("pepper") stays as typed, for the user to mend, instead of turning into
    // the digits it happens to hold; so does an odd count of digits.
    const int32_t typed = buffer.Length();
    if (!IsSpacedHex(buffer) || StripNonHex(buffer) % 2 != 0 || (buffer.IsEmpty() && typed > 0))
        return false;
    // Writing back shows the user exactly the digits that will be used.
    if (buffer.Length() < typed)
        WriteWindowText(box, buffer);
    return !buffer.IsEmpty() || emptyAllowed;
}

bool MainDlg::PointAt(Window box)
{
    ShowInputError(box);
    return false;
}

bool MainDlg::ApplyKeyAndIv()
{
    if (!BindSelectedCipher())
        return false;

    // The IV goes first: a command with both boxes wrong points at the IV box.
    if (platform::IsWindowEnabled(ivEdit)) {
        if (!ReadHexBox(ivEdit, ivBuff, false))
            return PointAt(ivEdit);
        HexDecode(ivBuff);
        cipherCtx.SetIv(ivBuff.Bytes());
        cipherCtx.IvToHex(ivBuff);
        WriteWindowText(ivEdit, ivBuff);
    } else {
        platform::SetWindowText(ivEdit, "");
    }

    if (!ReadHexBox(keyEdit, keyBuff, false))
        return PointAt(keyEdit);
    // The results of SetIv and SetKey do not matter: the boxes are rewritten with what the context
    // now holds, padded or cut to the cipher's lengths.
    HexDecode(keyBuff);
    cipherCtx.SetKey(keyBuff.Bytes());
    cipherCtx.KeyToHex(keyBuff);
    WriteWindowText(keyEdit, keyBuff);
    if (keyBuff.Length() > kKeyLineLength) {
        platform::EditSetSel(keyEdit, kKeyLineLength, kKeyLineLength);
        platform::EditReplaceSel(keyEdit, "\r\n");
    }
    return true;
}
