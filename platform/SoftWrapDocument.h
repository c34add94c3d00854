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
// digits, otherwise takes the box's wrap quadratic time). A block that continues the line before it
// is marked; the text reads without those cuts. Positions are the document's; text positions are
// those of Text().
class SoftWrapDocument
{
public:
    explicit SoftWrapDocument(QTextDocument& document) : document_(document) {}

    // The room for one line; false when it is what it was.
    bool SetRoom(const QFont& font, qreal width, qreal tabWidth);

    // The text, "\n" between lines and nothing where a line is cut.
    QString Text() const;
    int TextPosition(int position) const;
    // Where a text position is in the document; at a cut, the start of the block after it.
    int Position(int textPosition) const;

    // `text` (with "\n" line breaks only) as the document's plain text with the cuts made, and
    // which of its lines continue the one before; Mark() marks them once the document holds it.
    QString WithCuts(const QString& text, QList<bool>& continues) const;
    void Mark(const QList<bool>& continues);

    // Replaces [from, to) with `text` (with "\n" line breaks only) and cuts the lines around anew,
    // in one edit of the document.
    void Replace(int from, int to, const QString& text);
    // Cuts anew the lines holding [from, to), after the document was edited there.
    void Recut(int from, int to);
    void RecutAll();

    static bool Continues(const QTextBlock& block);

private:
    struct Line {
        QString text;
        bool continues = false;
        bool operator==(const Line&) const = default;
    };

    void Rewrite(int from, int to, const QString* replacement);
    void Cut(const QString& text, bool firstContinues, QList<Line>& lines) const;

    QTextDocument& document_;
    std::optional<LineSplitter> splitter_;
    QFont font_;
    qreal width_ = -1;
    qreal tabWidth_ = -1;
};

} // namespace platform
