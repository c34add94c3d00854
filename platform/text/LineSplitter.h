#pragma once

#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QStringView>
#include <array>

namespace platform {

// Cuts a line of text into pieces that each fit one line of a box, as the box would wrap it: after
// white space where the piece has some, anywhere where a run has none. A piece never parts a
// surrogate pair, nor a mark or joiner from what it joins.
class LineSplitter
{
public:
    // width: the room for text on one line, in pixels; tabWidth: the widest a tab can be.
    LineSplitter(const QFont& font, qreal width, qreal tabWidth);

    // Appends to `lengths` the lengths of the pieces of `line`, which holds no line break; an empty
    // line is one empty piece.
    void Split(QStringView line, QList<qsizetype>& lengths) const;

private:
    qreal Advance(QStringView unit) const;
    qreal Width(QStringView text) const;

    QFontMetricsF metrics_;
    qreal width_;
    qreal tabWidth_;
    // Advances measured on first use: Latin-1 in a table, the rest by code point.
    mutable std::array<qreal, 256> latin1_;
    mutable QHash<char32_t, qreal> others_;
};

} // namespace platform
