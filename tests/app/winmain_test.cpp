// The whole entry function in its own process, as the program runs: start-up checks, the main
// window run modally, and the teardown that ends with the crypto library cleaned up (so nothing
// else in this program may use the library afterwards).
#include <gtest/gtest.h>

#include "app/MainTemplate.h"
#include "app/Resources.h"
#include "app/WinMain.h"
#include "crypto/catalogue/CipherTable.h"
#include "dialog/DlgBase.h"
#include "dialog/Instance.h"
#include "platform/Window.h"
#include "tests/support/TestDriver.h"

namespace {

bool g_closeSent = false;

// Fires inside the main window's modal loop: the focused control's dialog is the main window.
void CloseMainWindow(platform::Window host, uintptr_t id)
{
    platform::Window focus = platform::testing::FocusedControl();
    platform::Window main = platform::GetParent(focus);
    if (platform::GetDlgItem(main, MainIds::kCipher) == nullptr)
        return; // not up yet: try again on the next tick
    platform::KillTimer(host, id);
    g_closeSent = true;
    platform::SendDialogMessage(main, platform::kWmSysCommand, platform::kScClose, 0);
}

} // namespace

TEST(WinMainTest, RunsTheWindowAndTearsDownWithExitCodeZero)
{
    static int argc = 1;
    static char name[] = "varnel";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(platform::InitWindowSystem(argc, argv));

    // A hidden helper window (the About template, which has no Cipher box) hosts the timer that
    // closes the main window once it runs.
    DlgBase host;
    platform::Window hostWindow = platform::CreateDialogParam(
        &kProgramResources, 120, nullptr, DlgBase::DialogProc, reinterpret_cast<platform::LParam>(&host));
    ASSERT_NE(hostWindow, nullptr);
    platform::EndDialog(hostWindow, 0);
    platform::SetTimer(hostWindow, 1, 20, &CloseMainWindow);

    EXPECT_EQ(WinMain(&kProgramResources, argc, argv), 0);
    EXPECT_TRUE(g_closeSent);
    // The library's scope has ended with the function: the catalogue is released.
    EXPECT_FALSE(Veltra::IsOffered({Veltra::CipherId::Aes128, Veltra::ModeId::Cbc}));
    platform::DestroyWindow(hostWindow);
}
