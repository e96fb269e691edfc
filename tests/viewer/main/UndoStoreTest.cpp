#include "viewer/main/UndoStore.h"
#include "tests/viewer/main/ViewerMainFixture.h"
#include "viewer/main/MainMenus.h"
#include "controls/qrxPicViewer.h"

#include <QAction>

namespace {

using Picture = UndoStore::Picture;

// Picture number n: n x 1 pixels, so the pane tells them apart.
Picture pic(int n)
{
    return std::make_shared<gdi::StdPicture>(gdi::StdPicture::blank(n, 1, 32));
}

int number(const Picture &p)
{
    return p ? p->width() : 0;
}

// Edits picture 1 into 2, 2 into 3, ... count times.
void edits(UndoStore &s, int first, int count)
{
    for (int n = first; n < first + count; ++n) {
        s.SaveUndoPicture(pic(n));
        s.SaveRedoPicture(pic(n + 1));
    }
}

} // namespace

// Eleven edits keep the last ten: ten undos walk back to the picture before
// the second edit, an eleventh does nothing; redos walk forward again.
TEST(UndoStore, KeepsTheLastTenEdits)
{
    UndoStore s;
    edits(s, 1, 11);
    EXPECT_EQ(s.UndoIndex(), 10);
    for (int want = 11; want >= 2; --want)
        EXPECT_EQ(number(s.UndoPicture()), want);
    EXPECT_FALSE(s.canUndo());
    EXPECT_EQ(s.UndoPicture(), nullptr);
    for (int want = 3; want <= 12; ++want)
        EXPECT_EQ(number(s.RedoPicture()), want);
    EXPECT_FALSE(s.canRedo());
    EXPECT_EQ(s.RedoPicture(), nullptr);
}

TEST(UndoStore, RedoOnlyWhereAnAfterPictureExists)
{
    struct Case {
        const char *name;
        std::function<void(UndoStore &)> act;
        bool canUndo, canRedo;
        int undoIndex;
    } cases[] = {
        {"empty", [](UndoStore &) {}, false, false, 0},
        {"one edit", [](UndoStore &s) { edits(s, 1, 1); }, true, false, 1},
        {"one edit undone", [](UndoStore &s) { edits(s, 1, 1); s.UndoPicture(); }, false, true, 0},
        // A cancelled edit (no picture after) leaves no half entry.
        {"cancelled edit", [](UndoStore &s) { s.SaveUndoPicture(pic(1)); }, false, false, 0},
        {"picture left as it was",
         [](UndoStore &s) {
             const Picture same = pic(1);
             s.SaveUndoPicture(same);
             s.SaveRedoPicture(same);
         },
         false, false, 0},
        {"cancelled after an edit",
         [](UndoStore &s) {
             edits(s, 1, 1);
             s.SaveUndoPicture(pic(2));
         },
         true, false, 1},
        // An edit after an undo drops what was undone.
        {"edit after undo",
         [](UndoStore &s) {
             edits(s, 1, 3);
             s.UndoPicture();
             s.UndoPicture();
             edits(s, 2, 1);
         },
         true, false, 2},
        {"reset", [](UndoStore &s) { edits(s, 1, 3); s.ResetUndo(); }, false, false, 0},
    };
    for (const Case &c : cases) {
        UndoStore s;
        c.act(s);
        EXPECT_EQ(s.canUndo(), c.canUndo) << c.name;
        EXPECT_EQ(s.canRedo(), c.canRedo) << c.name;
        EXPECT_EQ(s.UndoIndex(), c.undoIndex) << c.name;
    }
}

// The main window brackets an edit of its pane; Undo and Redo switch the
// pane and the Edit menu items follow; opening another file empties it.
TEST_F(ViewerMainTest, UndoAndRedoSwitchThePaneAndTheMenuItems)
{
    Form1 &f = start({{"ass", "1"}});
    QAction *undo = f.Menus->item("optEdit", 0), *redo = f.Menus->item("optEdit", 1);
    ASSERT_TRUE(undo && redo);
    f.PS1->setPicture(pic(4));
    f.SaveUndoPicture();
    f.PS1->setPicture(pic(7));
    f.SaveRedoPicture();
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    f.Menus->optEdit(0);
    EXPECT_EQ(f.PS1->PictureWidth(), 4);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    f.Menus->optEdit(1);
    EXPECT_EQ(f.PS1->PictureWidth(), 7);
    // Opening another file empties the store: Undo then changes nothing.
    f.ResetUndo();
    f.Menus->optEdit(0);
    EXPECT_EQ(f.PS1->PictureWidth(), 7);
}
