#include "TextConversion.h"

#include <QMimeData>
#include <QStringDecoder>

namespace platform {

QString FromBytes(const char* text)
{
    if (text == nullptr) {
        return QString();
    }
    // A leading byte-order mark is a character of the text like any other: dropping it would change
    // the bytes the program reads back.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(text));
}

namespace {

// The form desktop programs offer their text in as it was copied. The toolkit turns the older
// X forms (UTF8_STRING, STRING) into text itself, with replacement characters for bytes that are
// not UTF-8 and without a leading byte-order mark: from those the bytes cannot be had.
const QString kUtf8Text = QStringLiteral("text/plain;charset=utf-8");

} // namespace

bool HasPastedText(const QMimeData& source)
{
    return source.hasText() || source.hasFormat(kUtf8Text);
}

std::optional<QString> PastedText(const QMimeData& source)
{
    const QByteArray bytes = source.data(kUtf8Text);
    if (bytes.isEmpty()) {
        return source.text();
    }
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

std::string ToBytes(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

qsizetype Utf8Length(QStringView text)
{
    qsizetype length = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // A surrogate pair takes four bytes, two for each half.
        length += u < 0x80 ? 1 : u < 0x800 || c.isSurrogate() ? 2 : 3;
    }
    return length;
}

QString CrLfToLf(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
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
