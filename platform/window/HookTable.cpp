/*
 * Keeps the installed hooks in one list and turns Qt key and mouse events into hook calls. Filter
 * sorts by event type: key events go to FilterKey, whose answer can stop them, while mouse events
 * go to FilterMouse and carry on whatever the hooks return. Both reach the newest hook of their
 * kind through CallFirst, and older ones run only when that hook calls CallNext with its own
 * handle. The list and the pending press are shared by the whole process without a lock, so the
 * calls belong on one thread.
 */
#include "HookTable.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <vector>

#include "HandleTable.h"
#include "KeyMapping.h"

namespace platform {
namespace {

// Keyboard and mouse hooks share one list, so each walk of a chain has to compare the kind; key is
// the number behind the Hook handed out by Add.
struct HookRecord {
    uintptr_t key;
    HookKind kind;
    HookProcedure procedure;
};

// Most recent first.
std::vector<HookRecord>& Chain()
{
    static std::vector<HookRecord> chain;
    return chain;
}

// Lets Filter skip the key translation and the handle lookup when no hook would hear of the event,
// which counts for frequent mouse moves.
bool HasHooks(HookKind kind)
{
    for (const HookRecord& record : Chain()) {
        if (record.kind == kind) {
            return true;
        }
    }
    return false;
}

// A key press first comes as a shortcut check; the hooks run then, so that a shortcut cannot take
// the key past them, and the press that follows gets the same answer without asking again.
struct PendingPress {
    bool valid = false;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    bool swallowed = false;
};
// Written by each shortcut check and used up by the next key press, whether or not it matches, so
// one answer serves one press at most.
PendingPress pending;

// The hooks read only whether the key is being released.
LParam KeyData(bool released)
{
    return released ? kKeyReleasedBit : 0;
}

uint32_t MouseMessage(const QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        return kWmMouseWheel;
    }
    if (event->type() == QEvent::MouseMove) {
        return kWmMouseMove;
    }
    // The wheel must be ruled out before this cast, since a QWheelEvent is not a QMouseEvent.
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    const Qt::MouseButton button = mouse->button();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return button == Qt::RightButton    ? kWmRButtonDown
               : button == Qt::MiddleButton ? kWmMButtonDown
                                            : kWmLButtonDown;
    case QEvent::MouseButtonRelease:
        return button == Qt::RightButton    ? kWmRButtonUp
               : button == Qt::MiddleButton ? kWmMButtonUp
                                            : kWmLButtonUp;
    default:
        return kWmLButtonDblClk;
    }
}

} // namespace

Hook HookTable::Add(HookKind kind, HookProcedure procedure)
{
    if (procedure == nullptr) {
        return nullptr;
    }
    // The counter only moves forward (0x20000, then 0x20010), so the handle of a removed hook does
    // not come to name a later one.
    static uintptr_t nextKey = 0x20000;
    const uintptr_t key = nextKey;
    nextKey += 16;
    Chain().insert(Chain().begin(), HookRecord{key, kind, procedure});
    return reinterpret_cast<Hook>(key);
}

bool HookTable::Remove(Hook hook)
{
    auto& chain = Chain();
    for (auto it = chain.begin(); it != chain.end(); ++it) {
        if (it->key == reinterpret_cast<uintptr_t>(hook)) {
            chain.erase(it);
            return true;
        }
    }
    return false;
}

// Finds the caller's place by its handle, then runs the next older hook of the same kind. With
// keyboard B, mouse M and keyboard A in the list, a call from B skips M and runs A, and a call
// from A gets 0. A hook that has already removed itself also gets 0, so the chain ends there.
Result HookTable::CallNext(Hook hook, int code, WParam wParam, LParam lParam)
{
    const auto& chain = Chain();
    for (size_t i = 0; i < chain.size(); ++i) {
        if (chain[i].key != reinterpret_cast<uintptr_t>(hook)) {
            continue;
        }
        for (size_t next = i + 1; next < chain.size(); ++next) {
            if (chain[next].kind == chain[i].kind) {
                const HookProcedure procedure = chain[next].procedure;
                return procedure(code, wParam, lParam);
            }
        }
        return 0;
    }
    return 0;
}

Result HookTable::CallFirst(HookKind kind, int code, WParam wParam, LParam lParam)
{
    for (const HookRecord& record : Chain()) {
        if (record.kind == kind) {
            // Copied out first, and the list is not touched after the call: the procedure may add
            // or remove hooks, which would leave record dangling.
            const HookProcedure procedure = record.procedure;
            return procedure(code, wParam, lParam);
        }
    }
    return 0;
}

bool HookTable::Filter(QWidget* receiver, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // A hook that removed itself while swallowing the shortcut check still owns the press.
        return (HasHooks(HookKind::Keyboard) || (event->type() == QEvent::KeyPress && pending.valid)) &&
               FilterKey(event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        if (HasHooks(HookKind::Mouse)) {
            FilterMouse(receiver, event);
        }
        // Mouse hooks only watch; their result never keeps the event from its widget.
        return false;
    default:
        return false;
    }
}

// Any nonzero hook result swallows the key. Releases ask the hooks directly, while a press reuses
// the answer of its shortcut check when key and modifiers both match, and asks afresh otherwise.
bool HookTable::FilterKey(QEvent* event)
{
    auto* key = static_cast<QKeyEvent*>(event);
    const WParam virtualKey = VirtualKeyOf(key->key());
    if (event->type() == QEvent::KeyRelease) {
        // The toolkit pairs every auto-repeated press with a release; the desktop sends presses only.
        if (key->isAutoRepeat()) {
            return false;
        }
        return CallFirst(HookKind::Keyboard, 0, virtualKey, KeyData(true)) != 0;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        pending.valid = true;
        pending.key = key->key();
        pending.modifiers = key->modifiers();
        pending.swallowed = CallFirst(HookKind::Keyboard, 0, virtualKey, KeyData(false)) != 0;
        if (pending.swallowed) {
            event->accept(); // no shortcut takes it; the press follows and is swallowed too
        }
        return pending.swallowed;
    }
    bool swallowed = false;
    if (pending.valid && pending.key == key->key() && pending.modifiers == key->modifiers()) {
        swallowed = pending.swallowed;
    } else {
        swallowed = CallFirst(HookKind::Keyboard, 0, virtualKey, KeyData(false)) != 0;
    }
    // Cleared even after a mismatch, so that an old answer cannot decide a later press.
    pending.valid = false;
    if (swallowed) {
        event->accept();
    }
    return swallowed;
}

void HookTable::FilterMouse(QWidget* receiver, QEvent* event)
{
    QPointF position;
    if (event->type() == QEvent::Wheel) {
        position = static_cast<QWheelEvent*>(event)->globalPosition();
    } else {
        position = static_cast<QMouseEvent*>(event)->globalPosition();
    }
    // The hooks get a pointer to this local, so the data is valid only during the call; fractions
    // of a position are cut off, 10.7 becoming 10.
    MouseHookData data{static_cast<int>(position.x()), static_cast<int>(position.y()),
                       HandleTable::HandleOf(receiver)};
    CallFirst(HookKind::Mouse, 0, MouseMessage(event), reinterpret_cast<LParam>(&data));
}

} // namespace platform
