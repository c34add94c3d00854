/*
 * Clears memory through explicit_bzero, skipping null pointers and zero counts.
 */
#include "WipeBytes.h"

#include <string.h>

void WipeBytes(void* bytes, size_t count)
{
    if (bytes != nullptr && count > 0)
        explicit_bzero(bytes, count);
}
