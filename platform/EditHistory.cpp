/*
 * Keeps undo and redo as two stacks of steps, each a position with the text removed there and the
 * text inserted. Record boils two whole texts down to one step, empties the redo stack and lets
 * Join merge successive typed steps. Undo and Redo move the top step to the other stack and return
 * the replacement for the caller to carry out; both need a step to be there.
 */
#include "EditHistory.h"

#include <QStringView>
#include <algorithm>
#include <cassert>

namespace platform {
namespace {

qsizetype CommonPrefix(QStringView a, QStringView b)
{
    const qsizetype limit = std::min(a.size(), b.size());
    return std::mismatch(a.begin(), a.begin() + limit, b.begin()).first - a.begin();
}

qsizetype CommonSuffix(QStringView a, QStringView b, qsizetype limit)
{
    return std::mismatch(a.rbegin(), a.rbegin() + limit, b.rbegin()).first - a.rbegin();
}

} // namespace

void EditHistory::Record(const QString& before, const QString& after, qsizetype hint, bool typing)
{
    qsizetype at = CommonPrefix(before, after);
    // Equal texts leave the redo stack and the current run of typing as they were.
    if (at == before.size() && at == after.size()) {
        return;
    }
    // The limit keeps the suffix from overlapping the prefix. From "aa" to "aaa" the prefix is 2
    // and the limit 0, so the step is one "a" inserted at 2.
    const qsizetype suffix = CommonSuffix(before, after, std::min(before.size(), after.size()) - at);
    const qsizetype removed = before.size() - at - suffix;
    const qsizetype inserted = after.size() - at - suffix;
    // A pure insertion or removal can slide back over text that repeats it; the hint says where
    // it really happened, which is where undo leaves the cursor.
    if ((removed == 0 || inserted == 0) && hint >= 0 && hint < at) {
        const QString& longer = removed == 0 ? after : before;
        const QString& shorter = removed == 0 ? before : after;
        const qsizetype moved = removed + inserted;
        // The move is valid only if the text between hint and at reappears shifted by the length
        // of the change. For "aa" to "aaa" with hint 0, both slices are "aa", so the insertion is
        // placed at 0.
        if (QStringView(longer).sliced(hint + moved, at - hint) ==
            QStringView(shorter).sliced(hint, at - hint)) {
            at = hint;
        }
    }
    const Step step{at, before.mid(at, removed), after.mid(at, inserted)};
    undone_.clear();
    if (!(typing && lastTyped_ && Join(step))) {
        done_.push_back(step);
    }
    lastTyped_ = typing;
}

bool EditHistory::Join(const Step& step)
{
    if (done_.empty()) {
        return false;
    }
    Step& last = done_.back();
    const bool inserts = step.removed.isEmpty() && last.removed.isEmpty();
    const bool erases = step.inserted.isEmpty() && last.inserted.isEmpty();
    // Typing continues where the last insertion ended: "ab" inserted at 3 is joined by a step at
    // 5.
    if (inserts && step.at == last.at + last.inserted.size()) {
        last.inserted += step.inserted;
    } else if (erases && step.at + step.removed.size() == last.at) { // Backspace
        last.at = step.at;
        last.removed.prepend(step.removed);
    } else if (erases && step.at == last.at) { // Delete
        last.removed += step.removed;
    } else {
        return false;
    }
    return true;
}

EditHistory::Replacement EditHistory::Undo()
{
    assert(CanUndo());
    Step step = std::move(done_.back());
    done_.pop_back();
    // Built before the step is moved away, since the move may empty its strings.
    const Replacement undo{step.at, step.inserted.size(), step.removed};
    undone_.push_back(std::move(step));
    // Typing after an undo must start its own step instead of growing the older one now on top.
    lastTyped_ = false;
    return undo;
}

EditHistory::Replacement EditHistory::Redo()
{
    assert(CanRedo());
    Step step = std::move(undone_.back());
    undone_.pop_back();
    const Replacement redo{step.at, step.removed.size(), step.inserted};
    done_.push_back(std::move(step));
    lastTyped_ = false;
    return redo;
}

void EditHistory::Clear()
{
    done_.clear();
    undone_.clear();
    lastTyped_ = false;
}

} // namespace platform
