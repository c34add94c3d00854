#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "buffer/WipeBytes.h"

// Pieces start small, so that a small input touches little memory (every fresh page costs a
// fault), and grow once a mebibyte has passed, so that a large one takes few calls.
constexpr size_t kFirstPiece = 16 * 1024;
constexpr size_t kLargePiece = 256 * 1024;
constexpr uint64_t kGrowAfter = 1024 * 1024;

// The size of the next piece once passed bytes have gone through.
constexpr size_t PieceSize(uint64_t passed)
{
    return passed < kGrowAfter ? kFirstPiece : kLargePiece;
}

// A buffer for one piece of data on its way through a cipher or MAC, wiped when it goes as far
// as it was used. Its memory is left uninitialised and wiped only where data reached it: a short
// input touches little of a piece, and zeroing or wiping the rest (or even mapping its pages)
// would cost a small run more than its cipher.
class PieceBuffer
{
public:
    explicit PieceBuffer(size_t length) : bytes(new uint8_t[length]), size(length) {}
    ~PieceBuffer() { WipeBytes(bytes.get(), used); }

    // Makes the buffer length bytes long; what it held is wiped when the size changes.
    void Resize(size_t length)
    {
        if (length == size)
            return;
        WipeBytes(bytes.get(), used);
        bytes.reset(new uint8_t[length]);
        size = length;
        used = 0;
    }

    PieceBuffer(const PieceBuffer&) = delete;
    PieceBuffer& operator=(const PieceBuffer&) = delete;

    std::span<uint8_t> Span() { return {bytes.get(), size}; }
    const uint8_t* Data() const { return bytes.get(); }
    // n bytes from the start may hold data now.
    void Use(size_t n) { used = std::max(used, std::min(n, size)); }

private:
    std::unique_ptr<uint8_t[]> bytes;
    size_t size;
    size_t used = 0;
};
