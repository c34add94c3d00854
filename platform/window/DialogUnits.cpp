/*
 * Measures a font once, then scales dialog units to pixels.
 */
#include "DialogUnits.h"

#include <QFontMetrics>

namespace platform {
namespace {

// units * base / divisor, rounded half away from zero.
int Scale(int units, int base, int divisor)
{
    // Widened so the product cannot overflow. 5 units at base 6 over 4 is (30 + 2) / 4 = 8; -5
    // gives -8.
    const long long product = static_cast<long long>(units) * base;
    const long long rounded =
        product >= 0 ? (product + divisor / 2) / divisor : (product - divisor / 2) / divisor;
    return static_cast<int>(rounded);
}

} // namespace

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Rounds the average in integers: 338 pixels give 13, then 14 / 2 = 7 for an average of 6.5.
    baseX_ = (letters / 26 + 1) / 2;
    baseY_ = metrics.height();
}

int DialogUnits::X(int units) const
{
    return Scale(units, baseX_, 4);
}

int DialogUnits::Y(int units) const
{
    return Scale(units, baseY_, 8);
}

QRect DialogUnits::Rect(int x, int y, int cx, int cy) const
{
    return QRect(X(x), Y(y), X(cx), Y(cy));
}

} // namespace platform
