#pragma once

#include <cstdint>

// Message, notification, key and style numbers of the window layer. The dialog code dispatches on
// these numbers, so they keep the values of the desktop the program was first written for.
namespace platform {

using WParam = uintptr_t;
using LParam = intptr_t;
using Result = intptr_t;

constexpr uint32_t kWmDestroy = 0x0002;
constexpr uint32_t kWmInitDialog = 0x0110;
constexpr uint32_t kWmCommand = 0x0111;
constexpr uint32_t kWmSysCommand = 0x0112;
constexpr uint32_t kWmMouseMove = 0x0200;
constexpr uint32_t kWmLButtonDown = 0x0201;
constexpr uint32_t kWmLButtonUp = 0x0202;
constexpr uint32_t kWmLButtonDblClk = 0x0203;
constexpr uint32_t kWmRButtonDown = 0x0204;
constexpr uint32_t kWmRButtonUp = 0x0205;
constexpr uint32_t kWmMButtonDown = 0x0207;
constexpr uint32_t kWmMButtonUp = 0x0208;
constexpr uint32_t kWmMouseWheel = 0x020A;

// Command ids the dialog manager sends for Enter and Escape.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// Notification codes carried in the high word of a command's WParam.
constexpr uint32_t kBnClicked = 0;
constexpr uint32_t kCbnSelChange = 1;
constexpr uint32_t kEnSetFocus = 0x0100;
constexpr uint32_t kEnKillFocus = 0x0200;
constexpr uint32_t kEnChange = 0x0300;
constexpr uint32_t kEnMaxText = 0x0501; // a text the box cannot hold whole was refused

// System commands.
constexpr WParam kScClose = 0xF060;

// Check marks.
constexpr int kBstUnchecked = 0;
constexpr int kBstChecked = 1;

// Message box styles and answers.
constexpr uint32_t kMbOk = 0x00;
constexpr uint32_t kMbIconError = 0x10;
constexpr uint32_t kMbIconWarning = 0x30;
constexpr uint32_t kMbIconInformation = 0x40;
constexpr int kIdAnswerOk = 1;

// Tooltip icons.
constexpr int kTtiNone = 0;
constexpr int kTtiInfo = 1;
constexpr int kTtiWarning = 2;
constexpr int kTtiError = 3;

// Virtual keys delivered to keyboard hooks.
constexpr uint32_t kVkBack = 0x08;
constexpr uint32_t kVkTab = 0x09;
constexpr uint32_t kVkReturn = 0x0D;
constexpr uint32_t kVkShift = 0x10;
constexpr uint32_t kVkControl = 0x11;
constexpr uint32_t kVkMenu = 0x12;
constexpr uint32_t kVkEscape = 0x1B;
constexpr uint32_t kVkSpace = 0x20;
constexpr uint32_t kVkLeft = 0x25;
constexpr uint32_t kVkUp = 0x26;
constexpr uint32_t kVkRight = 0x27;
constexpr uint32_t kVkDown = 0x28;
constexpr uint32_t kVkDelete = 0x2E;
constexpr uint32_t kVkF1 = 0x70;
constexpr uint32_t kVkF24 = 0x87;
// Bit 31 of a keyboard hook's LParam: the key is being released.
constexpr LParam kKeyReleasedBit = LParam(1) << 31;

inline uint32_t LowWord(uintptr_t value)
{
    return static_cast<uint32_t>(value & 0xFFFF);
}
inline uint32_t HighWord(uintptr_t value)
{
    return static_cast<uint32_t>((value >> 16) & 0xFFFF);
}
inline int SignedLowWord(uintptr_t value)
{
    return static_cast<int16_t>(value & 0xFFFF);
}
inline int SignedHighWord(uintptr_t value)
{
    return static_cast<int16_t>((value >> 16) & 0xFFFF);
}
inline WParam MakeWParam(uint32_t low, uint32_t high)
{
    return (WParam(high & 0xFFFF) << 16) | (low & 0xFFFF);
}
inline LParam MakeLParam(int low, int high)
{
    return static_cast<LParam>((uint32_t(high & 0xFFFF) << 16) | uint32_t(low & 0xFFFF));
}

} // namespace platform
