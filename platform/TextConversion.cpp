#include "TextConversion.h"

namespace platform {

QString FromBytes(const char* text)
{
    return text == nullptr ? QString() : QString::fromUtf8(text);
}

std::string ToBytes(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString CrLfToLf(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return result;
}

QString LfToCrLf(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return result;
}

QString WithoutMnemonic(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        } else if (text[i] == QLatin1Char('&')) {
            continue;
        }
        result.append(text[i]);
    }
    return result;
}

QString SpokenName(const QString& caption)
{
    QString name = WithoutMnemonic(caption).trimmed();
    if (name.endsWith(QLatin1Char(':'))) {
        name.chop(1);
    }
    return name.trimmed();
}

int PositionOfByteOffset(const QString& programText, int byteOffset, bool crLf)
{
    const QByteArray bytes = programText.toUtf8();
    if (byteOffset < 0 || byteOffset > bytes.size()) {
        byteOffset = static_cast<int>(bytes.size());
    }
    QString prefix = QString::fromUtf8(bytes.left(byteOffset));
    if (crLf) {
        prefix = CrLfToLf(prefix);
    }
    return static_cast<int>(prefix.size());
}

} // namespace platform
