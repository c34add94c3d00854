#include "TextLimitValidator.h"

#include "platform/TextConversion.h"

namespace platform {

TextLimitValidator::TextLimitValidator(QObject* parent) : QValidator(parent) {}

void TextLimitValidator::SetCurrentText(QStringView text)
{
    currentLength_ = limit_ > 0 ? Utf8Length(text) : 0;
}

QValidator::State TextLimitValidator::validate(QString& input, int&) const
{
    // A character takes at most three bytes: a short text needs no counting.
    if (programChange_ || limit_ <= 0 || input.size() * 3 <= limit_) {
        return Acceptable;
    }
    const qsizetype length = Utf8Length(input);
    if (length <= limit_ || length <= currentLength_) {
        return Acceptable;
    }
    if (onRefused_) {
        onRefused_();
    }
    return Invalid;
}

} // namespace platform
