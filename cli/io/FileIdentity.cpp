/*
 * Reduces an open descriptor to the device and inode that fstat reports, and reads descriptor
 * numbers out of special path names, so that callers can recognise one file behind different
 * names.
 */
#include "cli/io/FileIdentity.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The descriptor number after prefix, or -1.
int NumberAfter(const std::string& path, const std::string& prefix)
{
    // At most nine digits may follow the prefix, so the largest number, 999999999, still fits an
    // int. A path that ends with the prefix holds no number.
    if (path.size() <= prefix.size() || path.size() > prefix.size() + 9 ||
        path.compare(0, prefix.size(), prefix) != 0)
        return -1;
    int number = 0;
    for (size_t i = prefix.size(); i < path.size(); ++i) {
        if (path[i] < '0' || path[i] > '9')
            return -1;
        number = number * 10 + (path[i] - '0');
    }
    return number;
}

} // namespace

FileIdentity FileIdentity::Of(const struct stat& info)
{
    return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
            static_cast<uint32_t>(info.st_mode)};
}

bool FileIdentity::Storage() const
{
    return S_ISREG(mode) || S_ISBLK(mode);
}

bool IdentifyDescriptor(int fd, FileIdentity& identity)
{
    struct stat info {
    };
    // On failure identity keeps whatever the caller had in it.
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return false;
    identity = FileIdentity::Of(info);
    return true;
}

int NamedDescriptor(const std::string& path)
{
    if (path == "/dev/stdin")
        return STDIN_FILENO;
    if (path == "/dev/stdout")
        return STDOUT_FILENO;
    if (path == "/dev/stderr")
        return STDERR_FILENO;
    // Only this process's own PID counts: /proc/PID/fd/N of another process names a descriptor
    // from a different table, and gives -1.
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string& prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                      std::string("/proc/thread-self/fd/"), own}) {
        const int fd = NumberAfter(path, prefix);
        if (fd >= 0)
            return fd;
    }
    return -1;
}
