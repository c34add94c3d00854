#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "platform/WindowTypes.h"

namespace platform {

enum class WindowRole { Dialog, Control, Tooltip };

// What the layer knows of the window behind a handle.
struct WindowEntry {
    QPointer<QWidget> widget;
    WindowRole role = WindowRole::Control;
    ControlKind kind = ControlKind::StaticText;
    int id = 0;
    uint32_t style = 0;
    int index = -1;          // a control's place in its template
    Window parent = nullptr; // a control's dialog; a dialog's or tooltip's owner
};

// Handles are keys into this table, never addresses, and a key is never given out twice: a stale
// handle finds nothing rather than another window.
class HandleTable
{
public:
    static Window Add(QWidget* widget, const WindowEntry& entry);
    // Null when the handle is unknown, removed, or its widget is gone.
    static const WindowEntry* Find(Window handle);
    static QWidget* Widget(Window handle);
    // The handle of the widget or of its nearest registered ancestor (a control's inner parts
    // answer for the control); null when none.
    static Window HandleOf(const QObject* object);
    // Forgets the widget and every window below it in the object tree (owned windows included).
    static void RemoveTree(const QObject* root);
    static std::vector<Window> All(WindowRole role);
};

} // namespace platform
