#include "SoftWrapDocument.h"

#include <QTextCursor>
#include <algorithm>

namespace platform {
namespace {

// A block's user state: whether its line goes on in the next block. A block the document made
// itself, in an edit of the box's own, has none yet (-1).
constexpr int kLineEnd = 0;
constexpr int kCut = 1;

// How many lines after an edit are cut anew when the cuts keep moving (text typed into a long run
// of hex digits moves every cut after it). Beyond them one shorter line stays until RecutAll(), so
// that a key costs the same in a full box as in an empty one.
constexpr int kReach = 16;

// Where the cuts between these lines are, as offsets in their text (a line break counting one).
template <typename Lines> QList<qsizetype> CutOffsets(const Lines& lines)
{
    QList<qsizetype> cuts;
    qsizetype offset = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0 && lines[i].continues) {
            cuts.append(offset);
        } else if (i > 0) {
            ++offset;
        }
        offset += lines[i].text.size();
    }
    return cuts;
}

} // namespace

bool SoftWrapDocument::CutAfter(const QTextBlock& block)
{
    return block.userState() == kCut && block.next().isValid();
}

bool SoftWrapDocument::SetRoom(const QFont& font, qreal width, qreal tabWidth)
{
    if (splitter_ && font == font_ && width == width_ && tabWidth == tabWidth_) {
        return false;
    }
    font_ = font;
    width_ = width;
    tabWidth_ = tabWidth;
    splitter_.emplace(font, width, tabWidth);
    return true;
}

QString SoftWrapDocument::Text() const
{
    const QString raw = document_.toRawText();
    QString text;
    text.reserve(raw.size());
    for (QTextBlock block = document_.firstBlock(); block.isValid(); block = block.next()) {
        text += QStringView(raw).sliced(block.position(), block.length() - 1);
        if (block.next().isValid() && !CutAfter(block)) {
            text += QLatin1Char('\n');
        }
    }
    return text;
}

QString SoftWrapDocument::Text(int from, int to) const
{
    QString text;
    for (QTextBlock block = document_.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        const int start = block.position();
        const int end = start + block.length() - 1; // where its line break is
        const int textFrom = std::max(from, start);
        const int textTo = std::min(to, end);
        if (textTo > textFrom) {
            text += QStringView(block.text()).sliced(textFrom - start, textTo - textFrom);
        }
        if (end >= from && end < to && block.next().isValid() && !CutAfter(block)) {
            text += QLatin1Char('\n');
        }
    }
    return text;
}

int SoftWrapDocument::TextLength() const
{
    int cuts = 0;
    for (QTextBlock block = document_.firstBlock(); block.isValid(); block = block.next()) {
        cuts += CutAfter(block) ? 1 : 0;
    }
    return document_.characterCount() - 1 - cuts;
}

int SoftWrapDocument::TextPosition(int position) const
{
    const QTextBlock target = document_.findBlock(position);
    int cuts = 0;
    for (QTextBlock block = document_.firstBlock(); block.isValid() && block != target;
         block = block.next()) {
        cuts += CutAfter(block) ? 1 : 0;
    }
    return position - cuts;
}

int SoftWrapDocument::Position(int textPosition) const
{
    int start = 0; // the text position where the block starts
    for (QTextBlock block = document_.firstBlock();;) {
        const int length = block.length() - 1;
        const QTextBlock next = block.next();
        const bool cut = CutAfter(block);
        if (!next.isValid() || textPosition < start + length || (textPosition == start + length && !cut)) {
            return block.position() + std::clamp(textPosition - start, 0, length);
        }
        start += length + (cut ? 0 : 1);
        block = next;
    }
}

template <typename Take>
void SoftWrapDocument::ForEachPiece(QStringView text, bool firstContinues, Take take) const
{
    QList<qsizetype> lengths;
    qsizetype lineStart = 0;
    bool continues = firstContinues;
    for (;;) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0) {
            lineEnd = text.size();
        }
        lengths.clear();
        splitter_->Split(text.sliced(lineStart, lineEnd - lineStart), lengths);
        for (const qsizetype length : lengths) {
            take(text.sliced(lineStart, length), continues);
            lineStart += length;
            continues = true;
        }
        if (lineEnd == text.size()) {
            return;
        }
        lineStart = lineEnd + 1;
        continues = false;
    }
}

void SoftWrapDocument::Cut(const QString& text, bool firstContinues, QList<Line>& lines) const
{
    ForEachPiece(text, firstContinues, [&lines](QStringView piece, bool continues) {
        lines.append({piece.toString(), continues});
    });
}

QString SoftWrapDocument::WithCuts(const QString& text, QList<bool>& continues) const
{
    QString cut;
    cut.reserve(text.size() + text.size() / 32 + 1);
    continues.clear();
    ForEachPiece(text, false, [&](QStringView piece, bool pieceContinues) {
        if (!continues.isEmpty()) {
            cut += QLatin1Char('\n');
        }
        cut += piece;
        continues.append(pieceContinues);
    });
    return cut;
}

void SoftWrapDocument::Mark(const QList<bool>& continues)
{
    QTextBlock block = document_.firstBlock();
    for (qsizetype i = 0; i < continues.size(); ++i) {
        block.setUserState(i + 1 < continues.size() && continues[i + 1] ? kCut : kLineEnd);
        block = block.next();
    }
}

void SoftWrapDocument::Repair(int from, int to)
{
    if (editing_) {
        return;
    }
    // A block split by the box keeps its state in the first part; the new part after it ends where
    // the block did, and the first part now ends at a line break.
    const QTextBlock last = document_.findBlock(to);
    for (QTextBlock block = document_.findBlock(from); block != last; block = block.next()) {
        QTextBlock next = block.next();
        if (next.userState() < 0) {
            next.setUserState(block.userState() == kCut ? kCut : kLineEnd);
            block.setUserState(kLineEnd);
        }
    }
}

bool SoftWrapDocument::Replace(int from, int to, const QString& text)
{
    return Rewrite(from, to, &text);
}

bool SoftWrapDocument::Recut(int from, int to)
{
    return Rewrite(from, to, nullptr);
}

void SoftWrapDocument::RecutAll()
{
    Rewrite(0, document_.characterCount() - 1, nullptr);
}

bool SoftWrapDocument::Rewrite(int from, int to, const QString* replacement)
{
    QTextBlock first = document_.findBlock(from);
    QTextBlock last = document_.findBlock(to);
    if (CutAfter(first.previous())) {
        first = first.previous(); // the line before may now take the first word back
    }

    // The blocks as they are, and their text with the replacement made.
    QList<Line> old;
    QString text;
    qsizetype textFrom = 0;
    qsizetype textTo = 0;
    for (QTextBlock block = first;; block = block.next()) {
        const Line line{block.text(), CutAfter(block.previous())};
        if (!old.isEmpty() && !line.continues) {
            text += QLatin1Char('\n');
        }
        const int start = block.position();
        if (from >= start && from < start + block.length()) {
            textFrom = text.size() + (from - start);
        }
        if (to >= start && to < start + block.length()) {
            textTo = text.size() + (to - start);
        }
        text += line.text;
        old.append(line);
        if (block == last) {
            break;
        }
    }
    if (replacement != nullptr) {
        text.replace(textFrom, textTo - textFrom, *replacement);
    }
    QList<Line> lines;
    Cut(text, old.front().continues, lines);

    // The last line runs on into the blocks after it: take them in until the cut after the last
    // line is where it was.
    int reach = 0;
    bool settled = true;
    QList<qsizetype> lengths;
    for (QTextBlock next = last.next(); CutAfter(last); next = next.next()) {
        const Line tail = lines.takeLast();
        const QString nextText = next.text();
        const QString joined = tail.text + nextText;
        lengths.clear();
        splitter_->Split(joined, lengths);
        const bool cutStands = !nextText.isEmpty() && lengths.front() == tail.text.size();
        settled = cutStands || lengths.size() == 1 || reach < kReach;
        if (!settled || cutStands) {
            lines.append(tail);
            break;
        }
        reach += lengths.size() > 1 ? 1 : 0;
        old.append({nextText, true});
        last = next;
        qsizetype start = 0;
        for (const qsizetype length : lengths) {
            lines.append({joined.mid(start, length), start == 0 ? tail.continues : true});
            start += length;
        }
    }

    if (replacement != nullptr) {
        WriteLines(first, last, old, lines);
    } else {
        MoveCuts(first.position(), old, lines);
    }
    return settled;
}

void SoftWrapDocument::WriteLines(const QTextBlock& first, const QTextBlock& last, const QList<Line>& old,
                                  const QList<Line>& lines)
{
    // Only the lines that differ are written.
    qsizetype same = 0;
    while (same < old.size() && same < lines.size() && old[same] == lines[same]) {
        ++same;
    }
    qsizetype sameAtEnd = 0;
    while (sameAtEnd < old.size() - same && sameAtEnd < lines.size() - same &&
           old[old.size() - 1 - sameAtEnd] == lines[lines.size() - 1 - sameAtEnd]) {
        ++sameAtEnd;
    }
    if (same == old.size() && same == lines.size()) {
        return;
    }
    // A line that now begins at a line break, or no longer does, is written with the line before
    // it: the change must lie inside the edit, where the box's text reads it back.
    if (same > 0 && same < old.size() && same < lines.size() &&
        old[same].continues != lines[same].continues) {
        --same;
    }
    // The edit replaces whole blocks, at least one on each side.
    while (same + sameAtEnd == old.size() || same + sameAtEnd == lines.size()) {
        if (same > 0) {
            --same;
        } else {
            --sameAtEnd;
        }
    }
    QTextBlock start = first;
    for (qsizetype i = 0; i < same; ++i) {
        start = start.next();
    }
    QTextBlock end = last;
    for (qsizetype i = 0; i < sameAtEnd; ++i) {
        end = end.previous();
    }
    QString written;
    for (qsizetype i = same; i < lines.size() - sameAtEnd; ++i) {
        if (i > same) {
            written += QLatin1Char('\n');
        }
        written += lines[i].text;
    }
    // The last line written ends as the last block replaced did.
    const bool cutAfterEnd = CutAfter(end);
    const int startPosition = start.position();
    editing_ = true;
    QTextCursor cursor(&document_);
    cursor.beginEditBlock();
    cursor.setPosition(startPosition);
    cursor.setPosition(end.position() + end.length() - 1, QTextCursor::KeepAnchor);
    cursor.insertText(written);
    QTextBlock block = document_.findBlock(startPosition);
    const qsizetype writtenEnd = lines.size() - sameAtEnd;
    for (qsizetype i = same; i < writtenEnd; ++i) {
        block.setUserState((i + 1 < writtenEnd ? lines[i + 1].continues : cutAfterEnd) ? kCut : kLineEnd);
        block = block.next();
    }
    cursor.endEditBlock();
    editing_ = false;
}

void SoftWrapDocument::MoveCuts(int regionStart, const QList<Line>& old, const QList<Line>& lines)
{
    const QList<qsizetype> before = CutOffsets(old);
    const QList<qsizetype> after = CutOffsets(lines);
    if (before == after) {
        return;
    }
    // One separator taken out or put in per moved cut, so that every cursor in the document (the
    // box's own among them) keeps its place in the text.
    editing_ = true;
    QTextCursor cursor(&document_);
    cursor.beginEditBlock();
    // From the last cut back, so that the positions still to come stay where they were.
    qsizetype b = before.size();
    qsizetype a = after.size();
    while (a > 0 || b > 0) {
        const qsizetype offset =
            b == 0 || (a > 0 && after[a - 1] >= before[b - 1]) ? after[a - 1] : before[b - 1];
        const bool wanted = a > 0 && after[a - 1] == offset;
        const bool present = b > 0 && before[b - 1] == offset;
        a -= wanted ? 1 : 0;
        b -= present ? 1 : 0;
        if (wanted == present) {
            continue;
        }
        const int position = regionStart + static_cast<int>(offset + b); // b cuts lie before it
        cursor.setPosition(position);
        if (present) {
            cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else {
            // The part after the new cut ends where the block did; the part before goes on.
            const int state = cursor.block().userState() == kCut ? kCut : kLineEnd;
            cursor.insertBlock();
            cursor.block().setUserState(state);
            cursor.block().previous().setUserState(kCut);
        }
    }
    cursor.endEditBlock();
    editing_ = false;
}

} // namespace platform
