// varnel-screenshot <main|about|balloon> <out.png>: renders one of the program's windows, built
// as the program builds it, to a PNG file. Runs headless with QT_QPA_PLATFORM=offscreen.
#include <cstdio>
#include <cstring>

#include "MainDlg.h"
#include "MainTemplate.h"
#include "Resources.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/libraries/CryptoLibrary.h"
#include "crypto/providers/Providers.h"
#include "dialog/BalloonTip.h"
#include "dialog/DlgAbout.h"
#include "dialog/Instance.h"
#include "platform/Window.h"

namespace {

// Returns 2 for a wrong command line, so that a script can tell it from the 1 of a failed run.
int Usage()
{
    std::fputs("usage: varnel-screenshot <main|about|balloon> <out.png>\n"
               "  main     the main window right after start-up\n"
               "  about    the About box over the main window\n"
               "  balloon  the main window after Encrypt at start-up: the input-error balloon on the "
               "empty IV box\n",
               stderr);
    return 2;
}

// The object's address travels as the creation parameter, which is how the shared DialogProc
// learns which object a window belongs to. Taking a DlgBase reference makes the pointer a DlgBase
// one before the cast erases its type.
platform::Window OpenDialog(int templateId, platform::Window owner, DlgBase& object)
{
    return platform::CreateDialogParam(g_instance, templateId, owner, DlgBase::DialogProc,
                                       reinterpret_cast<platform::LParam>(&object));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Usage();
    const char* what = argv[1];
    const char* path = argv[2];
    // An unknown window name is turned away before a display or a library is opened.
    if (std::strcmp(what, "main") != 0 && std::strcmp(what, "about") != 0 &&
        std::strcmp(what, "balloon") != 0)
        return Usage();

    // Has to precede OpenDialog, which looks up its template through this handle.
    g_instance = &kProgramResources;
    // A count of 1 shows the window system only the program's name and keeps this tool's own two
    // arguments from it.
    int qtArgc = 1;
    if (!platform::InitWindowSystem(qtArgc, argv)) {
        std::fputs("varnel-screenshot: cannot open a display (try QT_QPA_PLATFORM=offscreen)\n", stderr);
        return 1;
    }
    // Ends after the windows' objects below, which may hold library state.
    const Veltra::LibraryScope library;
    // The catalogue must exist before the main window opens, because filling the mode list asks it
    // what each cipher offers.
    if (!Veltra::BuildCipherTable()) {
        std::fprintf(stderr, "varnel-screenshot: %s\n", Veltra::ProviderError());
        return 1;
    }
    ReadBalloonTipSetting();

    MainDlg mainDlg;
    platform::Window shown = OpenDialog(kMainTemplateId, nullptr, mainDlg);
    // Declared outside the branch so that the object outlives its window's use in the screenshot
    // below.
    DlgAbout about;
    if (std::strcmp(what, "about") == 0)
        shown = OpenDialog(kAboutTemplateId, shown, about);
    else if (std::strcmp(what, "balloon") == 0)
        platform::SendDialogMessage(shown, platform::kWmCommand,
                                    platform::MakeWParam(MainIds::kEncrypt, platform::kBnClicked), 0);

    // The null test comes first, so a window that could not be created is never passed on; it ends
    // in the same message as a failed write.
    if (shown == nullptr || !platform::SaveScreenshot(shown, path)) {
        std::fprintf(stderr, "varnel-screenshot: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
