#include "DerivationProgram.h"

#include <climits>

#include <unistd.h>

std::string DerivationProgramPlace()
{
    // The link to this program's own file, not argv[0], which the caller chose.
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return "varnel-cli";
    const std::string path(self, static_cast<size_t>(length));
    return path.substr(0, path.rfind('/') + 1) + "varnel-cli";
}

std::string DerivationProgram()
{
    std::string path = DerivationProgramPlace();
    return path.front() == '/' && access(path.c_str(), X_OK) == 0 ? path : std::string();
}
