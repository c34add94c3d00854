#include "cli/commands/PipedDerive.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "cli/ExitCode.h"
#include "buffer/AutoBuff.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/kdf/DerivationRequest.h"

namespace {

// The whole request, which ends where standard input does; false when it cannot be read or is
// larger than any request.
bool ReadRequest(ByteSource& in, AutoBuff& bytes)
{
    char chunk[4096];
    for (;;) {
        size_t got = 0;
        if (!in.Read(chunk, sizeof(chunk), got))
            return false;
        if (got == 0)
            return true;
        if (static_cast<size_t>(bytes.Length()) + got > Veltra::kMostRequestBytes ||
            !bytes.Append(chunk, static_cast<int32_t>(got)))
            return false;
    }
}

} // namespace

int RunPipedDerive(ByteSource& in, TextSink& out, TextSink& err)
{
    // Ends with the window that asked: a window killed or crashed must not leave a derivation of
    // its pass phrase running on without it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);

    AutoBuff bytes;
    AutoBuff pass;
    AutoBuff salt;
    Veltra::DerivationRequest request;
    // The catalogue first: a request names a cell it offers.
    if (!Veltra::BuildCipherTable(Veltra::LegacyLoading::WhenUsed))
        return kExitFailed;
    if (!ReadRequest(in, bytes) || !Veltra::DecodeRequest(bytes.Bytes(), request, pass, salt)) {
        err << "varnel-cli derive: " << kPipeOption << " reads a derivation request from the window\n";
        return kExitUsage;
    }
    // The window may have gone before the line above took effect: the work is for it alone.
    if (getppid() != request.requester)
        return kExitFailed;
    AutoBuff result;
    if (!Veltra::RunRequest(request, pass, salt, result))
        return kExitFailed;
    return out.WriteDirect(reinterpret_cast<const char*>(result.Data()), result.Bytes().size()) ? kExitOk
                                                                                                : kExitFailed;
}
