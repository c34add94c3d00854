/*
 * Keeps a text document cut into blocks of one box line each, and uses a block's user state to
 * tell a cut from a real line break. Text(), TextPosition() and Position() walk the blocks to
 * translate between the document and the uncut text. Cut() turns a string into marked lines;
 * Rewrite(), behind Replace(), Recut() and RecutAll(), cuts a stretch anew with it and writes back
 * what changed. SetRoom() has to come before anything that cuts, since it creates the splitter.
 */
#include "SoftWrapDocument.h"

#include <QTextCursor>
#include <algorithm>

namespace platform {
namespace {

constexpr int kContinues = 1; // the block's user state when it continues the line before it

// How many lines after an edit are cut anew when the cuts keep moving (text typed into a long run
// of hex digits moves every cut after it). Beyond them one shorter line stays, so that an edit
// costs the same in a full box as in an empty one.
constexpr int kReach = 16;

} // namespace

bool SoftWrapDocument::Continues(const QTextBlock& block)
{
    // The first block has no line before it, so a mark left on it does not count.
    return block.userState() == kContinues && block.position() > 0;
}

bool SoftWrapDocument::SetRoom(const QFont& font, qreal width, qreal tabWidth)
{
    // The first call returns true whatever the arguments, as there is no splitter yet. The blocks
    // keep their old cuts until they are cut anew.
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
        if (block.position() > 0 && !Continues(block)) {
            text += QLatin1Char('\n');
        }
        // A block's position indexes the raw text directly, and its length counts the separator
        // after it, hence the - 1.
        text += QStringView(raw).sliced(block.position(), block.length() - 1);
    }
    return text;
}

int SoftWrapDocument::TextPosition(int position) const
{
    const QTextBlock target = document_.findBlock(position);
    int cuts = 0;
    for (QTextBlock block = document_.firstBlock(); block.isValid() && block != target;) {
        block = block.next();
        // Each continuing block up to and including the target has a separator before it that the
        // text lacks. With "abcdef" cut into "abc" and "def", the 'e' is at 5 in the document and
        // at 4 in the text.
        cuts += Continues(block) ? 1 : 0;
    }
    return position - cuts;
}

int SoftWrapDocument::Position(int textPosition) const
{
    int start = 0; // the text position where the block starts
    for (QTextBlock block = document_.firstBlock();;) {
        const int length = block.length() - 1;
        const QTextBlock next = block.next();
        // The end of a line before a real break stays in that line, but at a cut the walk goes on:
        // in "abc" and "def", text position 3 gives document position 4. Positions out of range
        // are clamped to the start or the end.
        if (!next.isValid() || textPosition < start + length ||
            (textPosition == start + length && !Continues(next))) {
            return block.position() + std::clamp(textPosition - start, 0, length);
        }
        start += length + (Continues(next) ? 0 : 1);
        block = next;
    }
}

void SoftWrapDocument::Cut(const QString& text, bool firstContinues, QList<Line>& lines) const
{
    QList<qsizetype> lengths;
    qsizetype lineStart = 0;
    bool continues = firstContinues;
    for (;;) {
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0) {
            lineEnd = text.size();
        }
        lengths.clear();
        // The lengths must add up to the whole line, since the next round starts after the "\n"
        // whatever was taken. A text ending in "\n" comes here once more with an empty line.
        splitter_->Split(QStringView(text).sliced(lineStart, lineEnd - lineStart), lengths);
        for (const qsizetype length : lengths) {
            lines.append({text.mid(lineStart, length), continues});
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

QString SoftWrapDocument::WithCuts(const QString& text, QList<bool>& continues) const
{
    QList<Line> lines;
    Cut(text, false, lines);
    QString cut;
    cut.reserve(text.size() + lines.size());
    continues.clear();
    continues.reserve(lines.size());
    for (const Line& line : lines) {
        if (!continues.isEmpty()) {
            cut += QLatin1Char('\n');
        }
        cut += line.text;
        continues.append(line.continues);
    }
    return cut;
}

void SoftWrapDocument::Mark(const QList<bool>& continues)
{
    // One flag per block: the document must already hold just the text WithCuts() returned with
    // these flags.
    QTextBlock block = document_.firstBlock();
    for (const bool mark : continues) {
        block.setUserState(mark ? kContinues : -1);
        block = block.next();
    }
}

void SoftWrapDocument::Replace(int from, int to, const QString& text)
{
    Rewrite(from, to, &text);
}

void SoftWrapDocument::Recut(int from, int to)
{
    Rewrite(from, to, nullptr);
}

void SoftWrapDocument::RecutAll()
{
    // The character count includes the last block's separator, so one less is the end of the text.
    Rewrite(0, document_.characterCount() - 1, nullptr);
}

void SoftWrapDocument::Rewrite(int from, int to, const QString* replacement)
{
    QTextBlock first = document_.findBlock(from);
    QTextBlock last = document_.findBlock(to);
    if (Continues(first)) {
        first = first.previous(); // the line before may now take the first word back
    }

    // The blocks as they are, and their text with the replacement made.
    QList<Line> old;
    QString text;
    qsizetype textFrom = 0;
    qsizetype textTo = 0;
    for (QTextBlock block = first;; block = block.next()) {
        const Line line{block.text(), Continues(block)};
        if (!old.isEmpty() && !line.continues) {
            text += QLatin1Char('\n');
        }
        const int start = block.position();
        // A block's range includes its separator, so a position at the end of a line belongs to
        // that line. The offsets are taken in the joined text, which has no separators at cuts.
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
    // The first line may itself continue a block before the stretch, so it keeps its mark.
    Cut(text, old.front().continues, lines);

    // The last line runs on into the blocks after it: take them in until the cut after the last
    // line is where it was.
    int reach = 0;
    QList<qsizetype> lengths;
    for (QTextBlock next = last.next(); next.isValid() && Continues(next); next = next.next()) {
        const Line tail = lines.takeLast();
        const QString nextText = next.text();
        const QString joined = tail.text + nextText;
        lengths.clear();
        splitter_->Split(joined, lengths);
        // An empty next block would make any cut seem to stand, so it is merged instead. With room
        // for four digits, "axbcd", "efgh", "ij" first gives "axbc", "d"; "d" then takes in "efgh"
        // to give "defg", "h", and "h" takes in "ij" to give "hij".
        const bool cutStands = !nextText.isEmpty() && lengths.front() == tail.text.size();
        if (cutStands || (lengths.size() > 1 && reach == kReach)) {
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

    // Only the lines that differ are written.
    qsizetype same = 0;
    while (same < old.size() && same < lines.size() && old[same] == lines[same]) {
        ++same;
    }
    qsizetype sameAtEnd = 0;
    // The bounds keep the equal lines at the end from overlapping those at the start, as they
    // could with repeated lines.
    while (sameAtEnd < old.size() - same && sameAtEnd < lines.size() - same &&
           old[old.size() - 1 - sameAtEnd] == lines[lines.size() - 1 - sameAtEnd]) {
        ++sameAtEnd;
    }
    if (same == old.size() && same == lines.size()) {
        return;
    }
    // The edit replaces whole blocks, at least one on each side.
    while (same + sameAtEnd == old.size() || same + sameAtEnd == lines.size()) {
        // One equal line is given back to the edit when a side has none left. With "ab" becoming
        // "ab" and "c", same drops from 1 to 0 and "ab" is written again with "c" after it.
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
    const int startPosition = start.position();
    QTextCursor cursor(&document_);
    cursor.beginEditBlock();
    cursor.setPosition(startPosition);
    // The last block's separator stays outside the selection, so the block after it is not joined
    // on.
    cursor.setPosition(end.position() + end.length() - 1, QTextCursor::KeepAnchor);
    cursor.insertText(written);
    QTextBlock block = document_.findBlock(startPosition);
    for (qsizetype i = same; i < lines.size() - sameAtEnd; ++i) {
        // The state is set to -1 as well, so that a block that outlives the edit does not keep an
        // old mark.
        block.setUserState(lines[i].continues ? kContinues : -1);
        block = block.next();
    }
    cursor.endEditBlock();
}

} // namespace platform
