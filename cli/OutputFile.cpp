#include "OutputFile.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileIdentity.h"
#include "SignalCleanup.h"

namespace {

// The most links followed, as the kernel follows them.
constexpr int kMostLinks = 40;

std::string Folder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file path leads to through the symbolic links of its last component, whether it exists or
// not; false with the error when a link cannot be read or they go round.
bool FollowLinks(const std::string& path, std::string& target, int& error)
{
    target = path;
    for (int followed = 0; followed < kMostLinks; ++followed) {
        struct stat info {
        };
        if (::lstat(target.c_str(), &info) != 0 && errno != ENOENT) {
            error = errno;
            return false;
        }
        // A file that is not a link, or none: a new file is made where a dangling link leads.
        if (!S_ISLNK(info.st_mode))
            return true;
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length < 0) {
            error = errno;
            return false;
        }
        link.resize(static_cast<size_t>(length));
        target = !link.empty() && link[0] == '/' ? link : Folder(target) + "/" + link;
    }
    error = ELOOP;
    return false;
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

bool OutputFile::Open(const std::string& outPath, int standardOutput, const InputSource& inputs,
                      Problem& problem)
{
    path = outPath;
    const std::string what = "--out " + outPath;
    const int named = outPath == "-" ? STDOUT_FILENO : NamedDescriptor(outPath);
    struct stat info {
    };
    const bool exists = ::stat(outPath.c_str(), &info) == 0;
    FileIdentity identity = FileIdentity::Of(info);
    FileIdentity output;
    if (named == STDOUT_FILENO ||
        (exists && IdentifyDescriptor(standardOutput, output) && identity.Same(output))) {
        kind = Kind::StandardOutput;
        return true;
    }
    // Another descriptor is written where it stands too: opening its path anew would truncate a
    // file and start at its beginning.
    if (named >= 0) {
        kind = Kind::Direct;
        if (!IdentifyDescriptor(named, identity))
            return Fail(EBADF, problem);
        if (!inputs.CheckOutput(what, identity, false, problem))
            return false;
        fd = ::fcntl(named, F_DUPFD_CLOEXEC, 0);
        return fd >= 0 || Fail(errno, problem);
    }
    // A terminal, a pipe or a device has nothing to replace: it takes the result as it comes.
    if (exists && !S_ISREG(info.st_mode)) {
        kind = Kind::Direct;
        if (!inputs.CheckOutput(what, identity, false, problem))
            return false;
        fd = ::open(outPath.c_str(), O_WRONLY | O_CLOEXEC);
        return fd >= 0 || Fail(errno, problem);
    }
    kind = Kind::File;
    if (exists && !inputs.CheckOutput(what, identity, true, problem))
        return false;
    int error = 0;
    if (!FollowLinks(outPath, target, error))
        return Fail(error, problem);
    replacing = exists;
    replacedMode = static_cast<uint32_t>(info.st_mode & 0777);
    replacedLinks = exists ? static_cast<uint64_t>(info.st_nlink) : 0;
    return OpenTemporary(problem);
}

bool OutputFile::OpenTemporary(Problem& problem)
{
    const std::string folder = Folder(target);
    // An unnamed file vanishes with the process whatever ends it; naming it needs /proc.
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        unnamed = fd >= 0;
    }
    if (fd >= 0)
        return true;
    // A short name: the target's own may already be as long as a name can be.
    std::string pattern = folder + "/.varnel-XXXXXX";
    const SignalHold hold;
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail(errno, problem);
    temporary = pattern;
    RemoveOnSignal(temporary.c_str());
    removedOnSignal = true;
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
        name = Folder(target) + "/.varnel-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        if (::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    name.clear();
    return Fail(error, problem);
}

bool OutputFile::Commit(Problem& problem)
{
    if (kind == Kind::StandardOutput)
        return true;
    if (kind == Kind::File && replacing && ::fchmod(fd, replacedMode) != 0)
        return Fail(errno, problem);
    // From the temporary name to the result's, a signal waits: it ends the program with the result
    // in place, never with the temporary name left.
    const SignalHold hold;
    if (unnamed) {
        if (!Name(temporary, problem))
            return false;
        unnamed = false;
    }
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return Fail(errno, problem);
    if (kind == Kind::File && ::rename(temporary.c_str(), target.c_str()) != 0)
        return Fail(errno, problem);
    temporary.clear();
    Forget();
    return true;
}

void OutputFile::Forget()
{
    if (removedOnSignal)
        KeepOnSignal();
    removedOnSignal = false;
}

void OutputFile::Abandon()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (temporary.empty())
        return;
    const SignalHold hold;
    ::unlink(temporary.c_str());
    temporary.clear();
    Forget();
}
