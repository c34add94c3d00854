// Every cipher and mode of the catalogue round-trips through the main window: chosen in the lists,
// keyed by Generate, encrypted and decrypted by the buttons, the ciphertext in hex and in Base64.

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "MainWindowFixture.h"
#include "TextShapes.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "tests/support/NamedRows.h"

using namespace MainIds;

namespace {

constexpr int kCatalogueCells = 127;

// Longer than one block, as XTS needs, and not a multiple of it, so padding is used.
const char* const kMessage = "Every cell of the catalogue, through the window.";
// Key wrap takes whole 8-byte blocks of key material: 24 bytes.
const char* const kWrapMessage = "000102030405060708090A0B0C0D0E0F1011121314151617";
const char* const kAadText = "header: not secret, but bound";

struct FormCase {
    const char* name;
    int radio;
};

} // namespace

class CellRoundTripTest : public MainWindowFixture, public ::testing::WithParamInterface<FormCase>
{
protected:
    // Selects the catalogue cell as a user would: the cipher, then the mode item that stands for it.
    bool SelectCell(Veltra::Cell cell)
    {
        platform::testing::ChooseComboItem(Item(kCipher), Veltra::Index(cell.cipher));
        const Window modes = Item(kMode);
        for (int item = 0; item < platform::testing::ListCount(modes); ++item) {
            if (platform::ComboGetItemData(modes, item) == Veltra::Index(cell.mode)) {
                platform::testing::ChooseComboItem(modes, item);
                platform::testing::ProcessEvents();
                return true;
            }
        }
        return false;
    }
};

TEST_P(CellRoundTripTest, EveryCellEncryptsAndDecryptsBack)
{
    const std::string alphabet = GetParam().radio == kCiphertextBase64
                                     ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="
                                     : "0123456789ABCDEF";
    Choose(kAlgorithm, "Random");
    Click(GetParam().radio);

    int cells = 0;
    for (const Veltra::CipherId c : Veltra::AllCiphers) {
        for (const Veltra::ModeId m : Veltra::AllModes) {
            const Veltra::Cell cell{c, m};
            if (!Veltra::IsOffered(cell))
                continue;
            ++cells;
            SCOPED_TRACE(std::string(Veltra::DisplayName(c)) + " " + Veltra::DisplayName(m));
            ASSERT_TRUE(SelectCell(cell));

            const bool wrap = Veltra::IsWrapCell(cell);
            const bool aead = Veltra::IsAeadCell(cell);
            EXPECT_EQ(Enabled(kCleartextText), !wrap);
            Click(wrap ? kCleartextHex : kCleartextText);
            const char* cleartext = wrap ? kWrapMessage : kMessage;
            SetText(kCleartext, cleartext);
            if (aead)
                SetText(kAad, kAadText);

            Click(kGenerate);
            ASSERT_FALSE(Text(kKey).empty());
            Click(kEncrypt);
            const std::string ciphertext = Text(kCiphertext);
            EXPECT_TRUE(InAlphabet(ciphertext, alphabet)) << ciphertext;
            if (aead) {
                EXPECT_EQ(Text(kTag).size(), 32u);
            }

            SetText(kCleartext, "");
            Click(kDecrypt);
            EXPECT_EQ(Text(kCleartext), cleartext);

            if (aead) {
                // The AAD is bound to the ciphertext: another one fails the tag check.
                SetText(kAad, "another header");
                Click(kDecrypt);
                EXPECT_EQ(Text(kCleartext), "--- Decryption failed\r\n:-(");
            }
        }
    }
    EXPECT_EQ(cells, kCatalogueCells);
}

const FormCase kForms[] = {
    {"Hexa", kCiphertextHex},
    {"Base64", kCiphertextBase64},
};

INSTANTIATE_TEST_SUITE_P(CiphertextForms, CellRoundTripTest, ::testing::ValuesIn(kForms), RowName());
