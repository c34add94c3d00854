#include "DlgBase.h"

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
    // Only init hands the handler's answer back; every other message answers 0 so the default
    // processing (moving, closing, ...) still happens.
    switch (message) {
    case kWmInitDialog:
        return OnInitDialog(dialog, wParam, lParam);
    case kWmCommand:
        OnCommand(dialog, LowWord(wParam), lParam, HighWord(wParam));
        return 0;
    case kWmSysCommand:
        OnSysCommand(dialog, wParam, SignedLowWord(static_cast<uintptr_t>(lParam)),
                     SignedHighWord(static_cast<uintptr_t>(lParam)));
        return 0;
    case kWmDestroy:
        OnDestroy(dialog);
        return 0;
    default:
        return 0;
    }
}

Result DlgBase::RunModal(Instance instance, uint32_t templateNumber, Window owner)
{
    // Template numbers are 16-bit resource ids; wider values are cut as the id would be.
    const int id = static_cast<int>(templateNumber & 0xFFFF);
    return DialogBoxParam(instance, id, owner, &DlgBase::DialogProc, reinterpret_cast<LParam>(this));
}

Result DlgBase::OnInitDialog(Window, WParam, LParam)
{
    return 1; // the layer gives the focus to the first tab stop
}

Result DlgBase::OnCommand(Window, uint32_t, LParam, uint32_t)
{
    return 0;
}

Result DlgBase::OnSysCommand(Window, WParam, int, int)
{
    return 0;
}

Result DlgBase::OnDestroy(Window)
{
    return 0;
}
