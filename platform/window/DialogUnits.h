#pragma once

#include <QFont>
#include <QRect>

namespace platform {

// Converts dialog units to pixels for a font: horizontally a quarter of the average character
// width (the width of the 52 Latin letters over 52, rounded), vertically an eighth of the height.
class DialogUnits
{
public:
    explicit DialogUnits(const QFont& font);
    int BaseX() const { return baseX_; }
    int BaseY() const { return baseY_; }
    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int cx, int cy) const;

private:
    int baseX_;
    int baseY_;
};

} // namespace platform
