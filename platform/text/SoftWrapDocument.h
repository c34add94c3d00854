#pragma once

#include <QList>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <optional>

#include "LineSplitter.h"

namespace platform {

// A box's document whose long lines are cut into blocks of at most one box line each, so that the
// box lays out and paints only the lines in view (a long run with no break opportunity, such as hex
// digits, otherwise takes the box's wrap quadratic time). The block before a cut is marked in its
// user state; the text reads without the cuts. Positions are the document's; text positions are
// those of Text().
//
// The mark sits before the cut because that is how the document carries block states: blocks
// joined keep the state of the last one, which is the one whose end the joined block has. A block
// split keeps its state in the first part and the new part has none, so after the box itself
// breaks a block (Enter, a line break typed or pasted) Repair() hands the state on.
class SoftWrapDocument
{
public:
    explicit SoftWrapDocument(QTextDocument& document) : document_(document) {}

    // The room for one line; false when it is what it was.
    bool SetRoom(const QFont& font, qreal width, qreal tabWidth);

    // The text, "\n" between lines and nothing where a line is cut.
    QString Text() const;
    QString Text(int from, int to) const; // of the document range [from, to)
    int TextLength() const;
    int TextPosition(int position) const;
    // Where a text position is in the document; at a cut, the start of the block after it.
    int Position(int textPosition) const;

    // `text` (with "\n" line breaks only) as the document's plain text with the cuts made, and
    // which of its lines continue the one before; Mark() marks them once the document holds it.
    QString WithCuts(const QString& text, QList<bool>& continues) const;
    void Mark(const QList<bool>& continues);
    // After the box itself edited the document in [from, to): the blocks it made follow real line
    // breaks. Edits made here need no repair.
    void Repair(int from, int to);

    // Replaces [from, to) with `text` (with "\n" line breaks only) and cuts the lines around anew,
    // in one edit of the document.
    bool Replace(int from, int to, const QString& text);
    // Cuts anew the lines holding [from, to), after the document was edited there.
    bool Recut(int from, int to);
    // Both give false when the cuts after the edit kept moving beyond the lines an edit
    // takes in, and one shorter line was left there for RecutAll() to tidy.
    void RecutAll();

    // Whether the block's line goes on in the next block.
    static bool CutAfter(const QTextBlock& block);

private:
    struct Line {
        QString text;
        bool continues = false;
        bool operator==(const Line&) const = default;
    };

    bool Rewrite(int from, int to, const QString* replacement);
    // Calls take(piece, continues) for every piece of the lines of `text`, in order.
    template <typename Take> void ForEachPiece(QStringView text, bool firstContinues, Take take) const;
    void Cut(const QString& text, bool firstContinues, QList<Line>& lines) const;
    // Writes the lines over the blocks first..last, which held `old`.
    void WriteLines(const QTextBlock& first, const QTextBlock& last, const QList<Line>& old,
                    const QList<Line>& lines);
    // Moves the cuts of the blocks from regionStart on, which held `old`, to where `lines` has them;
    // the text is the same.
    void MoveCuts(int regionStart, const QList<Line>& old, const QList<Line>& lines);

    QTextDocument& document_;
    std::optional<LineSplitter> splitter_;
    QFont font_;
    qreal width_ = -1;
    qreal tabWidth_ = -1;
    bool editing_ = false;
};

} // namespace platform
