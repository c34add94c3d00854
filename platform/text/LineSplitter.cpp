#include "LineSplitter.h"

namespace platform {
namespace {

constexpr char16_t kZeroWidthJoiner = 0x200D;

qsizetype UnitLength(QStringView text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

// White space a line may end after; no-break spaces glue what they stand between.
bool IsBreakingSpace(QChar c)
{
    return c.isSpace() && c != QChar::Nbsp && c.unicode() != 0x2007 && c.unicode() != 0x202F &&
           c != QChar::LineSeparator;
}

// Latin-1 white space, tab and line ends included; the no-break space is not.
bool IsLatin1Space(char16_t u)
{
    return u == u' ' || (u >= u'\t' && u <= u'\r') || u == 0x85;
}

bool JoinsPrevious(QStringView text, qsizetype i)
{
    return text[i].isMark() || text[i].unicode() == kZeroWidthJoiner ||
           text[i - 1].unicode() == kZeroWidthJoiner;
}

} // namespace

LineSplitter::LineSplitter(const QFont& font, qreal width, qreal tabWidth)
    : metrics_(font), width_(width), tabWidth_(tabWidth)
{
    latin1_.fill(-1);
}

qreal LineSplitter::Advance(QStringView unit) const
{
    const char16_t first = unit[0].unicode();
    if (first < latin1_.size() && latin1_[first] >= 0) {
        return latin1_[first];
    }
    if (first == u'\t') {
        return tabWidth_;
    }
    if (first < latin1_.size()) {
        latin1_[first] = metrics_.horizontalAdvance(unit[0]);
        return latin1_[first];
    }
    const char32_t codePoint = unit.size() == 2 ? QChar::surrogateToUcs4(unit[0], unit[1]) : first;
    auto found = others_.constFind(codePoint);
    if (found == others_.constEnd()) {
        found = others_.insert(codePoint, metrics_.horizontalAdvance(unit.toString()));
    }
    return *found;
}

qreal LineSplitter::Width(QStringView text) const
{
    qreal width = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype unit = UnitLength(text, i);
        width += Advance(text.sliced(i, unit));
        i += unit;
    }
    return width;
}

void LineSplitter::Split(QStringView line, QList<qsizetype>& lengths) const
{
    const qsizetype count = lengths.size();
    qsizetype start = 0;
    qsizetype afterSpace = -1; // where the piece may end, just after its last white space
    qreal used = 0;
    // Ends the piece before character i when it does not fit; the character is then weighed again.
    const auto overflows = [&](qsizetype i, qreal advance) {
        if (used + advance <= width_ || i == start || JoinsPrevious(line, i)) {
            return false;
        }
        const qsizetype end = afterSpace > start ? afterSpace : i;
        lengths.append(end - start);
        start = end;
        afterSpace = -1;
        used = Width(line.sliced(start, i - start));
        return true;
    };
    const char16_t* const text = line.utf16();
    for (qsizetype i = 0; i < line.size();) {
        const char16_t u = text[i];
        if (u < latin1_.size() && !IsLatin1Space(u)) { // the common case, kept short
            qreal advance = latin1_[u];
            if (advance < 0) {
                advance = latin1_[u] = metrics_.horizontalAdvance(QChar(u));
            }
            if (used + advance <= width_ || !overflows(i, advance)) {
                used += advance;
                ++i;
            }
            continue;
        }
        const qsizetype unit = UnitLength(line, i);
        const QChar c = line[i];
        if (c == QChar::LineSeparator) {
            // The box breaks its line there itself; a new piece starts after it.
            lengths.append(i + 1 - start);
            start = i + 1;
            afterSpace = -1;
            used = 0;
            ++i;
            continue;
        }
        const qreal advance = Advance(line.sliced(i, unit));
        if (IsBreakingSpace(c) && c != QLatin1Char('\t')) {
            // Spaces hang past the edge, as the box lays them out; tabs take their room.
            used += advance;
            i += unit;
            afterSpace = i;
            continue;
        }
        if (overflows(i, advance)) {
            continue;
        }
        used += advance;
        i += unit;
        if (c == QLatin1Char('\t')) {
            afterSpace = i;
        }
    }
    if (start < line.size() || lengths.size() == count) {
        lengths.append(line.size() - start);
    }
}

} // namespace platform
