/*
 * Describes the main window as data: one row per control with its id, kind, caption, place, size
 * and style bits, gathered into kMainTemplate. Rows with the id -1 are captions and frames that
 * the code never looks up; the others carry ids from MainIds, which OnInitDialog turns into
 * handles. Row order matters beyond tabbing, because a group flag opens a group that runs until
 * the next row with that flag.
 */
#include "MainTemplate.h"

using namespace MainIds;
using platform::ControlTemplate;
using enum platform::ControlKind;

namespace {

// The spin arrows and the first radio buttons of each set go without this flag, so Tab passes over
// them.
constexpr uint32_t kTab = platform::kTabStop;
// Arrow keys move within a group, and radio buttons exclude each other only inside one. The flag
// on the first cleartext radio and on the first ciphertext radio keeps the two sets independent;
// the text box after each set carries it as well and so closes the set.
constexpr uint32_t kGrp = platform::kGroup;
constexpr uint32_t kRight = platform::kAlignRight;
// No sorting style is included, and none may be added: FillLists and FillModeList treat an item's
// position as the index of its value.
constexpr uint32_t kList = platform::kVScroll | kTab;
// Horizontal scrolling lets a line grow past the visible width, which the pass phrase needs with
// its limit of 512 characters.
constexpr uint32_t kLine = platform::kAutoHScroll | kTab;
// Digits only, so no minus sign or decimal point can be typed. The box can still be emptied, and
// RestoreDefault deals with that.
constexpr uint32_t kNumber = platform::kNumbersOnly | kRight | platform::kAutoHScroll | kTab;
// Stepping past one end of the range continues at the other. The arrows write their number into
// the box beside them, and without a thousands separator 1000 stays "1000", which suits a box that
// takes digits only. The pairing of arrows and box is made in OnInitDialog, not by a style here.
constexpr uint32_t kSpin = platform::kUpDownWrap | platform::kUpDownSetBuddyInt | platform::kUpDownArrowKeys |
                           platform::kUpDownNoThousands;
// The caption stands to the left of the button. The tab stop is left out on purpose: only the last
// radio of each set adds it.
constexpr uint32_t kRadio = platform::kTextLeft | kRight;
// Enter in the two text boxes breaks the line: without it, Enter there would end the program and
// lose what was typed.
constexpr uint32_t kTextBox =
    platform::kAutoVScroll | platform::kVScroll | kTab | kGrp | platform::kWantReturn;

// Template order is tab order.
constexpr ControlTemplate kControls[] = {
    {-1, GroupBox, "Encryption : ", 8, 6, 164, 56, 0, 0},
    {-1, StaticText, "Cipher :", 22, 24, 26, 8, 0, 0},
    {kCipher, DropDownList, "", 20, 35, 72, 81, kList, 0},
    {-1, StaticText, "Mode :", 106, 24, 23, 8, 0, 0},
    {kMode, DropDownList, "", 103, 35, 60, 81, kList, 0},
    {-1, GroupBox, "Key derivation : ", 178, 6, 283, 109, 0, 0},
    {kPassPhraseLabel, StaticText, "PassPhrase :", 192, 25, 42, 8, kRight, 0},
    {kPassPhrase, Edit, "", 238, 23, 173, 13, kLine | kGrp, 0},
    {kPassPhraseHex, CheckBox, " Hexa", 421, 24, 30, 10, kTab, 0},
    {-1, StaticText, "Algorithm :", 192, 47, 42, 8, kRight, 0},
    {kAlgorithm, DropDownList, "", 238, 45, 58, 55, kList, 0},
    {kScryptNLabel, StaticText, "N = 2 ^ ", 304, 48, 28, 8, 0, 0},
    {kScryptN, Edit, "", 331, 46, 16, 13, kNumber, 0},
    {kScryptNSpin, UpDown, "", 347, 45, 11, 14, kSpin, 0},
    {kScryptRLabel, StaticText, "r = ", 364, 48, 14, 8, kRight, 0},
    {kScryptR, Edit, "", 378, 46, 16, 13, kNumber, 0},
    {kScryptRSpin, UpDown, "", 394, 45, 11, 14, kSpin, 0},
    {kScryptPLabel, StaticText, "p = ", 412, 47, 14, 8, kRight, 0},
    {kScryptP, Edit, "", 425, 46, 16, 13, kNumber, 0},
    {kScryptPSpin, UpDown, "", 441, 45, 11, 14, kSpin, 0},
    {kKdfDigestLabel, StaticText, "Digest :", 192, 70, 42, 8, kRight, 0},
    {kKdfDigest, DropDownList, "", 238, 68, 58, 55, kList, 0},
    {kIterationLabel, StaticText, "Iteration count :", 300, 70, 55, 8, kRight, 0},
    {kIteration, Edit, "", 360, 68, 34, 13, kNumber, 0},
    {kIterationSpin, UpDown, "", 394, 67, 10, 14, kSpin, 0},
    {kPkcs12IdLabel, StaticText, "Id = ", 409, 70, 14, 8, kRight, 0},
    {kPkcs12Id, Edit, "", 425, 68, 16, 13, kNumber, 0},
    {kPkcs12IdSpin, UpDown, "", 441, 67, 11, 14, kSpin, 0},
    {kSalt, CheckBox, " Salt :", 204, 92, 30, 10, platform::kButtonRight | kTab, 0},
    {kSaltEdit, Edit, "", 238, 91, 76, 13, kLine, 0},
    {kSaltHex, CheckBox, " Hexa", 320, 92, 30, 10, kTab, 0},
    {kRand, PushButton, "Rand", 354, 89, 26, 16, kTab, 0},
    {kGenerate, PushButton, "Generate", 395, 89, 58, 16, kTab | kGrp, 0},
    {-1, GroupBox, "Authentication (HMAC) : ", 8, 70, 164, 45, 0, 0},
    {-1, StaticText, "Digest :", 66, 92, 33, 8, kRight, 0},
    {kMacDigest, DropDownList, "", 104, 90, 58, 55, kList, 0},
    {-1, StaticText, "Key (hexa) :", 11, 125, 44, 8, 0, 0},
    {kKey, Edit, "", 8, 136, 297, 13, kLine, 0},
    {kIvLabel, StaticText, "Initialization Vector (hexa) :", 316, 125, 93, 8, 0, 0},
    {kIv, Edit, "", 313, 136, 147, 13, kLine, 0},
    {-1, StaticText, "Cleartext :", 11, 157, 44, 8, 0, 0},
    {kCleartextCount, StaticText, "0", 237, 157, 38, 8, kRight, 0},
    {-1, StaticText, "byte(s)", 279, 157, 24, 8, kRight, 0},
    {kCleartextText, RadioButton, "Text ", 327, 156, 33, 10, kRadio | kGrp, 0},
    {kCleartextHex, RadioButton, "Hexa ", 368, 156, 32, 10, kRadio, 0},
    {kCleartextBase64, RadioButton, "Base 64 ", 404, 156, 42, 10, kRadio | kTab, 0},
    {kCleartext, MultiLineEdit, "", 8, 168, 454, 36, kTextBox, 0},
    {kAadLabel, StaticText, "Additional Authenticated Data :", 11, 209, 130, 8, 0, 0},
    {kAad, Edit, "", 8, 220, 297, 13, kLine, 0},
    {kTagLabel, StaticText, "Tag (hexa) :", 316, 209, 47, 8, 0, 0},
    {kTag, Edit, "", 313, 220, 148, 13, kLine, 0},
    {-1, StaticText, "Ciphertext :", 11, 240, 44, 8, 0, 0},
    {kCiphertextCount, StaticText, "0", 241, 240, 34, 8, kRight, 0},
    {-1, StaticText, "byte(s)", 279, 240, 24, 8, kRight, 0},
    {kCiphertextHex, RadioButton, "Hexa ", 358, 239, 42, 10, kRadio | kGrp, 0},
    {kCiphertextBase64, RadioButton, "Base 64 ", 404, 239, 42, 10, kRadio | kTab, 0},
    {kCiphertext, MultiLineEdit, "", 8, 251, 454, 36, kTextBox, 0},
    {kEncrypt, PushButton, "Encrypt", 8, 296, 60, 14, kTab, 0},
    {kAuthenticate, PushButton, "Authenticate", 78, 296, 60, 14, kTab, 0},
    {kDecrypt, PushButton, "Decrypt", 333, 296, 60, 14, kTab | kGrp, 0},
    {kVerify, PushButton, "Verify", 403, 296, 60, 14, kTab | kGrp, 0},
    {kClear, PushButton, "Clear", 205, 296, 60, 14, kTab | kGrp, 0},
};

// Adding or removing a row stops the build here until the number is corrected. The template below
// repeats the 62 as its row count, so change both together.
static_assert(sizeof(kControls) / sizeof(kControls[0]) == 62);

} // namespace

// The size is in the same units as the rows. The rightmost control ends at 403 + 60 = 463 and the
// lowest at 296 + 14 = 310, which leaves a margin of 8 on both sides, equal to the left one.
const platform::DialogTemplate kMainTemplate = {
    kMainTemplateId, "Secret key cryptography", 471, 318, true, kControls, 62,
};
