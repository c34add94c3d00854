#pragma once

#include <QRadioButton>

namespace platform {

// Radio button whose group the dialog manages: a click always checks it (never unchecks), and the
// program may check it without touching the others.
class RadioButton : public QRadioButton
{
    Q_OBJECT
public:
    RadioButton(const QString& text, QWidget* parent);

protected:
    void nextCheckState() override { setChecked(true); }
};

} // namespace platform
