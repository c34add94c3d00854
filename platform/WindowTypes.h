#pragma once

#include <cstdint>

#include "DialogTemplate.h"
#include "Messages.h"

// The types of the window layer: handles, the procedures it calls back and what it passes them.
// The API (Window.h) and the layer's own tables share them, so that neither includes the other.
namespace platform {

struct WindowObject;
using Window = WindowObject*;

using DialogProcedure = Result (*)(Window dialog, uint32_t message, WParam wParam, LParam lParam);

// A repeating timer's procedure, called with the window and id.
using TimerProcedure = void (*)(Window window, uintptr_t id);

// Application-wide keyboard and mouse hooks on the GUI thread. A keyboard hook receives the
// virtual key (WParam) and the key data (LParam; kKeyReleasedBit on release); a non-zero answer
// swallows the key. A mouse hook receives the mouse message (WParam) and a MouseHookData* (LParam);
// mouse input is always passed on.
enum class HookKind { Keyboard, Mouse };
struct HookObject;
using Hook = HookObject*;
using HookProcedure = Result (*)(int code, WParam wParam, LParam lParam);
struct MouseHookData {
    int x, y; // screen position
    Window window;
};

} // namespace platform
