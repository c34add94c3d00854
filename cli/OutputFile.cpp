#include "OutputFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool InSystemFolder(const std::string& path)
{
    return path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0;
}

std::string Folder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

OutputFile::~OutputFile()
{
    Abandon();
}

bool OutputFile::Fail(int error, Problem& problem)
{
    Abandon();
    return problem.Set(kExitFailed, "cannot write " + path + ": " + std::strerror(error));
}

bool OutputFile::Open(const std::string& outPath, Problem& problem)
{
    path = outPath;
    target = outPath;
    struct stat info {
    };
    const bool exists = ::stat(outPath.c_str(), &info) == 0;
    if (InSystemFolder(outPath) || (exists && !S_ISREG(info.st_mode))) {
        direct = true;
        fd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        return fd >= 0 || Fail(errno, problem);
    }
    // Through a link to the file it names, so that the link stays.
    if (exists) {
        char resolved[PATH_MAX];
        if (::realpath(outPath.c_str(), resolved) != nullptr)
            target = resolved;
    }
    const std::string folder = Folder(target);
    // An unnamed file vanishes with the process whatever ends it; naming it needs /proc.
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        unnamed = fd >= 0;
    }
    if (fd < 0) {
        std::string pattern = folder + "/." + BaseName(target) + ".XXXXXX";
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return Fail(errno, problem);
        temporary = pattern;
    }
    return true;
}

bool OutputFile::Write(std::span<const uint8_t> bytes, Problem& problem)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Fail(written < 0 ? errno : EIO, problem);
        done += static_cast<size_t>(written);
    }
    return true;
}

// Gives the unnamed file a temporary name beside the target, from which it is renamed.
bool OutputFile::Name(std::string& name, Problem& problem)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = Folder(target) + "/." + BaseName(target) + ".varnel-" + std::to_string(::getpid()) + "-" +
               std::to_string(attempt);
        if (::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return Fail(errno, problem);
    }
    return Fail(EEXIST, problem);
}

bool OutputFile::Commit(Problem& problem)
{
    if (unnamed) {
        if (!Name(temporary, problem))
            return false;
        unnamed = false;
    }
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return Fail(errno, problem);
    if (!direct && ::rename(temporary.c_str(), target.c_str()) != 0)
        return Fail(errno, problem);
    temporary.clear();
    return true;
}

void OutputFile::Abandon()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (!temporary.empty())
        ::unlink(temporary.c_str());
    temporary.clear();
}
