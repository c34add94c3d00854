/*
 * Moves bytes through raw descriptors. FdSource hands each read straight on, while FdSink may hold
 * small writes in a buffer that goes out, in order, before anything larger. A failed write sets a
 * flag that is never cleared, so later calls report it too.
 */
#include "cli/io/Console.h"

#include <cerrno>

#include <unistd.h>

#include "buffer/WipeBytes.h"

namespace {

// Smaller writes gather up to this size.
constexpr size_t kGather = 8 * 1024;

} // namespace

bool FdSource::Read(char* into, size_t size, size_t& got)
{
    got = 0;
    for (;;) {
        const ssize_t n = ::read(fd, into, size);
        if (n >= 0) {
            got = static_cast<size_t>(n);
            return true;
        }
        if (errno != EINTR)
            return false;
    }
}

FdSink::FdSink(int descriptor, Mode mode) : fd(descriptor), gathering(mode == Mode::Gather)
{
    if (gathering)
        gathered.reserve(kGather);
}

bool FdSink::IsTerminal() const
{
    return ::isatty(fd) == 1;
}

FdSink::~FdSink()
{
    // Nothing is written here: bytes still gathered are lost unless Flush came first.
    WipeBytes(gathered.data(), gathered.size());
}

bool FdSink::Write(const char* bytes, size_t size)
{
    // With 8000 bytes gathered, 200 more would pass 8192, so the buffer is emptied first.
    if (gathered.size() + size > kGather && !Flush())
        return false;
    if (!gathering || size >= kGather)
        return WriteAll(bytes, size);
    gathered.append(bytes, size);
    return !failed;
}

bool FdSink::WriteDirect(const char* bytes, size_t size)
{
    return Flush() && WriteAll(bytes, size);
}

bool FdSink::Flush()
{
    if (!gathered.empty()) {
        WriteAll(gathered.data(), gathered.size());
        WipeBytes(gathered.data(), gathered.size());
        gathered.clear();
    }
    return !failed;
}

bool FdSink::WriteAll(const char* bytes, size_t size)
{
    while (size > 0 && !failed) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure, or the loop might never end.
        failed = n <= 0;
        if (n > 0) {
            bytes += n;
            size -= static_cast<size_t>(n);
        }
    }
    return !failed;
}
