#pragma once

#include <cstddef>

namespace Veltra {

// Overwrites memory that held a secret in a way the compiler keeps.
void WipeBytes(void* bytes, size_t count);

} // namespace Veltra
