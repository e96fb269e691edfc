/*
 * Tests the dialogs that keep favourite pictures and editors in the file database. FavortiesModi
 * lists and deletes entries of the kind chosen by the EditorsMode global; Favorties adds the shown
 * picture under a name; FrmSwitch adds an editor from a title and a chosen program path. Each
 * check reads the database back through targets() and through the host's record of menu rebuilds,
 * where kind 1 follows a favourites change and kind 2 an editors change.
 */
#include "tests/viewer/dialogs/DialogFixture.h"
#include "viewer/dialogs/FavortiesModi.h"
#include "viewer/dialogs/Favorties.h"
#include "viewer/dialogs/FrmSwitch.h"
#include "controls/chameleonButton.h"
#include "platform/database/FileDb.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace {

// FileName of every row of one kind, in the order rows() returns them.
QStringList targets(int kind)
{
    QStringList list;
    for (const database::FavouriteRow &r : database::rows(kind))
        list << r.FileName;
    return list;
}

class FavouriteDialogTest : public DialogTest {
protected:
    // EditorsMode is a global; resetting it keeps one test's mode from changing the list the next
    // test sees.
    void TearDown() override
    {
        EditorsMode = false;
        DialogTest::TearDown();
    }
};

TEST_F(FavouriteDialogTest, DeleteTakesOnlyTheSelectedEntry)
{
    // One target is a prefix of another and one holds an apostrophe, so each delete must match
    // only its exact entry.
    for (const char *t : {"/p/a.jpg", "/p/a.jpg2", "/p/o'k.jpg"})
        database::AddFavourite(database::kFavourites, QString::fromLatin1(t), QStringLiteral("n"));
    database::AddFavourite(database::kEditors, QStringLiteral("/usr/bin/ed"), QStringLiteral("ed"));
    FavortiesModi &d = dialog<FavortiesModi>();
    ASSERT_EQ(d.lstdata->topLevelItemCount(), 3);
    EXPECT_FALSE(d.chameleonButton1->Enabled());
    for (const char *t : {"/p/a.jpg2", "/p/o'k.jpg"}) {
        QTreeWidgetItem *item = d.lstdata->findItems(QString::fromLatin1(t), Qt::MatchExactly, 1).value(0);
        ASSERT_NE(item, nullptr);
        d.lstdata->setCurrentItem(item);
        // setCurrentItem alone does not fire itemClicked, so the signal is emitted by hand; the
        // delete button is enabled only after it.
        emit d.lstdata->itemClicked(item, 0);
        EXPECT_TRUE(d.chameleonButton1->Enabled());
        // Each delete greys the button again and rebuilds the favourites menu once, hence two
        // kind-1 rebuilds for two deletes.
        mouseUp(d.chameleonButton1, Qt::RightButton);
        EXPECT_FALSE(d.chameleonButton1->Enabled());
    }
    EXPECT_EQ(targets(database::kFavourites), QStringList{QStringLiteral("/p/a.jpg")});
    EXPECT_EQ(host.menusRebuilt, (QList<int>{1, 1}));
    // Delete again with nothing selected changes nothing.
    d.lstdata->clearSelection();
    // Called directly, the handler runs even though the button is greyed.
    d.chameleonButton1_MouseUp();
    EXPECT_EQ(targets(database::kFavourites), QStringList{QStringLiteral("/p/a.jpg")});
    EXPECT_EQ(targets(database::kEditors), QStringList{QStringLiteral("/usr/bin/ed")});
    EXPECT_TRUE(d.isLoaded());
}

TEST_F(FavouriteDialogTest, EditorsModeListsTheEditors)
{
    database::AddFavourite(database::kFavourites, QStringLiteral("/p/a.jpg"), QStringLiteral("a"));
    database::AddFavourite(database::kEditors, QStringLiteral("/usr/bin/ed"), QStringLiteral("ed"));
    EditorsMode = true;
    FavortiesModi &d = dialog<FavortiesModi>();
    ASSERT_EQ(d.lstdata->topLevelItemCount(), 1);
    EXPECT_EQ(d.lstdata->topLevelItem(0)->text(0), QStringLiteral("ed"));
    EXPECT_EQ(d.lstdata->topLevelItem(0)->text(1), QStringLiteral("/usr/bin/ed"));
    d.lstdata->setCurrentItem(d.lstdata->topLevelItem(0));
    d.chameleonButton1_MouseUp();
    EXPECT_TRUE(targets(database::kEditors).isEmpty());
    EXPECT_EQ(host.menusRebuilt, QList<int>{2});
}

TEST_F(FavouriteDialogTest, AddFavouriteNeedsAName)
{
    host.address = QStringLiteral("/p/O'Brien.png");
    Favorties &d = dialog<Favorties>();
    // The name box's starting text for this address; the address itself, apostrophe included,
    // becomes the stored FileName.
    EXPECT_EQ(d.Newname->text(), QStringLiteral("Image\"Info\""));
    d.Newname->setText(QStringLiteral("  "));
    click(d.Addok);
    EXPECT_EQ(responder->prompts.size(), 1);
    EXPECT_TRUE(targets(database::kFavourites).isEmpty());
    EXPECT_TRUE(d.isLoaded());
    d.Newname->setText(QStringLiteral("Brien"));
    // Alt+O on the name box triggers the add, which stores the address as FileName and the typed
    // name as Path, then unloads the dialog.
    key(d.Newname, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(targets(database::kFavourites), QStringList{QStringLiteral("/p/O'Brien.png")});
    EXPECT_EQ(database::rows(database::kFavourites).value(0).Path, QStringLiteral("Brien"));
    EXPECT_EQ(host.menusRebuilt, QList<int>{1});
    EXPECT_FALSE(d.isLoaded());
}

TEST_F(FavouriteDialogTest, AddEditorNeedsTitleAndPath)
{
    FrmSwitch &d = dialog<FrmSwitch>();
    d.SwitchName->setText(QStringLiteral("Draw"));
    // A title without a program path adds nothing and the dialog stays open.
    mouseUp(d.Command1, Qt::LeftButton);
    EXPECT_TRUE(d.isLoaded());
    responder->openAnswers = {{QStringLiteral("/usr/bin/draw prog")}};
    // The browse button fills Text1 from the scripted file-open answer, space included.
    mouseUp(d.Cmd_Explorer, Qt::RightButton);
    EXPECT_EQ(d.Text1->text(), QStringLiteral("/usr/bin/draw prog"));
    mouseUp(d.Command1, Qt::RightButton);
    EXPECT_EQ(targets(database::kEditors), QStringList{QStringLiteral("/usr/bin/draw prog")});
    EXPECT_EQ(host.menusRebuilt, QList<int>{2});
    EXPECT_FALSE(d.isLoaded());
}

} // namespace
