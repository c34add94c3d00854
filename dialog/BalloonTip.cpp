#include "BalloonTip.h"

#include <algorithm>

using namespace platform;

BalloonState g_balloon;

namespace {

constexpr const char* kInputErrorTitle = "Unexpected data";
constexpr const char* kInputErrorText = "Please, enter a correct value for this information.";
constexpr uintptr_t kBalloonTimerId = 1;

// Keys that only close the bubble: Enter must not press the default button, Escape must not
// cancel the dialog, Tab and the arrows must not move the focus away from the bad input.
bool IsDismissOnlyKey(WParam key)
{
    switch (key) {
    case kVkEscape:
    case kVkReturn:
    case kVkTab:
    case kVkLeft:
    case kVkUp:
    case kVkRight:
    case kVkDown:
        return true;
    default:
        return key >= kVkF1 && key <= kVkF24;
    }
}

bool IsModifierKey(WParam key)
{
    return key == kVkShift || key == kVkControl || key == kVkMenu;
}

bool IsDismissingMouseMessage(WParam message)
{
    switch (message) {
    case kWmLButtonDown:
    case kWmRButtonDown:
    case kWmMButtonDown:
    case kWmMouseWheel:
        return true;
    default:
        return false;
    }
}

} // namespace

bool ReadBalloonTipSetting()
{
    // Only a readable 0 asks for the plain rectangle; a missing or unreadable value keeps the
    // desktop's default balloon.
    uint32_t value = 0;
    g_balloon.balloonShape = !ReadSettingNumber("EnableBalloonTips", &value) || value != 0;
    return g_balloon.balloonShape;
}

void ShowInputError(Window control)
{
    if (control == nullptr) {
        return;
    }
    ShowBalloonTip(kInputErrorTitle, kInputErrorText, control, kTtiWarning, 0);
}

void ShowBalloonTip(const char* title, const char* text, Window control, int icon, uint32_t seconds)
{
    HideBalloonTip();
    if (title == nullptr || text == nullptr || control == nullptr || !IsWindow(control)) {
        return;
    }
    // The bubble is owned by the control's dialog so it goes with it.
    if (CreateBalloonWindow(GetParent(control), seconds) && IsWindow(g_balloon.window)) {
        TooltipTrack(g_balloon.window, control, title, text, icon);
    }
    // The user is pointed at the control even when no bubble could be made.
    SetFocus(control);
}

void HideBalloonTip()
{
    if (g_balloon.timer != 0) {
        KillTimer(g_balloon.window, g_balloon.timer);
        g_balloon.timer = 0;
    }
    if (g_balloon.keyboardHook != nullptr) {
        UnhookWindowsHook(g_balloon.keyboardHook);
        g_balloon.keyboardHook = nullptr;
    }
    if (g_balloon.mouseHook != nullptr) {
        UnhookWindowsHook(g_balloon.mouseHook);
        g_balloon.mouseHook = nullptr;
    }
    // The window may already be gone with its dialog; then only the handle is forgotten.
    if (IsWindow(g_balloon.window)) {
        TooltipPop(g_balloon.window);
        DestroyWindow(g_balloon.window);
    }
    g_balloon.window = nullptr;
}

bool CreateBalloonWindow(Window parent, uint32_t seconds)
{
    if (g_balloon.window != nullptr || !IsWindow(parent)) {
        return false;
    }
    g_balloon.window = CreateTooltip(parent, g_balloon.balloonShape);
    if (g_balloon.window == nullptr) {
        return false;
    }
    // A hook or timer that cannot be had only removes that way of dismissing the bubble.
    if (g_balloon.keyboardHook == nullptr) {
        g_balloon.keyboardHook = SetWindowsHook(HookKind::Keyboard, &BalloonKeyboardHook);
    }
    if (g_balloon.mouseHook == nullptr) {
        g_balloon.mouseHook = SetWindowsHook(HookKind::Mouse, &BalloonMouseHook);
    }
    if (seconds != 0) {
        // Capped so that a huge time-out cannot wrap into a short one.
        const uint32_t milliseconds = std::min(seconds, UINT32_MAX / 1000) * 1000;
        g_balloon.timer = SetTimer(g_balloon.window, kBalloonTimerId, milliseconds, &BalloonTimerProc);
    }
    return true;
}

Result BalloonKeyboardHook(int code, WParam virtualKey, LParam keyData)
{
    if (code < 0 || (keyData & kKeyReleasedBit) != 0 || IsModifierKey(virtualKey)) {
        return CallNextHook(g_balloon.keyboardHook, code, virtualKey, keyData);
    }
    if (IsDismissOnlyKey(virtualKey)) {
        HideBalloonTip();
        return 1; // swallowed
    }
    // A typed character still reaches the box: pass it on before taking the bubble down.
    const Result result = CallNextHook(g_balloon.keyboardHook, code, virtualKey, keyData);
    HideBalloonTip();
    return result;
}

Result BalloonMouseHook(int code, WParam mouseMessage, LParam data)
{
    if (code >= 0 && IsDismissingMouseMessage(mouseMessage)) {
        HideBalloonTip();
    }
    // Mouse input is never swallowed: the click that closed the bubble still takes effect.
    return CallNextHook(g_balloon.mouseHook, code, mouseMessage, data);
}

void BalloonTimerProc(Window, uintptr_t)
{
    HideBalloonTip();
}
