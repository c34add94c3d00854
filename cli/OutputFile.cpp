#include "OutputFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

bool WriteOutputFile(const std::string& path, const std::string& bytes, Problem& problem)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return problem.Set(kExitFailed, "cannot write " + path + ": " + std::strerror(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = errno;
            ::close(fd);
            return problem.Set(kExitFailed, "cannot write " + path + ": " + std::strerror(error));
        }
        done += static_cast<size_t>(written);
    }
    if (::close(fd) != 0)
        return problem.Set(kExitFailed, "cannot write " + path + ": " + std::strerror(errno));
    return true;
}
