#include "TextLimitValidator.h"

namespace platform {

TextLimitValidator::TextLimitValidator(QObject* parent) : QValidator(parent) {}

QValidator::State TextLimitValidator::validate(QString& input, int&) const
{
    if (programChange_ || limit_ <= 0) {
        return Acceptable;
    }
    return input.size() > limit_ && input.size() > currentLength_ ? Invalid : Acceptable;
}

} // namespace platform
