#pragma once

#include <cstdint>

#include "platform/Window.h"

// Base of every dialog: one dialog procedure for all, dispatch of the messages the dialogs care
// about to typed handlers, and the modal run. The dialog window is not stored: every handler gets
// it as its first argument, and the window finds its object through its user slot.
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

    static Result DialogProc(Window dialog, uint32_t message, WParam wParam, LParam lParam);

    virtual Result HandleMessage(Window dialog, uint32_t message, WParam wParam, LParam lParam);
    virtual ~DlgBase() = default;
    virtual Result OnInitDialog(Window dialog, WParam focus, LParam param);
    virtual Result OnNotify(Window dialog, WParam controlId, LParam header);
    virtual Result OnShowWindow(Window dialog, WParam shown, LParam status);
    virtual Result OnMouseMove(Window dialog, int x, int y, WParam keyFlags);
    virtual Result OnLButtonUp(Window dialog, int x, int y, WParam keyFlags);
    virtual Result OnHScroll(Window dialog, LParam scrollBar, uint32_t request, int position);
    virtual Result OnDropFiles(Window dialog, WParam drop);
    virtual Result OnCtlColor(Window dialog, WParam deviceContext, LParam control, uint32_t kind);
    virtual void OnDrawItem(Window dialog, LParam item);
    virtual Result OnCommand(Window dialog, uint32_t id, LParam control, uint32_t code);
    virtual Result OnSysCommand(Window dialog, WParam command, int x, int y);
    virtual Result OnTimer(Window dialog, WParam id);
    virtual Result OnDestroy(Window dialog);
    virtual Result OnAppMessage(Window dialog, uint32_t message, WParam wParam, LParam lParam);
    virtual Result RunModal(platform::Instance instance, const char* templateName, Window owner);
    virtual Result RunModal(platform::Instance instance, uint32_t templateNumber, Window owner);
    virtual Result CloseDialog(Window dialog, bool accept);
    virtual bool CanClose(Window dialog);
};
