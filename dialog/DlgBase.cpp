#include "DlgBase.h"

#include <charconv>
#include <cstring>

using namespace platform;

Result DlgBase::DialogProc(Window dialog, uint32_t message, WParam wParam, LParam lParam)
{
    DlgBase* object = nullptr;
    if (message == kWmInitDialog) {
        // RunModal passed the object as the creation parameter; from here on the window finds
        // its object through the user slot.
        SetUserData(dialog, lParam);
        object = reinterpret_cast<DlgBase*>(lParam);
    } else {
        object = reinterpret_cast<DlgBase*>(GetUserData(dialog));
    }
    // Messages before the bind have no object; 0 lets the layer do its default processing.
    if (object == nullptr) {
        return 0;
    }
    return object->HandleMessage(dialog, message, wParam, lParam);
}

Result DlgBase::HandleMessage(Window dialog, uint32_t message, WParam wParam, LParam lParam)
{
    // Only init, notify and the static colour request hand the handler's answer back; every
    // other message answers 0 so the default processing (moving, closing, ...) still happens.
    switch (message) {
    case kWmDestroy:
        OnDestroy(dialog);
        return 0;
    case kWmShowWindow:
        OnShowWindow(dialog, wParam, lParam);
        return 0;
    case kWmDrawItem:
        OnDrawItem(dialog, lParam);
        return 0;
    case kWmNotify:
        return OnNotify(dialog, wParam, lParam);
    case kWmInitDialog:
        return OnInitDialog(dialog, wParam, lParam);
    case kWmCommand:
        OnCommand(dialog, LowWord(wParam), lParam, HighWord(wParam));
        return 0;
    case kWmSysCommand:
        OnSysCommand(dialog, wParam, SignedLowWord(static_cast<uintptr_t>(lParam)),
                     SignedHighWord(static_cast<uintptr_t>(lParam)));
        return 0;
    case kWmTimer:
        OnTimer(dialog, wParam);
        return 0;
    case kWmHScroll:
        OnHScroll(dialog, lParam, LowWord(wParam), SignedHighWord(wParam));
        return 0;
    case kWmCtlColorStatic:
        return OnCtlColor(dialog, wParam, lParam, kCtlColorStatic);
    case kWmMouseMove:
        OnMouseMove(dialog, SignedLowWord(static_cast<uintptr_t>(lParam)),
                    SignedHighWord(static_cast<uintptr_t>(lParam)), wParam);
        return 0;
    case kWmLButtonUp:
        OnLButtonUp(dialog, SignedLowWord(static_cast<uintptr_t>(lParam)),
                    SignedHighWord(static_cast<uintptr_t>(lParam)), wParam);
        return 0;
    case kWmDropFiles:
        OnDropFiles(dialog, wParam);
        return 0;
    default:
        if (message >= kWmApp && message <= kWmAppLast) {
            OnAppMessage(dialog, message, wParam, lParam);
        }
        return 0;
    }
}

Result DlgBase::OnInitDialog(Window, WParam, LParam)
{
    return 1; // the layer gives the focus to the first tab stop
}

Result DlgBase::OnNotify(Window, WParam, LParam)
{
    return 0;
}

Result DlgBase::OnShowWindow(Window, WParam, LParam)
{
    return 0;
}

Result DlgBase::OnMouseMove(Window, int, int, WParam)
{
    return 0;
}

Result DlgBase::OnLButtonUp(Window, int, int, WParam)
{
    return 0;
}

Result DlgBase::OnHScroll(Window, LParam, uint32_t, int)
{
    return 0;
}

Result DlgBase::OnDropFiles(Window, WParam)
{
    return 0;
}

Result DlgBase::OnCtlColor(Window, WParam, LParam, uint32_t)
{
    return 0;
}

void DlgBase::OnDrawItem(Window, LParam) {}

Result DlgBase::OnCommand(Window, uint32_t, LParam, uint32_t)
{
    return 0;
}

Result DlgBase::OnSysCommand(Window, WParam, int, int)
{
    return 0;
}

Result DlgBase::OnTimer(Window, WParam)
{
    return 0;
}

Result DlgBase::OnDestroy(Window)
{
    return 0;
}

Result DlgBase::OnAppMessage(Window, uint32_t, WParam, LParam)
{
    return 1;
}

Result DlgBase::RunModal(Instance instance, const char* templateName, Window owner)
{
    // Templates are known only by number; a name of the form "#<number>" stands for that number,
    // as resource names do. Any other name names no template.
    if (templateName == nullptr || templateName[0] != '#') {
        return -1;
    }
    const char* first = templateName + 1;
    const char* last = first + std::strlen(first);
    uint32_t number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc() || end != last || first == last) {
        return -1;
    }
    return RunModal(instance, number, owner);
}

Result DlgBase::RunModal(Instance instance, uint32_t templateNumber, Window owner)
{
    // Template numbers are 16-bit resource ids; wider values are cut as the id would be.
    const int id = static_cast<int>(templateNumber & 0xFFFF);
    return DialogBoxParam(instance, id, owner, &DlgBase::DialogProc, reinterpret_cast<LParam>(this));
}

Result DlgBase::CloseDialog(Window dialog, bool accept)
{
    if (accept) {
        EndDialog(dialog, 1);
    } else if (CanClose(dialog)) {
        EndDialog(dialog, 0);
    }
    return 1;
}

bool DlgBase::CanClose(Window)
{
    return true;
}
