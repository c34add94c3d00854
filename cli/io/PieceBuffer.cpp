#include "cli/io/PieceBuffer.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

#include "buffer/WipeBytes.h"

namespace {

constexpr size_t kCacheLine = 64;
constexpr size_t kPage = 4096;

std::align_val_t Alignment(size_t length)
{
    return std::align_val_t{length >= kPage ? kPage : kCacheLine};
}

// An anonymous mapping of length bytes rounded up to whole huge pages, starting on a huge page's
// boundary (the kernel gives huge pages to aligned spans only) and advised to take them; null when
// the system has no such mapping to give.
uint8_t* MapHuge(size_t length, size_t& mapped)
{
    constexpr size_t kHuge = PieceBuffer::kHugeLength;
    const size_t rounded = (length + kHuge - 1) / kHuge * kHuge;
    const size_t asked = rounded + kHuge;
    void* area = ::mmap(nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return nullptr;
    // The slack before and after the aligned span goes back at once.
    const auto start = reinterpret_cast<uintptr_t>(area);
    const uintptr_t aligned = (start + kHuge - 1) / kHuge * kHuge;
    if (aligned > start)
        ::munmap(area, aligned - start);
    if (start + asked > aligned + rounded)
        ::munmap(reinterpret_cast<void*>(aligned + rounded), start + asked - aligned - rounded);
    // Only advice: where the system gives no huge pages, the span takes small ones.
    ::madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
    mapped = rounded;
    return reinterpret_cast<uint8_t*>(aligned);
}

} // namespace

void PieceBuffer::Allocate(size_t length)
{
    size = length;
    used = 0;
    mapped = 0;
    bytes = length >= kHugeLength ? MapHuge(length, mapped) : nullptr;
    if (bytes == nullptr)
        bytes = static_cast<uint8_t*>(::operator new(length, Alignment(length)));
}

void PieceBuffer::Release()
{
    WipeBytes(bytes, used);
    if (mapped != 0)
        ::munmap(bytes, mapped);
    else
        ::operator delete(bytes, Alignment(size));
    bytes = nullptr;
}
