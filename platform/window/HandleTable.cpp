/*
 * Gives widgets handles and finds them again through one process-wide map. A handle is a number,
 * not an address: the map leads from it to the entry, and a property on the widget leads back.
 * Handles are not reused, so a stale one finds nothing instead of another widget.
 */
#include "HandleTable.h"

#include <map>

namespace platform {
namespace {

const char* const kHandleProperty = "varnelHandle";

std::map<uintptr_t, WindowEntry>& Entries()
{
    static std::map<uintptr_t, WindowEntry> entries;
    return entries;
}

uintptr_t KeyOf(Window handle)
{
    return reinterpret_cast<uintptr_t>(handle);
}

bool IsBelow(const QObject* object, const QObject* root)
{
    for (; object != nullptr; object = object->parent()) {
        if (object == root) {
            return true;
        }
    }
    return false;
}

} // namespace

Window HandleTable::Add(QWidget* widget, const WindowEntry& entry)
{
    // Keys start high and step by 16 so they never look like small integers or each other.
    static uintptr_t nextKey = 0x10000;
    const uintptr_t key = nextKey;
    nextKey += 16;
    WindowEntry stored = entry;
    stored.widget = widget;
    Entries()[key] = stored;
    widget->setProperty(kHandleProperty, QVariant::fromValue<qulonglong>(key));
    // Covers widgets deleted without RemoveTree; erasing a key already gone does nothing.
    QObject::connect(widget, &QObject::destroyed, [key] { Entries().erase(key); });
    return reinterpret_cast<Window>(key);
}

// The result points into the map: adding or removing other entries leaves it valid, removing its
// own does not.
const WindowEntry* HandleTable::Find(Window handle)
{
    if (handle == nullptr) {
        return nullptr;
    }
    const auto found = Entries().find(KeyOf(handle));
    if (found == Entries().end() || found->second.widget.isNull()) {
        return nullptr;
    }
    return &found->second;
}

QWidget* HandleTable::Widget(Window handle)
{
    const WindowEntry* entry = Find(handle);
    return entry == nullptr ? nullptr : entry->widget.data();
}

Window HandleTable::HandleOf(const QObject* object)
{
    for (; object != nullptr; object = object->parent()) {
        const QVariant key = object->property(kHandleProperty);
        // The nearest object with a key decides; if its entry is gone the answer is null, without
        // climbing further.
        if (key.isValid()) {
            const Window handle = reinterpret_cast<Window>(static_cast<uintptr_t>(key.toULongLong()));
            return Find(handle) != nullptr ? handle : nullptr;
        }
    }
    return nullptr;
}

void HandleTable::RemoveTree(const QObject* root)
{
    auto& entries = Entries();
    for (auto it = entries.begin(); it != entries.end();) {
        // Forgets handles without deleting widgets, and sweeps out entries whose widget is already
        // gone.
        if (it->second.widget.isNull() || IsBelow(it->second.widget.data(), root)) {
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<Window> HandleTable::All(WindowRole role)
{
    std::vector<Window> handles;
    // Keys only grow and the map is sorted, so handles come out in the order they were added.
    for (const auto& [key, entry] : Entries()) {
        if (entry.role == role && !entry.widget.isNull()) {
            handles.push_back(reinterpret_cast<Window>(key));
        }
    }
    return handles;
}

} // namespace platform
