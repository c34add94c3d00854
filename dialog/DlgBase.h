#pragma once

#include <cstdint>

#include "platform/Window.h"

// Base of every dialog: one dialog procedure for all, dispatch of the messages the window layer
// sends (init, command, system command, destroy) to typed handlers, and the modal run. The dialog
// window is not stored: every handler gets it as its first argument, and the window finds its
// object through its user slot.
class DlgBase
{
public:
    using Window = platform::Window;
    using WParam = platform::WParam;
    using LParam = platform::LParam;
    using Result = platform::Result;

    DlgBase() = default;
    DlgBase(const DlgBase&) = delete;
    DlgBase& operator=(const DlgBase&) = delete;
    virtual ~DlgBase() = default;

    static Result DialogProc(Window dialog, uint32_t message, WParam wParam, LParam lParam);

    // Runs the dialog of this template number modally and returns its EndDialog result (-1 when
    // the template is missing).
    Result RunModal(platform::Instance instance, uint32_t templateNumber, Window owner);

    virtual Result OnInitDialog(Window dialog, WParam focus, LParam param);
    virtual Result OnCommand(Window dialog, uint32_t id, LParam control, uint32_t code);
    virtual Result OnSysCommand(Window dialog, WParam command, int x, int y);
    virtual Result OnDestroy(Window dialog);

private:
    Result HandleMessage(Window dialog, uint32_t message, WParam wParam, LParam lParam);
};
