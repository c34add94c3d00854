#include "WinMain.h"

#include <cstdio>
#include <string>

#include "MainDlg.h"
#include "MainTemplate.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/libraries/CryptoLibrary.h"
#include "crypto/providers/Providers.h"
#include "dialog/BalloonTip.h"
#include "dialog/Instance.h"
#include "platform/Window.h"

namespace {

constexpr int kExitNoDisplay = 1;
constexpr int kExitNoRandomness = 2;
constexpr int kExitNoProvider = 3;

} // namespace

int WinMain(platform::Instance instance, int argc, char** argv)
{
    g_instance = instance;

    if (!platform::InitWindowSystem(argc, argv)) {
        std::fputs("varnel: cannot open a display; set DISPLAY or WAYLAND_DISPLAY to a running desktop\n",
                   stderr);
        return kExitNoDisplay;
    }

    // Torn down last, when this function returns: the catalogue is released and the library
    // cleaned up only after the main window below has freed its cipher context.
    const Veltra::LibraryScope library;

    // A catalogue with rows whose provider is missing would offer ciphers that cannot work.
    if (!Veltra::BuildCipherTable()) {
        const std::string text =
            std::string("Sorry,\nthe ciphers cannot be offered:\n") + Veltra::ProviderError();
        platform::MessageBox(nullptr, text.c_str(), "Crypto provider error", platform::kMbIconError);
        return kExitNoProvider;
    }

    if (!Veltra::RandomReady()) {
        platform::MessageBox(nullptr, "Sorry,\nnot enought randomness available", "PRNG error",
                             platform::kMbIconInformation);
        return kExitNoRandomness;
    }

    ReadBalloonTipSetting();
    MainDlg mainDlg;
    mainDlg.RunModal(g_instance, static_cast<uint32_t>(kMainTemplateId), nullptr);
    return 0;
}
