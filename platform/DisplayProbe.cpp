/*
 * Decides from the environment whether a display can be opened, and tries a real connection only
 * when the answer hangs on a local X server. DisplayAvailable reads the variables afresh on each
 * call and ends in XDisplayReachable, which turns the display name into a socket path and has
 * ConnectsTo try it first as an abstract name, then as a file.
 */
#include "DisplayProbe.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstddef>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

bool ConnectsTo(const std::string& path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // An abstract name begins with a zero byte, already there in the zeroed address. The length
    // counts that byte and the path but no terminator, because each byte counted belongs to an
    // abstract name.
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    close(fd);
    return connected;
}

// A local X display (":0", "unix:0.0") answers on its socket; a remote one is left to the toolkit.
bool XDisplayReachable(const QByteArray& display)
{
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0) {
        return false;
    }
    const QByteArray host = display.left(colon);
    if (!host.isEmpty() && host != "unix") {
        return true;
    }
    QByteArray number = display.mid(colon + 1);
    // The screen number is no part of the socket's name: ":0.0" leads to "/tmp/.X11-unix/X0".
    const qsizetype dot = number.indexOf('.');
    if (dot >= 0) {
        number.truncate(dot);
    }
    const std::string path = "/tmp/.X11-unix/X" + number.toStdString();
    return ConnectsTo(path, true) || ConnectsTo(path, false);
}

} // namespace

bool DisplayAvailable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (!platform.isEmpty() && !platform.startsWith("xcb")) {
        return true; // offscreen, wayland and others decide for themselves
    }
    if (platform.isEmpty() && !wayland.isEmpty()) {
        return true;
    }
    return !display.isEmpty() && XDisplayReachable(display);
}

} // namespace platform
