#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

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

// A buffer for data on its way through a cipher, MAC or codec, or to and from a descriptor, wiped
// when it goes as far as it was used. Every one is aligned, as the kernel's copies and the
// ciphers' vector loads and stores run fastest on aligned memory: to 64 bytes, a page from a page
// up, and one of at least kHugeLength (a whole message) on a huge page's boundary, asked for huge
// pages, so that filling it takes a few faults instead of thousands. Its memory is left
// uninitialised and wiped only where data reached it: a short input touches little of a piece,
// and zeroing or wiping the rest (or even mapping its pages) would cost a small run more than its
// cipher.
class PieceBuffer
{
public:
    static constexpr size_t kHugeLength = size_t{2} << 20;

    explicit PieceBuffer(size_t length) { Allocate(length); }
    ~PieceBuffer() { Release(); }

    PieceBuffer(const PieceBuffer&) = delete;
    PieceBuffer& operator=(const PieceBuffer&) = delete;

    // Makes the buffer length bytes long; what it held is wiped when the size changes.
    void Resize(size_t length)
    {
        if (length == size)
            return;
        Release();
        Allocate(length);
    }

    std::span<uint8_t> Span() { return {bytes, size}; }
    uint8_t* Data() { return bytes; }
    const uint8_t* Data() const { return bytes; }
    size_t Size() const { return size; }
    // n bytes from the start may hold data now.
    void Use(size_t n) { used = std::max(used, std::min(n, size)); }
    // What it holds is no secret (a ciphertext written over its cleartext): nothing to wipe.
    void Disclose() { used = 0; }

private:
    void Allocate(size_t length);
    void Release();

    uint8_t* bytes = nullptr;
    size_t size = 0;
    size_t used = 0;
    size_t mapped = 0; // the length of a huge-page mapping; 0 for the heap's memory
};
