#pragma once

#include <cstdint>

#include "platform/Window.h"

// The bubble that points at a control holding input the program cannot use. One bubble at most
// exists; the next key press or click of note takes it down again.

extern bool g_balloonTipsEnabled;        // balloon shape, else a plain rectangle
extern platform::Window g_balloonWindow; // the bubble, or null
extern platform::Hook g_keyboardHook;    // dismisses the bubble on keys, or null
extern platform::Hook g_mouseHook;       // dismisses the bubble on clicks and wheel, or null
extern uintptr_t g_balloonTimer;         // the time-out, or 0

// Reads the user's balloon style once at start; stores and returns it.
bool ReadBalloonTipSetting();

// Points at the control with the "Unexpected data" bubble and gives it the focus. Null: no effect.
void ShowInputError(platform::Window control);

// Shows a bubble (title, text, kTti* icon) on the control and gives the control the focus;
// seconds > 0 takes it down after that time, 0 leaves it to the user.
void ShowBalloonTip(const char* title, const char* text, platform::Window control, int icon,
                    uint32_t seconds);
// Takes the bubble, its hooks and its timer down; safe to call at any time.
void HideBalloonTip();
bool CreateBalloonWindow(platform::Window parent, uint32_t seconds);

platform::Result BalloonKeyboardHook(int code, platform::WParam virtualKey, platform::LParam keyData);
platform::Result BalloonMouseHook(int code, platform::WParam mouseMessage, platform::LParam data);
void BalloonTimerProc(platform::Window window, uintptr_t id);
