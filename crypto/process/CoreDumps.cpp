#include "crypto/process/CoreDumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace Veltra {

void SwitchOffCoreDumps()
{
    // The limit alone does not stop a core piped to a crash reporter; not dumpable stops both.
    const struct rlimit none {
        0, 0
    };
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace Veltra
