#pragma once

#include <string>
#include <vector>

#include "platform/Window.h"

// Drives the window layer as a user would, with real key and mouse events, for headless tests
// (QT_QPA_PLATFORM=offscreen). Linked into tests only.
namespace platform::testing {

void ProcessEvents();

// Keyboard: a virtual key pressed and released on the window that has the focus (or the given one).
void PressKey(uint32_t virtualKey, Window target = nullptr);
void PressKeyWithAlt(uint32_t virtualKey, Window target = nullptr);
void TypeText(Window target, const char* text); // characters as typed keys
// The text put on the clipboard and pasted with Ctrl+V into the target (which gets the focus).
void PasteText(Window target, const char* text);
void ClickLeft(Window target); // press and release at the control's centre
void ClickRight(Window target);
void TurnWheel(Window target);
void PressOnly(Window target, uint32_t virtualKey);   // key down without release
void ReleaseOnly(Window target, uint32_t virtualKey); // key up

// A user's choice of a list item (sends the selection-change notification).
void ChooseComboItem(Window combo, int index);
// A click on an up-down's arrow: up for delta 1, down for -1.
void StepUpDown(Window upDown, int delta);
// Moves the keyboard focus to another control, delivering kill-focus to the one that had it.
void FocusControl(Window control);

// The window's close button (as the desktop's frame would press it).
void CloseWindow(Window dialog);

// The system menu opened by ClickRight on the dialog's background or Alt+Space: its entries
// ("" for a separator) and a choice of one by command id (false when not open or no such entry).
bool IsSystemMenuOpen();
std::vector<std::string> SystemMenuEntries();
bool ChooseSystemMenuEntry(int commandId);

// Message boxes answer at once in tests; the last one shown is kept.
struct ShownMessageBox {
    bool shown = false;
    std::string text, caption;
    uint32_t style = 0;
};
void AnswerMessageBoxesAutomatically(bool on);
ShownMessageBox LastMessageBox();
void ForgetLastMessageBox();

// Bubble state, as a user sees it.
bool IsTooltipVisible();
bool IsTooltipBalloon();
std::string TooltipTitle();
std::string TooltipText();

// What a user sees of the window: a window's whole text (as the program reads it), the control
// holding the focus (null when none does), a control's id, a list's items.
std::string WindowText(Window window);
Window FocusedControl();
int ControlId(Window control);
int ListCount(Window list);
std::string ListItemText(Window list, int index);

// The text a control shows as its accessible name.
std::string AccessibleName(Window control);

} // namespace platform::testing
