// A long key derivation in the real window: the window answers while it runs, clicks made
// meanwhile run no command, and the user can cancel it.

#include <string>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include "MainWindowFixture.h"
#include "buffer/AutoBuff.h"
#include "buffer/HexCodec.h"
#include "crypto/kdf/KeyGeneration.h"
#include "crypto/ciphers/SymCryptoCtx.h"
#include "tests/support/NamedRows.h"

using namespace MainIds;

namespace {

// Counts the commands of the buttons that reach the window.
class CommandCounter : public MainDlg
{
public:
    Result OnCommand(Window dialog, uint32_t id, LParam control, uint32_t code) override
    {
        for (const int button : {kGenerate, kEncrypt, kDecrypt, kClear}) {
            if (id == static_cast<uint32_t>(button))
                ++buttonCommands;
        }
        return MainDlg::OnCommand(dialog, id, control, code);
    }
    Result OnSysCommand(Window dialog, WParam command, int x, int y) override
    {
        if (command == platform::kScClose)
            ++closeCommands;
        return MainDlg::OnSysCommand(dialog, command, x, y);
    }
    int buttonCommands = 0;
    int closeCommands = 0;
};

QPushButton* ButtonNamed(const char* text)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QPushButton* button : top->findChildren<QPushButton*>()) {
            if (button->text() == QLatin1String(text) && button->isVisible())
                return button;
        }
    }
    return nullptr;
}

// A click that waits in the window system's queue, as one made while the program is busy does.
void QueueClick(QWidget* widget)
{
    const QPointF at = widget->rect().center();
    const QPointF global = widget->mapToGlobal(at);
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// What a timer saw while the derivation ran, and the way it then cancelled it.
struct WhileBusy {
    platform::Window dialog = nullptr;
    platform::Window generate = nullptr;
    void (*cancel)(const WhileBusy&) = nullptr;
    bool fired = false;
    std::string buttonText;
};
WhileBusy g_whileBusy;

void LookAndCancel(platform::Window window, uintptr_t id)
{
    platform::KillTimer(window, id);
    g_whileBusy.fired = true;
    std::string text(64, '\0');
    text.resize(static_cast<size_t>(platform::GetWindowText(g_whileBusy.generate, text.data(), 64)));
    g_whileBusy.buttonText = text;
    g_whileBusy.cancel(g_whileBusy);
}

class DerivationTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        platform::DestroyWindow(dialog);
        dialog = platform::CreateDialogParam(g_instance, kMainTemplateId, nullptr, DlgBase::DialogProc,
                                             reinterpret_cast<platform::LParam>(&counter));
        ASSERT_NE(dialog, nullptr);
        platform::testing::ProcessEvents();
        Choose(kAlgorithm, "SCrypt");
        Type(kPassPhrase, "a pass phrase");
    }

    // scrypt with N = 2^14 and r = 8 takes 16 MiB and some tens of milliseconds per unit of p; the
    // box takes two digits, so 99 is the longest derivation it gives (seconds on any machine).
    void SetCost(const char* p)
    {
        Type(kScryptP, p);
        Leave(kScryptP);
    }

    CommandCounter counter;
};

// Clicks on other buttons wait in the queue while the derivation runs; a click on Generate itself
// would be a cancel (see below).
TEST_F(DerivationTest, ClicksMadeMeanwhileRunNothing)
{
    SetCost("20");
    for (const char* name : {"Encrypt", "Decrypt", "Clear"}) {
        QPushButton* button = ButtonNamed(name);
        ASSERT_NE(button, nullptr) << name;
        QueueClick(button);
    }
    Click(kGenerate);
    platform::testing::ProcessEvents();

    EXPECT_EQ(counter.buttonCommands, 1) << "only Generate ran";
    EXPECT_EQ(Text(kKey).size(), static_cast<size_t>(2 * counter.CipherContext().KeyLength()))
        << "the derivation's key is shown";
    EXPECT_EQ(Text(kGenerate), "Generate");
}

struct CancelCase {
    const char* name;
    void (*cancel)(const WhileBusy&);
    bool closes; // the window's close command follows the cancel
};

class CancelTest : public DerivationTest, public ::testing::WithParamInterface<CancelCase>
{
};

TEST_P(CancelTest, GivesTheWindowBackWithTheKeyAsItWas)
{
    SetCost("99");
    g_whileBusy = WhileBusy{dialog, Item(kGenerate), GetParam().cancel, false, ""};
    // Past the double-click time of the click that started the work, which a click then is not.
    platform::SetTimer(dialog, 77, 600, LookAndCancel);
    Click(kGenerate);
    platform::testing::ProcessEvents();

    EXPECT_TRUE(g_whileBusy.fired) << "the window answered no timer while it worked";
    EXPECT_EQ(g_whileBusy.buttonText.rfind("Cancel", 0), 0u) << g_whileBusy.buttonText;
    EXPECT_EQ(counter.buttonCommands, 1);
    EXPECT_EQ(Text(kKey), "") << "a cancelled derivation shows no key";
    EXPECT_EQ(Text(kGenerate), "Generate");
    EXPECT_TRUE(Enabled(kGenerate));
    EXPECT_EQ(counter.closeCommands, GetParam().closes ? 1 : 0);
}

const CancelCase kCancelCases[] = {
    {"CancelButton", [](const WhileBusy& w) { platform::testing::ClickLeft(w.generate); }, false},
    {"SpaceOnCancelButton",
     [](const WhileBusy& w) { platform::testing::PressKey(platform::kVkSpace, w.generate); }, false},
    {"Escape", [](const WhileBusy& w) { platform::testing::PressKey(platform::kVkEscape, w.dialog); }, false},
    {"CloseButton", [](const WhileBusy& w) { platform::testing::CloseWindow(w.dialog); }, true},
};

INSTANTIATE_TEST_SUITE_P(Ways, CancelTest, ::testing::ValuesIn(kCancelCases), RowName());

// Generate runs in varnel-cli's process; what it shows is what the engine's GenerateKey gives the
// window's own context in this process, for every method (the IV, random for all but BytesToKey,
// and a Random key by their lengths).
class GenerateInItsProcessTest : public DerivationTest,
                                 public ::testing::WithParamInterface<Veltra::KeyMethod>
{
};

std::string Hex(const uint8_t* bytes, int length)
{
    AutoBuff hex;
    HexEncode(hex, bytes, length);
    return hex.IsEmpty() ? std::string() : std::string(hex.Text());
}

TEST_P(GenerateInItsProcessTest, GivesWhatTheEngineGivesInProcess)
{
    const Veltra::KeyMethod method = GetParam();
    Choose(kAlgorithm, Veltra::DisplayName(method));
    Type(kPassPhrase, "a pass phrase");
    if (Enabled(kSaltEdit))
        Type(kSaltEdit, "0011223344556677");
    Click(kGenerate);
    platform::testing::ProcessEvents();

    Veltra::SymCryptoCtx ctx;
    ASSERT_TRUE(ctx.SelectCipher({Veltra::CipherId::ChaCha20, Veltra::ModeId::Poly1305}));
    Veltra::KeyGenParams params;
    params.method = method;
    AutoBuff pass;
    AutoBuff salt;
    pass.AssignText("a pass phrase");
    const uint8_t saltBytes[] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    if (Veltra::UsesSalt(method))
        salt.Assign(saltBytes, sizeof(saltBytes));
    ASSERT_EQ(Veltra::GenerateKey(ctx, params, pass, salt, true), Veltra::KeyGenStatus::Ok);

    const std::string key = Hex(ctx.KeyBytes(), ctx.KeyLength());
    const std::string iv = Hex(ctx.IvBytes(), ctx.IvLength());
    ASSERT_EQ(Text(kKey).size(), key.size());
    ASSERT_EQ(Text(kIv).size(), iv.size());
    if (method != Veltra::KeyMethod::Random) {
        EXPECT_EQ(Text(kKey), key);
    }
    if (method == Veltra::KeyMethod::BytesToKey) {
        EXPECT_EQ(Text(kIv), iv);
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, GenerateInItsProcessTest, ::testing::ValuesIn(Veltra::AllKeyMethods),
                         [](const ::testing::TestParamInfo<Veltra::KeyMethod>& row) {
                             return std::string(Veltra::DisplayName(row.param));
                         });

} // namespace
