#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "cli/CliApp.h"
#include "cli/Problem.h"
#include "crypto/process/CoreDumps.h"
#include "crypto/libraries/CryptoLibrary.h"

namespace {

// A standard descriptor the program was started without (`>&-`) gets /dev/null, opened the wrong
// way round so that using it still fails, and is given to the program as -1, closed: a file the
// program opens must never take its number, or what is meant for standard output would land in it.
int StandardDescriptor(int fd)
{
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
        return fd;
    // The lowest free number, which is fd, as the lower ones are taken already.
    ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    Veltra::SwitchOffCoreDumps();
    const int inFd = StandardDescriptor(STDIN_FILENO);
    const int outFd = StandardDescriptor(STDOUT_FILENO);
    const int errFd = StandardDescriptor(STDERR_FILENO);
    FdSource in(inFd);
    FdSink out(outFd, FdSink::Mode::Gather);
    FdSink err(errFd, FdSink::Mode::Direct);
    int code = 0;
    {
        // Ends after every command's cipher context, which RunCli keeps in its own scope.
        const Veltra::LibraryScope library;
        code = RunCli(argc, argv, in, out, err);
    }
    // A result that did not reach standard output (a full disk, a closed pipe) is a failure, and
    // said so, unless the command failed for it and said so already.
    if (!out.Flush() && code != kExitFailed) {
        err << "varnel-cli: cannot write standard output\n";
        if (code == kExitOk)
            code = kExitFailed;
    }
    return code;
}
