#include "SettingsFile.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool IsCommentMark(QChar c)
{
    return c == QLatin1Char('#') || c == QLatin1Char(';');
}

// A comment runs from a '#' or ';' that follows white space to the end of the line; one inside a
// word ("pa#ss") is part of the text.
QString WithoutComment(const QString& text)
{
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (IsCommentMark(text[i]) && text[i - 1].isSpace()) {
            return text.left(i);
        }
    }
    return text;
}

// What follows '=': trimmed, its trailing comment dropped, or taken as written between double
// quotes when nothing but white space and a comment follows the closing quote.
QString ValueOf(const QString& written)
{
    const QString text = written.trimmed();
    if (text.startsWith(QLatin1Char('"'))) {
        const qsizetype close = text.indexOf(QLatin1Char('"'), 1);
        if (close > 0) {
            const QString rest = text.mid(close + 1);
            if (rest.isEmpty() || (rest.front().isSpace() && WithoutComment(rest).trimmed().isEmpty())) {
                return text.mid(1, close - 1);
            }
        }
    }
    return WithoutComment(written).trimmed();
}

// The whole file, or nothing when it is not a regular file of at most kLargestFile bytes. Opened
// without blocking, so that a FIFO or a device in its place cannot hold up the start.
std::optional<QByteArray> ReadWhole(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {
    };
    std::optional<QByteArray> bytes;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= SettingsFile::kLargestFile) {
        QByteArray read(static_cast<qsizetype>(status.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        // A file that grows meanwhile is read up to its size at the open.
        while (done < read.size()) {
            const ssize_t n = ::read(fd, read.data() + done, static_cast<size_t>(read.size() - done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            done += n;
        }
        read.truncate(done);
        bytes = read;
    }
    close(fd);
    return bytes;
}

} // namespace

std::string SettingsFile::Path()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG base directory rules ignore a relative XDG_CONFIG_HOME.
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty()) {
            return std::string();
        }
        base = home + QStringLiteral("/.config");
    }
    return (base + QStringLiteral("/varnel/varnel.conf")).toStdString();
}

std::optional<std::string> SettingsFile::Value(const char* key)
{
    const std::string path = Path();
    if (key == nullptr || path.empty()) {
        return std::nullopt;
    }
    const std::optional<QByteArray> bytes = ReadWhole(path);
    if (!bytes) {
        return std::nullopt;
    }
    const QString wanted = QString::fromUtf8(key);
    bool topLevel = true;
    for (const QByteArray& written : bytes->split('\n')) {
        const QString line = QString::fromUtf8(written).trimmed();
        if (line.isEmpty() || IsCommentMark(line.front())) {
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            topLevel =
                WithoutComment(line).trimmed().compare(QStringLiteral("[General]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!topLevel || equals < 0 ||
            line.left(equals).trimmed().compare(wanted, Qt::CaseInsensitive) != 0) {
            continue;
        }
        return ValueOf(line.mid(equals + 1)).toStdString();
    }
    return std::nullopt;
}

} // namespace platform
