#pragma once
#include "platform/gdi/StdPicture.h"

#include <QList>
#include <memory>

// The pictures before and after each edit of the shown picture, in memory:
// the last ten edits can be undone and redone. An edit is bracketed by
// SaveUndoPicture (the picture before) and SaveRedoPicture (the picture
// after); only the second records it, so an edit that never finished leaves
// nothing behind. An edit after some undos drops the edits undone.
class UndoStore {
public:
    using Picture = std::shared_ptr<gdi::StdPicture>;
    static constexpr int kSteps = 10;

    void SaveUndoPicture(Picture before) { pending_ = std::move(before); }
    void SaveRedoPicture(Picture after);
    // The picture to show, or null when there is nothing to undo or redo.
    Picture UndoPicture();
    Picture RedoPicture();
    void ResetUndo();

    bool canUndo() const { return pos_ > 0; }
    bool canRedo() const { return pos_ + 1 < history_.size(); }
    // Edits that can be undone from here.
    int UndoIndex() const { return static_cast<int>(pos_); }

private:
    // history_[0] is the oldest picture kept, history_[pos_] the one shown.
    QList<Picture> history_;
    qsizetype pos_ = 0;
    Picture pending_;
};
