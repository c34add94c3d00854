// The main window and the About box as a screen reader sees them: each control's role, name and
// label, read from the accessibility interfaces the toolkit hands to the desktop's bridge.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QMetaEnum>
#include <iterator>
#include <vector>

#include "MainWindowFixture.h"
#include "dialog/DlgAbout.h"
#include "platform/window/HandleTable.h"

using namespace MainIds;
using platform::HandleTable;

namespace {

std::string RoleName(QAccessible::Role role)
{
    const char* key = QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
    return key != nullptr ? key : std::to_string(role);
}

std::string Name(QAccessibleInterface* item)
{
    return item->text(QAccessible::Name).toStdString();
}

// The names of the items that label this one, as a screen reader announces them before it.
std::string Labels(QAccessibleInterface* item)
{
    std::string labels;
    for (const auto& [label, relation] : item->relations(QAccessible::Label)) {
        labels += (labels.empty() ? "" : ", ") + Name(label);
    }
    return labels;
}

QAccessibleInterface* InterfaceOf(platform::Window window)
{
    return QAccessible::queryAccessibleInterface(HandleTable::Widget(window));
}

// One control of a template, in template order. A null name is not compared (it varies: a build
// time, a library version).
struct Row {
    const char* control;
    QAccessible::Role role;
    const char* name;
    const char* label;
};

// Lists show their selection as their name, as the desktop's bridge expects of a combo box; the
// caption before them comes as their label. The salt box is named by its check box, which reports
// itself as the box's label (the toolkit's edit boxes take labels from static texts only).
const Row kMainRows[] = {
    {"Encryption group", QAccessible::Grouping, "Encryption", ""},
    {"Cipher caption", QAccessible::StaticText, "Cipher", ""},
    {"Cipher list", QAccessible::ComboBox, "ChaCha20", "Cipher"},
    {"Mode caption", QAccessible::StaticText, "Mode", ""},
    {"Mode list", QAccessible::ComboBox, "Poly1305", "Mode"},
    {"Key derivation group", QAccessible::Grouping, "Key derivation", ""},
    {"PassPhrase caption", QAccessible::StaticText, "PassPhrase", ""},
    {"PassPhrase box", QAccessible::EditableText, "PassPhrase", "PassPhrase"},
    {"PassPhrase Hexa", QAccessible::CheckBox, "Hexa", ""},
    {"Algorithm caption", QAccessible::StaticText, "Algorithm", ""},
    {"Algorithm list", QAccessible::ComboBox, "SCrypt", "Algorithm"},
    {"N caption", QAccessible::StaticText, "N = 2 ^", ""},
    {"N box", QAccessible::EditableText, "N = 2 ^", "N = 2 ^"},
    {"N arrows", QAccessible::Grouping, "N = 2 ^", ""},
    {"r caption", QAccessible::StaticText, "r =", ""},
    {"r box", QAccessible::EditableText, "r =", "r ="},
    {"r arrows", QAccessible::Grouping, "r =", ""},
    {"p caption", QAccessible::StaticText, "p =", ""},
    {"p box", QAccessible::EditableText, "p =", "p ="},
    {"p arrows", QAccessible::Grouping, "p =", ""},
    {"KDF Digest caption", QAccessible::StaticText, "Digest", ""},
    {"KDF Digest list", QAccessible::ComboBox, "Blake2-S", "Digest"},
    {"Iteration caption", QAccessible::StaticText, "Iteration count", ""},
    {"Iteration box", QAccessible::EditableText, "Iteration count", "Iteration count"},
    {"Iteration arrows", QAccessible::Grouping, "Iteration count", ""},
    {"Id caption", QAccessible::StaticText, "Id =", ""},
    {"Id box", QAccessible::EditableText, "Id =", "Id ="},
    {"Id arrows", QAccessible::Grouping, "Id =", ""},
    {"Salt check box", QAccessible::CheckBox, "Salt", ""},
    {"Salt box", QAccessible::EditableText, "Salt", ""},
    {"Salt Hexa", QAccessible::CheckBox, "Hexa", ""},
    {"Rand", QAccessible::Button, "Rand", ""},
    {"Generate", QAccessible::Button, "Generate", ""},
    {"Authentication group", QAccessible::Grouping, "Authentication (HMAC)", ""},
    {"MAC Digest caption", QAccessible::StaticText, "Digest", ""},
    {"MAC Digest list", QAccessible::ComboBox, "SHA3-256", "Digest"},
    {"Key caption", QAccessible::StaticText, "Key (hexa)", ""},
    {"Key box", QAccessible::EditableText, "Key (hexa)", "Key (hexa)"},
    {"IV caption", QAccessible::StaticText, "Initialization Vector (hexa)", ""},
    {"IV box", QAccessible::EditableText, "Initialization Vector (hexa)", "Initialization Vector (hexa)"},
    {"Cleartext caption", QAccessible::StaticText, "Cleartext", ""},
    {"Cleartext counter", QAccessible::StaticText, "12", ""},
    {"Cleartext unit", QAccessible::StaticText, "byte(s)", ""},
    {"Cleartext Text", QAccessible::RadioButton, "Text", ""},
    {"Cleartext Hexa", QAccessible::RadioButton, "Hexa", ""},
    {"Cleartext Base 64", QAccessible::RadioButton, "Base 64", ""},
    {"Cleartext box", QAccessible::EditableText, "Cleartext", "Cleartext"},
    {"AAD caption", QAccessible::StaticText, "Additional Authenticated Data", ""},
    {"AAD box", QAccessible::EditableText, "Additional Authenticated Data", "Additional Authenticated Data"},
    {"Tag caption", QAccessible::StaticText, "Tag (hexa)", ""},
    {"Tag box", QAccessible::EditableText, "Tag (hexa)", "Tag (hexa)"},
    {"Ciphertext caption", QAccessible::StaticText, "Ciphertext", ""},
    {"Ciphertext counter", QAccessible::StaticText, "0", ""},
    {"Ciphertext unit", QAccessible::StaticText, "byte(s)", ""},
    {"Ciphertext Hexa", QAccessible::RadioButton, "Hexa", ""},
    {"Ciphertext Base 64", QAccessible::RadioButton, "Base 64", ""},
    {"Ciphertext box", QAccessible::EditableText, "Ciphertext", "Ciphertext"},
    {"Encrypt", QAccessible::Button, "Encrypt", ""},
    {"Authenticate", QAccessible::Button, "Authenticate", ""},
    {"Decrypt", QAccessible::Button, "Decrypt", ""},
    {"Verify", QAccessible::Button, "Verify", ""},
    {"Clear", QAccessible::Button, "Clear", ""},
};

const Row kAboutRows[] = {
    {"icon", QAccessible::Graphic, "Varnel icon", ""},
    {"Product Name caption", QAccessible::StaticText, "Product Name", ""},
    {"Version caption", QAccessible::StaticText, "Version", ""},
    {"Compile caption", QAccessible::StaticText, "Compile", ""},
    {"By caption", QAccessible::StaticText, "By", ""},
    {"Crypto Toolkit caption", QAccessible::StaticText, "Crypto Toolkit", ""},
    {"product name", QAccessible::StaticText, "Varnel", ""},
    {"version", QAccessible::StaticText, "1.8.0.0", ""},
    {"build time", QAccessible::StaticText, nullptr, ""},
    {"company", QAccessible::StaticText, "Varnel developers", ""},
    {"library version", QAccessible::StaticText, nullptr, ""},
    {"logo", QAccessible::Graphic, "Varnel logo", ""},
};

void ExpectControls(QAccessibleInterface* window, const Row* rows, size_t count)
{
    ASSERT_EQ(static_cast<size_t>(window->childCount()), count);
    for (size_t i = 0; i < count; ++i) {
        QAccessibleInterface* item = window->child(static_cast<int>(i));
        ASSERT_NE(item, nullptr);
        const platform::WindowEntry* entry = HandleTable::Find(HandleTable::HandleOf(item->object()));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->index, static_cast<int>(i)) << "children come in template order";
        const Row& row = rows[i];
        EXPECT_EQ(RoleName(item->role()), RoleName(row.role)) << row.control;
        if (row.name != nullptr) {
            EXPECT_EQ(Name(item), row.name) << row.control;
        }
        EXPECT_EQ(Labels(item), row.label) << row.control;
    }
}

using AccessibilityTest = MainWindowFixture;

TEST_F(AccessibilityTest, MainWindowIsADialogOfLabelledControls)
{
    QAccessibleInterface* window = InterfaceOf(dialog);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(RoleName(window->role()), RoleName(QAccessible::Dialog));
    EXPECT_EQ(Name(window), "Secret key cryptography");
    ExpectControls(window, kMainRows, std::size(kMainRows));
}

TEST_F(AccessibilityTest, SaltCheckBoxLabelsTheSaltBox)
{
    QAccessibleInterface* check = InterfaceOf(Item(kSalt));
    ASSERT_NE(check, nullptr);
    const auto labelled = check->relations(QAccessible::Labelled);
    ASSERT_EQ(labelled.size(), 1);
    EXPECT_EQ(labelled.front().first, InterfaceOf(Item(kSaltEdit)));
    EXPECT_TRUE(InterfaceOf(Item(kPassPhraseHex))->relations(QAccessible::Labelled).isEmpty());
}

TEST_F(AccessibilityTest, UpDownArrowsAreNamedButtons)
{
    for (const int id : {kScryptNSpin, kScryptRSpin, kScryptPSpin, kIterationSpin, kPkcs12IdSpin}) {
        QAccessibleInterface* arrows = InterfaceOf(Item(id));
        ASSERT_NE(arrows, nullptr);
        ASSERT_EQ(arrows->childCount(), 2) << id;
        EXPECT_EQ(RoleName(arrows->child(0)->role()), RoleName(QAccessible::Button));
        EXPECT_EQ(Name(arrows->child(0)), "Up");
        EXPECT_EQ(Name(arrows->child(1)), "Down");
    }
}

// Option buttons are radio buttons to a screen reader, yet the dialog keeps deciding which of a
// group is checked: checking one from the program leaves the others alone.
TEST_F(AccessibilityTest, OptionButtonsAreRadioButtonsUnderTheProgramsControl)
{
    QAccessibleInterface* text = InterfaceOf(Item(kCleartextText));
    QAccessibleInterface* hexa = InterfaceOf(Item(kCleartextHex));
    ASSERT_TRUE(text->state().checked);
    EXPECT_TRUE(hexa->state().checkable);
    EXPECT_FALSE(hexa->state().checked);

    platform::ButtonSetCheck(Item(kCleartextHex), platform::kBstChecked);
    EXPECT_TRUE(hexa->state().checked);
    EXPECT_TRUE(text->state().checked);
    platform::ButtonSetCheck(Item(kCleartextHex), platform::kBstUnchecked);
    EXPECT_FALSE(hexa->state().checked);

    // A screen reader's "toggle" is a click: the group follows, and the window hears of it.
    ASSERT_TRUE(hexa->actionInterface() != nullptr);
    ASSERT_TRUE(hexa->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    hexa->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    platform::testing::ProcessEvents();
    EXPECT_TRUE(Checked(kCleartextHex));
    EXPECT_FALSE(Checked(kCleartextText));
    EXPECT_FALSE(Checked(kCleartextBase64));
    EXPECT_TRUE(Checked(kCiphertextHex)) << "the other group is left alone";
}

// Encrypt at start-up finds the IV box empty: the balloon appears among the application's windows
// as an alert carrying its title and text, while the focus stays on the box. (The toolkit sends
// the alert event itself only while a screen reader listens, which a headless run cannot show.)
TEST_F(AccessibilityTest, InputErrorIsAnAlertWithItsTitleAndText)
{
    Click(kEncrypt);
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(application, nullptr);
    QAccessibleInterface* alert = nullptr;
    for (int i = 0; i < application->childCount(); ++i) {
        QAccessibleInterface* window = application->child(i);
        if (window->role() == QAccessible::AlertMessage && !window->state().invisible) {
            alert = window;
        }
    }
    ASSERT_NE(alert, nullptr) << "no alert among the application's windows";
    EXPECT_EQ(Name(alert), "Unexpected data");
    EXPECT_EQ(alert->text(QAccessible::Description).toStdString(),
              "Please, enter a correct value for this information.");
    EXPECT_FALSE(alert->state().focused);
    EXPECT_EQ(platform::testing::FocusedControl(), Item(kIv));
    EXPECT_TRUE(InterfaceOf(Item(kIv))->state().focused);
}

TEST_F(AccessibilityTest, AboutBoxIsADialogWithNamedArtwork)
{
    DlgAbout about;
    const platform::Window box = platform::CreateDialogParam(g_instance, 120, dialog, DlgBase::DialogProc,
                                                             reinterpret_cast<platform::LParam>(&about));
    ASSERT_NE(box, nullptr);
    QAccessibleInterface* window = InterfaceOf(box);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(RoleName(window->role()), RoleName(QAccessible::Dialog));
    EXPECT_EQ(Name(window), "About Quillon");
    ExpectControls(window, kAboutRows, std::size(kAboutRows));
    platform::DestroyWindow(box);
}

} // namespace
