/*
 * Checks that menu commands open the right dialogs, as the user would see them. The fixture's
 * responder records the object name of each modal dialog in modalDialogs and each message in
 * prompts. Its modalHook runs while a dialog is open, so a test can read the dialog's fields
 * before it closes. Each case clears these records, runs one menu entry by group and index through
 * Menus->run, and compares what was shown. The last test adds database rows, builds the favourite
 * menus and checks the actions they list.
 */
#include "viewer/dialogs/Acquire.h"
#include "viewer/dialogs/FavortiesModi.h"
#include "viewer/dialogs/FrmBord.h"
#include "viewer/main/FavouriteMenus.h"
#include "viewer/dialogs/Movefile.h"
#include "platform/database/FileDb.h"
#include "viewer/dialogs/FrmFind.h"
#include "viewer/main/MainMenus.h"
#include "viewer/main/MainToolbar.h"
#include "tests/viewer/main/ViewerMainFixture.h"
#include "viewer/dialogs/frmMailSender.h"
#include "controls/qrxPicViewer.h"

#include <QAction>
#include <QLineEdit>

namespace {

// The commands that open the scan, mail and search dialogs show them modal
// (through the responder) with what they need filled in.
TEST_F(ViewerMainTest, DialogCommandsShowTheirDialogs)
{
    ProbeForm &f = start();
    f.Xiala->setEditText(QStringLiteral("/pics/a b.png"));
    QString attached;
    // The hook reads the mail dialog's attachment field while the dialog is still open; it should
    // hold the address box text set above.
    responder->modalHook = [&](QDialog &d) {
        if (auto *mail = qobject_cast<frmMailSender *>(&d))
            attached = mail->File->text();
    };
    // Each case gives a menu group, the item's index in it, and the object name expected in
    // modalDialogs; two different entries open the scan dialog.
    struct Case {
        const char *group;
        int index;
        const char *dialog;
    } cases[] = {{"optFile", 4, "frmMailSender"}, {"optFile", 5, "Acquire"}, {"CmdRightmdi", 2, "Acquire"},
                 {"optEdit", 13, "FrmFind"}};
    for (const Case &c : cases) {
        responder->modalDialogs.clear();
        f.Menus->run(QString::fromLatin1(c.group), c.index);
        // The group and index are printed with a failure, so the message names the entry that
        // failed.
        EXPECT_EQ(responder->modalDialogs, QStringList{QString::fromLatin1(c.dialog)}) << c.group << c.index;
    }
    EXPECT_EQ(attached, QStringLiteral("/pics/a b.png"));
    EXPECT_TRUE(responder->prompts.isEmpty());
    // Each closed again; the scan dialog stays loaded, hidden, for the
    // search dialog's banner.
    EXPECT_EQ(dialogIfCreated<FrmFind>(), nullptr);
    ASSERT_NE(dialogIfCreated<Acquire>(), nullptr);
    EXPECT_FALSE(dialogIfCreated<Acquire>()->isVisible());
}

TEST_F(ViewerMainTest, FileAndFavouriteCommandsShowTheirDialogs)
{
    ProbeForm &f = start();
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    f.PS1->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(img)));
    QStringList captions;
    QList<bool> modes;
    responder->modalHook = [&](QDialog &d) {
        captions << d.windowTitle();
        // The global is read while the dialog is shown: MoveFileMode for the Movefile dialog,
        // EditorsMode for every other one.
        modes << (d.objectName() == u"Movefile" ? MoveFileMode : EditorsMode);
    };
    struct Case {
        const char *group;
        int index;
        const char *dialog, *caption;
        bool mode;
    } cases[] = {
        {"optEdit", 8, "Movefile", "Copy to...", false},      {"optEdit", 9, "Movefile", "Move to...", true},
        {"CmdRightEdit", 1, "Movefile", "Move file...", true}, {"optEdit", 11, "Form5rf", "Rename File", false},
        {"OptFav", 1, "FavortiesModi", "Config Favorites Shortcut", false},
        {"Dip", 1, "FavortiesModi", "Config Favorites Shortcut", true},
        {"Dip", 0, "FrmSwitch", "Configure Editor...", true},
        {"OptFav", 0, "Favorties", "Add Factories...", true},
        {"optTools", 13, "FrmOptions", "Options", true},
        {"optImage", 6, "Form4", "Resize Images", true},
        {"Cmdrotate", 3, "frmRotate", "Rotate Canvas", true},
        {"optWinds", -1, "frmEffect", "", true},
    };
    for (const Case &c : cases) {
        responder->modalDialogs.clear();
        captions.clear();
        modes.clear();
        f.Menus->run(QString::fromLatin1(c.group), c.index);
        EXPECT_EQ(responder->modalDialogs, QStringList{QString::fromLatin1(c.dialog)}) << c.group << c.index;
        // value(0) gives an empty string if the hook never ran, so a dialog that was not shown
        // fails the check instead of reading past the list's end.
        EXPECT_EQ(captions.value(0), QString::fromLatin1(c.caption)) << c.group << c.index;
        EXPECT_EQ(modes.value(0), c.mode) << c.group << c.index;
    }
    EXPECT_TRUE(responder->prompts.isEmpty());
    // "Photo Frames" is modeless.
    f.Menus->run(QStringLiteral("optEdit"), 15);
    // A modeless dialog never reaches modalDialogs, so the check is that it was created and is
    // still visible.
    ASSERT_NE(dialogIfCreated<FrmBord>(), nullptr);
    EXPECT_TRUE(dialogIfCreated<FrmBord>()->isVisible());
}

TEST_F(ViewerMainTest, FavouriteMenusListTheRowsOfTheirKind)
{
    ProbeForm &f = start();
    database::AddFavourite(database::kFavourites, QStringLiteral("/p/a.jpg"), QStringLiteral("Tom & Jerry"));
    database::AddFavourite(database::kFavourites, QStringLiteral("/p/b.jpg"), QStringLiteral("b"));
    database::AddFavourite(database::kEditors, QStringLiteral("/usr/bin/ed"), QStringLiteral("ed"));
    f.W_switchMenu(2);
    const QList<QAction *> &fav = f.FavMenus->items(QStringLiteral("mnuFav"));
    ASSERT_EQ(fav.size(), 2);
    // In menu text a single & marks a shortcut letter, so the name "Tom & Jerry" must be stored
    // with the ampersand doubled.
    EXPECT_EQ(fav[0]->text(), QStringLiteral("Tom && Jerry"));
    // Object names count from 1, so the second favourite is mnuFav_2.
    EXPECT_EQ(fav[1]->objectName(), QStringLiteral("mnuFav_2"));
    ASSERT_EQ(f.FavMenus->items(QStringLiteral("Dip_S")).size(), 1);
    // Entry 0 of the mnuFav group is the separator placed before the listed rows.
    EXPECT_TRUE(f.Menus->item(QStringLiteral("mnuFav"), 0)->isSeparator());
    // A rebuild after a delete shrinks the menu.
    database::deleteRow(database::kFavourites, database::rows(database::kFavourites).first().id);
    // The menu is rebuilt only by this call; with the first row deleted, only "b" remains.
    f.W_menu(1);
    ASSERT_EQ(f.FavMenus->items(QStringLiteral("mnuFav")).size(), 1);
    EXPECT_EQ(f.FavMenus->items(QStringLiteral("mnuFav"))[0]->text(), QStringLiteral("b"));
}

} // namespace
