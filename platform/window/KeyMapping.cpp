/*
 * Translates between Qt key codes and virtual keys in both directions. Letters, digits and F1 to
 * F24 are contiguous ranges and are converted by offset, and the remaining keys go through one
 * table that both functions search from the top.
 */
#include "KeyMapping.h"

#include <Qt>

#include "platform/Messages.h"

namespace platform {
namespace {

struct KeyPair {
    int qtKey;
    uint32_t virtualKey;
};

// Order matters for QtKeyOf, which takes the first match: kVkTab gives Key_Tab rather than
// Key_Backtab, and kVkReturn gives Key_Return rather than Key_Enter. Swapping such a pair changes
// the reverse mapping but not VirtualKeyOf.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, kVkBack},  {Qt::Key_Tab, kVkTab},      {Qt::Key_Backtab, kVkTab},
    {Qt::Key_Return, kVkReturn},   {Qt::Key_Enter, kVkReturn}, {Qt::Key_Shift, kVkShift},
    {Qt::Key_Control, kVkControl}, {Qt::Key_Alt, kVkMenu},     {Qt::Key_Escape, kVkEscape},
    {Qt::Key_Space, kVkSpace},     {Qt::Key_Left, kVkLeft},    {Qt::Key_Up, kVkUp},
    {Qt::Key_Right, kVkRight},     {Qt::Key_Down, kVkDown},    {Qt::Key_Delete, kVkDelete},
    {Qt::Key_PageUp, 0x21},        {Qt::Key_PageDown, 0x22},   {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},          {Qt::Key_Insert, 0x2D},
};

} // namespace

uint32_t VirtualKeyOf(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        return static_cast<uint32_t>('A' + (qtKey - Qt::Key_A));
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        return static_cast<uint32_t>('0' + (qtKey - Qt::Key_0));
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        // The distance from F1 carries over, so Key_F5 gives kVkF1 + 4.
        return kVkF1 + static_cast<uint32_t>(qtKey - Qt::Key_F1);
    }
    for (const KeyPair& pair : kKeys) {
        if (pair.qtKey == qtKey) {
            return pair.virtualKey;
        }
    }
    return kVkUnknown;
}

// Not a full inverse of VirtualKeyOf, because several Qt keys can share a virtual key: Key_Enter
// goes to kVkReturn and comes back as Key_Return.
int QtKeyOf(uint32_t virtualKey)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        return Qt::Key_A + static_cast<int>(virtualKey - 'A');
    }
    if (virtualKey >= '0' && virtualKey <= '9') {
        return Qt::Key_0 + static_cast<int>(virtualKey - '0');
    }
    if (virtualKey >= kVkF1 && virtualKey <= kVkF24) {
        return Qt::Key_F1 + static_cast<int>(virtualKey - kVkF1);
    }
    for (const KeyPair& pair : kKeys) {
        if (pair.virtualKey == virtualKey) {
            return pair.qtKey;
        }
    }
    return 0;
}

} // namespace platform
