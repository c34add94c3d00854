// The program's allocator: glibc's own, with every block overwritten before it goes back. The
// toolkit copies what the boxes hold into strings, layouts and undo steps of its own and frees them
// when they go; glibc's allocator leaves a freed block's bytes in place (its per-thread cache even
// ignores M_PERTURB), so without this a pass phrase or cleartext outlives Clear in freed memory.
// Linked into the program alone (not into the static libraries), so that only its own build
// replaces the C library's functions.
//
// The whole malloc family is defined here, each on glibc's own entry point, so that every block
// the program frees was made by the allocator that takes it back. An allocator preloaded by the
// user (LD_PRELOAD) is not used by this program: the program's own definitions come first in the
// lookup, and a preloaded free() given glibc's blocks, or the other way round, would abort.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <malloc.h>

#include "buffer/WipeBytes.h"

extern "C" {

// glibc's own entry points.
void* __libc_malloc(size_t size);
void __libc_free(void* block);
void* __libc_calloc(size_t count, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);

} // extern "C"

namespace {

// glibc's chunk header, the size word before each block: the chunk's size with flags in its low
// bits, one of which marks a chunk mapped from the system on its own (large blocks). glibc has
// kept this layout since its allocator began; malloc_usable_size reads the same word.
constexpr size_t kSizeWord = sizeof(size_t);
constexpr size_t kMapped = 0x2;
constexpr size_t kFlags = 0x7;

size_t SizeWord(const void* block)
{
    size_t word = 0;
    std::memcpy(&word, static_cast<const unsigned char*>(block) - kSizeWord, kSizeWord);
    return word;
}

bool IsMapped(const void* block)
{
    return (SizeWord(block) & kMapped) != 0;
}

// The bytes the caller may use, as glibc's malloc_usable_size gives them for a block in use.
size_t UsableSize(const void* block)
{
    const size_t chunk = SizeWord(block) & ~kFlags;
    return chunk - (IsMapped(block) ? 2 * kSizeWord : kSizeWord);
}

} // namespace

extern "C" {

void* malloc(size_t size) noexcept
{
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) noexcept
{
    return __libc_calloc(count, size);
}

void* memalign(size_t alignment, size_t size) noexcept
{
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) noexcept
{
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** block, size_t alignment, size_t size) noexcept
{
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0)
        return EINVAL;
    void* made = __libc_memalign(alignment, size);
    if (made == nullptr)
        return ENOMEM;
    *block = made;
    return 0;
}

void* valloc(size_t size) noexcept
{
    return __libc_valloc(size);
}

void* pvalloc(size_t size) noexcept
{
    return __libc_pvalloc(size);
}

size_t malloc_usable_size(void* block) noexcept
{
    return block == nullptr ? 0 : UsableSize(block);
}

void free(void* block) noexcept
{
    // A mapped chunk goes back to the system whole, and the system hands out only zeroed pages:
    // overwriting it would only bring every page of it into memory first.
    if (block != nullptr && !IsMapped(block))
        WipeBytes(block, UsableSize(block));
    __libc_free(block);
}

// glibc's realloc would move a block without overwriting the place it left.
void* realloc(void* block, size_t size) noexcept
{
    if (block == nullptr)
        return __libc_malloc(size);
    if (size == 0) {
        free(block);
        return nullptr;
    }
    const size_t usable = UsableSize(block);
    if (size <= usable)
        return block;
    void* moved = __libc_malloc(size);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, block, usable);
    free(block);
    return moved;
}

void* reallocarray(void* block, size_t count, size_t size) noexcept
{
    size_t total = 0;
    if (__builtin_mul_overflow(count, size, &total)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, total);
}

} // extern "C"
