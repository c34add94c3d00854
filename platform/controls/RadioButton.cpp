/*
 * Switches off Qt's automatic exclusivity, on by default for radio buttons.
 */
#include "RadioButton.h"

namespace platform {

RadioButton::RadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent)
{
    setAutoExclusive(false);
}

} // namespace platform
