/*
 * Steps a number and shows it in a buddy box. An arrow click runs Step, which starts from the
 * number shown when the buddy is a LineEdit, moves it by one, limits or wraps it, and writes it
 * back. A new range takes effect at the next step.
 */
#include "UpDown.h"

#include <QToolButton>

#include "LineEdit.h"

namespace platform {
namespace {

QToolButton* MakeArrow(Qt::ArrowType arrow, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAccessibleName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    button->setIconSize(QSize(6, 6));
    return button;
}

} // namespace

UpDown::UpDown(bool wrap, QWidget* parent) : QWidget(parent), wrap_(wrap)
{
    auto* up = MakeArrow(Qt::UpArrow, QStringLiteral("Up"), this);
    auto* down = MakeArrow(Qt::DownArrow, QStringLiteral("Down"), this);
    connect(up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
    up_ = up;
    down_ = down;
    setFocusPolicy(Qt::NoFocus);
}

void UpDown::SetRange(int lower, int upper)
{
    lower_ = lower;
    upper_ = upper;
}

void UpDown::Step(int delta)
{
    auto* edit = qobject_cast<LineEdit*>(buddy_.data());
    if (edit != nullptr) {
        bool ok = false;
        const int shown = edit->text().trimmed().toInt(&ok);
        // Text that does not parse as an int leaves the value of the step before as the start.
        if (ok) {
            value_ = shown;
        }
    }
    const int low = qMin(lower_, upper_);
    const int high = qMax(lower_, upper_);
    // A reversed range counts downwards, as on the desktop.
    const long long step = lower_ <= upper_ ? delta : -delta;
    // Widened first, so that a step from the largest int cannot overflow before the range check.
    long long next = static_cast<long long>(value_) + step;
    // In the range 0 to 100, a step up from 100 gives 0 with wrapping and stays at 100 without.
    if (next > high) {
        next = wrap_ ? low : high;
    } else if (next < low) {
        next = wrap_ ? high : low;
    }
    value_ = static_cast<int>(next);
    if (edit != nullptr) {
        edit->SetProgramText(QString::number(value_));
    }
}

void UpDown::resizeEvent(QResizeEvent*)
{
    const int half = height() / 2;
    // The down arrow takes the odd pixel: a height of 21 gives 10 and 11.
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}

} // namespace platform
