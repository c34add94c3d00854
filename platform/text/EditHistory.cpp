/*
 * Keeps edits on two stacks, done_ for undo and undone_ for redo. Record trims an edit to what
 * differs, drops the steps waiting for redo, and pushes the edit or joins it to the latest step.
 * Undo and Redo move a step across and return the replacement, which the caller must apply to its
 * text. Both end the typed run, so later typing starts a new step.
 */
#include "EditHistory.h"

#include <QStringView>
#include <algorithm>
#include <cassert>

namespace platform {

void EditHistory::Record(qsizetype at, QStringView removed, QStringView inserted, bool typing)
{
    // A replacement told coarsely (a line rewritten for one character) is kept to what changed.
    const qsizetype limit = std::min(removed.size(), inserted.size());
    const qsizetype prefix =
        std::mismatch(removed.begin(), removed.begin() + limit, inserted.begin()).first - removed.begin();
    // The suffix may use only what the prefix left: "aa" becoming "aaa" has prefix 2 and suffix 0,
    // so one "a" is inserted at at + 2.
    const qsizetype suffix =
        std::mismatch(removed.rbegin(), removed.rbegin() + (limit - prefix), inserted.rbegin()).first -
        removed.rbegin();
    // Returning here, before undone_ is cleared, lets an edit that changes nothing keep the redo
    // steps.
    if (prefix == removed.size() && prefix == inserted.size()) {
        return;
    }
    const Step step{at + prefix, removed.sliced(prefix, removed.size() - prefix - suffix).toString(),
                    inserted.sliced(prefix, inserted.size() - prefix - suffix).toString()};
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
    if (inserts && step.at == last.at + last.inserted.size()) {
        last.inserted += step.inserted;
    } else if (erases && step.at + step.removed.size() == last.at) { // Backspace
        // Erasing "e" at 4 after "f" at 5 leaves one step at 4 that removed "ef".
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
    // Built before the step is moved away, while its strings are still there to read.
    const Replacement undo{step.at, step.inserted.size(), step.removed};
    undone_.push_back(std::move(step));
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
