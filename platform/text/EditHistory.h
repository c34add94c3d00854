#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace platform {

// Undo and redo of a box, kept in terms of the box's text alone, so that changes of the box's
// line layout never enter it.
class EditHistory
{
public:
    // Replace `length` characters at `at` with `text`.
    struct Replacement {
        qsizetype at = 0;
        qsizetype length = 0;
        QString text;
    };

    // Records that `removed` at `at` became `inserted`. Typing and erasing join the step before
    // them when they touch it, so a typed run is undone at once.
    void Record(qsizetype at, QStringView removed, QStringView inserted, bool typing);
    bool CanUndo() const { return !done_.empty(); }
    bool CanRedo() const { return !undone_.empty(); }
    // What to do to the text to take back the latest step, or to make it again.
    Replacement Undo();
    Replacement Redo();
    void Clear();

private:
    struct Step {
        qsizetype at = 0;
        QString removed;
        QString inserted;
    };

    bool Join(const Step& step);

    std::vector<Step> done_;
    std::vector<Step> undone_;
    bool lastTyped_ = false;
};

} // namespace platform
