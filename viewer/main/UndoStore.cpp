#include "viewer/main/UndoStore.h"

void UndoStore::SaveRedoPicture(Picture after)
{
    if (!pending_ || !after)
        return;
    // A command that changed nothing (a dialog cancelled) is no edit.
    if (after == pending_) {
        pending_.reset();
        return;
    }
    if (history_.isEmpty())
        history_ << pending_;
    else
        history_.resize(pos_ + 1); // the edits undone are gone
    // The picture before this edit is the one shown at the current position,
    // unless something else was shown since (another file resets the store).
    history_[pos_] = pending_;
    history_ << std::move(after);
    pending_.reset();
    while (history_.size() > kSteps + 1)
        history_.removeFirst();
    pos_ = history_.size() - 1;
}

UndoStore::Picture UndoStore::UndoPicture()
{
    if (!canUndo())
        return {};
    return history_[--pos_];
}

UndoStore::Picture UndoStore::RedoPicture()
{
    if (!canRedo())
        return {};
    return history_[++pos_];
}

void UndoStore::ResetUndo()
{
    history_.clear();
    pos_ = 0;
    pending_.reset();
}
