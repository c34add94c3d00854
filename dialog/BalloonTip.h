#pragma once

#include <cstdint>

#include "platform/Window.h"

// The bubble that points at a control holding input the program cannot use. One bubble at most
// exists; the next key press or click of note takes it down again.

// The bubble's state: the user's shape, and while a bubble is up, the window with what takes it
// down. The functions below keep it.
struct BalloonState {
    bool balloonShape = true;              // balloon shape, else a plain rectangle
    platform::Window window = nullptr;     // the bubble, or null
    platform::Hook keyboardHook = nullptr; // dismisses the bubble on keys, or null
    platform::Hook mouseHook = nullptr;    // dismisses the bubble on clicks and wheel, or null
    uintptr_t timer = 0;                   // the time-out, or 0
};

extern BalloonState g_balloon;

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
