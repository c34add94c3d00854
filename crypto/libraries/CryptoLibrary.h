#pragma once

#include <cstdint>

// The few crypto-library services the window and the command line need directly, so that only
// crypto/ calls OpenSSL.
namespace Veltra {

// The crypto library for the length of a program's run. Its destructor releases the catalogue
// (the fetched ciphers and the providers) and then cleans the library up, after which no library
// call may be made: whatever holds library state, a cipher context above all, must end first,
// which declaring it after this object ensures.
class LibraryScope
{
public:
    LibraryScope() = default;
    ~LibraryScope();

    LibraryScope(const LibraryScope&) = delete;
    LibraryScope& operator=(const LibraryScope&) = delete;
};

bool RandomReady();
bool RandomBytes(uint8_t* out, int count);
const char* LibraryVersionText();

} // namespace Veltra
