// The program's free() and realloc(), which overwrite every block before it goes back to the C
// library's allocator. The toolkit copies what the boxes hold into strings, layouts and undo steps
// of its own and frees them when they go; glibc's allocator leaves a freed block's bytes in place
// (its per-thread cache even ignores M_PERTURB), so without this a pass phrase or cleartext outlives
// Clear in freed memory. Linked into the program alone (not into the static libraries), so that
// only its own build replaces the C library's functions.
#include <cstdlib>
#include <cstring>

#include <malloc.h>

extern "C" {

// glibc's own entry points, which the replacements below hand the blocks on to.
void* __libc_malloc(size_t size);
void __libc_free(void* block);

void free(void* block) noexcept
{
    if (block != nullptr)
        explicit_bzero(block, malloc_usable_size(block));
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
    const size_t usable = malloc_usable_size(block);
    if (size <= usable)
        return block;
    void* moved = __libc_malloc(size);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, block, usable);
    free(block);
    return moved;
}

} // extern "C"
