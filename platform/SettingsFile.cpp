#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace platform {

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
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return std::nullopt;
    }
    const QString wanted = QString::fromUtf8(key);
    bool topLevel = true;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            topLevel = line.compare(QStringLiteral("[General]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!topLevel || equals < 0 ||
            line.left(equals).trimmed().compare(wanted, Qt::CaseInsensitive) != 0) {
            continue;
        }
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) {
            value = value.mid(1, value.size() - 2);
        }
        return value.toStdString();
    }
    return std::nullopt;
}

} // namespace platform
