#pragma once

#include <cstdint>

// Toolkit key codes and the virtual keys that keyboard hooks receive.
namespace platform {

// Keys without a virtual key of their own map to kVkUnknown.
constexpr uint32_t kVkUnknown = 0xFF;

uint32_t VirtualKeyOf(int qtKey);
int QtKeyOf(uint32_t virtualKey); // 0 when the virtual key has no toolkit key

} // namespace platform
