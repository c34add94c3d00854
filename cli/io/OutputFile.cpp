#include "cli/io/OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/io/FileIdentity.h"
#include "cli/io/SignalCleanup.h"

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

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A sticky folder that every user may write to, such as /tmp: anyone may put a name there, and the
// system protects its users from the names others put there (protected_symlinks, protected_regular).
bool SharedFolder(const std::string& folder, struct stat& info)
{
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    return ::stat(folder.c_str(), &info) == 0 && (info.st_mode & kShared) == kShared;
}

// Whether a name in a shared folder is another user's: owned by neither the folder's owner nor
// this process's user. The kernel follows no such link and opens no such file for writing when its
// protections are on; this program keeps to that whatever the setting.
bool PlacedByAnotherUser(const std::string& path, const struct stat& info)
{
    struct stat folder {
    };
    return SharedFolder(Folder(path), folder) && info.st_uid != folder.st_uid && info.st_uid != ::geteuid();
}

// What makes a name in a shared folder another user's, for messages.
const char kAnotherUsers[] =
    " in a sticky folder all may write to, who is neither the folder's owner nor this user, ";

bool InGroup(gid_t group)
{
    if (group == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

// Whether this process may give a file it made (mine) the owner and group given: root may; another
// user only keeps the owner it is, and may choose among its groups.
bool MayGive(const struct stat& mine, uint32_t owner, uint32_t group)
{
    if (::geteuid() == 0)
        return true;
    return owner == mine.st_uid && (group == mine.st_gid || InGroup(group));
}

std::string Owners(uint32_t owner, uint32_t group)
{
    return "user " + std::to_string(owner) + " and group " + std::to_string(group);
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

bool OutputFile::Refuse(const std::string& why, Problem& problem)
{
    Abandon();
    return problem.Set(kExitFailed, what + ": " + why);
}

bool OutputFile::Open(const std::string& option, const std::string& outPath, int standardOutput,
                      const InputSource& inputs, Problem& problem)
{
    what = option + " " + outPath;
    path = outPath;
    const int named = outPath == "-" ? STDOUT_FILENO : NamedDescriptor(outPath);
    if (named == STDOUT_FILENO) {
        kind = Kind::StandardOutput;
        return true;
    }
    // Another descriptor is written where it stands too: opening its path anew would truncate a
    // file and start at its beginning.
    FileIdentity identity;
    if (named >= 0) {
        kind = Kind::Direct;
        if (!IdentifyDescriptor(named, identity))
            return Fail(EBADF, problem);
        if (!inputs.CheckOutput(what, identity, false, problem))
            return false;
        fd = ::fcntl(named, F_DUPFD_CLOEXEC, 0);
        return fd >= 0 || Fail(errno, problem);
    }
    if (!FollowLinks(problem))
        return false;
    struct stat info {
    };
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT)
        return Fail(errno, problem);
    identity = FileIdentity::Of(info);
    FileIdentity output;
    if (exists && IdentifyDescriptor(standardOutput, output) && identity.Same(output)) {
        kind = Kind::StandardOutput;
        return true;
    }
    // A terminal, a pipe or a device has nothing to replace: it takes the result as it comes.
    if (exists && !S_ISREG(info.st_mode)) {
        kind = Kind::Direct;
        if (!inputs.CheckOutput(what, identity, false, problem))
            return false;
        fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        return fd >= 0 || Fail(errno, problem);
    }
    kind = Kind::File;
    if (exists && (!inputs.CheckOutput(what, identity, true, problem) || !CheckReplaced(info, problem)))
        return false;
    replacing = exists;
    replacedMode = static_cast<uint32_t>(info.st_mode & 0777);
    replacedOwner = static_cast<uint32_t>(info.st_uid);
    replacedGroup = static_cast<uint32_t>(info.st_gid);
    replacedLinks = exists ? static_cast<uint64_t>(info.st_nlink) : 0;
    if (!OpenTemporary(problem))
        return false;
    struct stat mine {
    };
    if (::fstat(fd, &mine) != 0)
        return Fail(errno, problem);
    if (replacing && !MayGive(mine, replacedOwner, replacedGroup))
        return Refuse("the file belongs to " + Owners(replacedOwner, replacedGroup) +
                          ", and this user cannot give a new file to them: replacing it would take it "
                          "from its owner. Write the result elsewhere, or run as its owner",
                      problem);
    return true;
}

// The file the path leads to through the symbolic links of its last component, whether it exists
// or not; a link another user placed in a shared folder is refused.
bool OutputFile::FollowLinks(Problem& problem)
{
    target = path;
    for (int followed = 0; followed < kMostLinks; ++followed) {
        struct stat info {
        };
        if (::lstat(target.c_str(), &info) != 0)
            return errno == ENOENT || Fail(errno, problem);
        // A file that is not a link, or none: a new file is made where a dangling link leads.
        if (!S_ISLNK(info.st_mode))
            return true;
        if (PlacedByAnotherUser(target, info))
            return Refuse((target == path ? "" : target + ": ") + "a symbolic link of user " +
                              std::to_string(info.st_uid) + kAnotherUsers +
                              "is not followed (the system's "
                              "protected_symlinks rule)",
                          problem);
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length < 0)
            return Fail(errno, problem);
        link.resize(static_cast<size_t>(length));
        target = !link.empty() && link[0] == '/' ? link : Folder(target) + "/" + link;
    }
    return Fail(ELOOP, problem);
}

// A file is replaced only where the shell's > could write it, and not when another user put it in
// a shared folder.
bool OutputFile::CheckReplaced(const struct stat& info, Problem& problem)
{
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return Fail(errno, problem);
    if (PlacedByAnotherUser(target, info))
        return Refuse((target == path ? "" : target + ": ") + "a file of user " +
                          std::to_string(info.st_uid) + kAnotherUsers +
                          "is not written (the system's protected_regular rule); write the "
                          "result elsewhere",
                      problem);
    return true;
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

bool OutputFile::SameFile(const OutputFile& other) const
{
    if (kind != Kind::File || other.kind != Kind::File || BaseName(target) != BaseName(other.target))
        return false;
    struct stat mine {
    };
    struct stat theirs {
    };
    return ::stat(Folder(target).c_str(), &mine) == 0 && ::stat(Folder(other.target).c_str(), &theirs) == 0 &&
           FileIdentity::Of(mine).Same(FileIdentity::Of(theirs));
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

// The replaced file's owner, group and mode, for the file that takes its place.
bool OutputFile::GiveBack(Problem& problem)
{
    struct stat mine {
    };
    if (::fstat(fd, &mine) != 0)
        return Fail(errno, problem);
    if ((mine.st_uid != replacedOwner || mine.st_gid != replacedGroup) &&
        ::fchown(fd, replacedOwner, replacedGroup) != 0) {
        const int error = errno;
        return Refuse("cannot give the new file to " + Owners(replacedOwner, replacedGroup) +
                          ", who own the older one: " + std::strerror(error) + "; the older file is kept",
                      problem);
    }
    return ::fchmod(fd, replacedMode) == 0 || Fail(errno, problem);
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

// The new name is on disk only once the folder is: after a crash the older file would come back.
bool OutputFile::SyncFolder(Problem& problem)
{
    // A folder this user may write but not read cannot be opened to be synced; the name stands.
    const int folder = ::open(Folder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return true;
    const bool synced = ::fsync(folder) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(folder);
    if (!synced)
        return problem.Set(kExitFailed, path + " has the result, but its folder could not be synced (" +
                                            std::strerror(error) +
                                            "): after a crash the older file may be back");
    return true;
}

bool OutputFile::Commit(Problem& problem)
{
    if (kind == Kind::StandardOutput)
        return true;
    if (kind == Kind::File) {
        if (replacing && !GiveBack(problem))
            return false;
        // On disk before it takes the name: a crash must not leave an empty file in the older one's place.
        if (::fsync(fd) != 0)
            return Fail(errno, problem);
    }
    {
        // From the temporary name to the result's, a signal waits: it ends the program with the
        // result in place, never with the temporary name left.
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
    }
    return kind != Kind::File || SyncFolder(problem);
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
