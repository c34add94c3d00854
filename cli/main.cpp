#include <unistd.h>

#include "CliApp.h"
#include "Problem.h"
#include "crypto/CryptoLibrary.h"

int main(int argc, char** argv)
{
    FdSource in(STDIN_FILENO);
    FdSink out(STDOUT_FILENO, FdSink::Mode::Gather);
    FdSink err(STDERR_FILENO, FdSink::Mode::Direct);
    int code = 0;
    {
        // Ends after every command's cipher context, which RunCli keeps in its own scope.
        const Veltra::LibraryScope library;
        code = RunCli(argc, argv, in, out, err);
    }
    // A result that did not reach standard output (a full disk, a closed pipe) is a failure.
    if (!out.Flush() && code == 0) {
        err << "varnel-cli: cannot write standard output\n";
        code = kExitFailed;
    }
    return code;
}
