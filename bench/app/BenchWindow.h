#pragma once

#include <cstdlib>

#include "app/MainDlg.h"
#include "app/MainTemplate.h"
#include "app/Resources.h"
#include "crypto/catalogue/CipherTable.h"
#include "dialog/Instance.h"
#include "platform/Window.h"

// The real main window for the window benchmarks, built once without a modal loop, as the tests
// build it. A benchmark that cannot have it has nothing to measure, so it ends there.
class BenchWindow
{
public:
    BenchWindow()
    {
        static int argc = 1;
        static char name[] = "varnel-bench";
        static char* argv[] = {name, nullptr};
        g_instance = &kProgramResources;
        if (!platform::InitWindowSystem(argc, argv) || !Veltra::BuildCipherTable())
            std::abort();
        dialog = platform::CreateDialogParam(g_instance, kMainTemplateId, nullptr, DlgBase::DialogProc,
                                             reinterpret_cast<platform::LParam>(&dlg));
        if (dialog == nullptr)
            std::abort();
    }

    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    platform::Window Dialog() const { return dialog; }
    platform::Window Item(int id) const { return platform::GetDlgItem(dialog, id); }

private:
    MainDlg dlg;
    platform::Window dialog = nullptr;
};
