#pragma once

#include <cstddef>

// Overwrites memory that held a secret in a way the compiler keeps (glibc's explicit_bzero, so
// that this layer needs no crypto library).
void WipeBytes(void* bytes, size_t count);
