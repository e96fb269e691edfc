/*
 * Google Test cases that start the viewer's main window through the fixture and check its menus.
 * The first test holds a table of expected actions, each with its caption, shortcut and state as a
 * first start leaves them. The others trigger items or send events and then read back check marks,
 * stored settings through key(), and the prompts and modal dialogs the fixture's responder
 * records. Some tests pass stored settings to start(). The loop tests reset the form so that each
 * round builds a new one.
 */
#include "viewer/main/MainMenus.h"
#include "platform/clipboard/Clipboard.h"
#include "tests/viewer/main/ViewerMainFixture.h"

#include "controls/qrxPicViewer.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>

namespace {

// One expected action, looked up by object name. An empty shortcut string stands for no shortcut,
// and the three flags are compared with the action's state.
struct MenuRow {
    const char *name;
    QString caption;
    const char *shortcut;
    bool visible, enabled, checked;
};

// Some captions carry trailing spaces, and the comparison is exact. For example, "&Open" +
// blanks(13) is "&Open" followed by 13 spaces.
QString blanks(int n) { return QString(n, u' '); }

} // namespace

TEST_F(ViewerMainTest, MenuTreeAsTheWindowIsBuilt)
{
    // With no stored values, this is a first start, which decides the pane and pan-window rows
    // below.
    ProbeForm &f = start();
    const MenuRow rows[] = {
        {"optFile_0", "&Open" + blanks(13), "Ctrl+O", true, true, false},
        {"optFile_1", "&Save", "Ctrl+U", false, true, false},
        {"optFile_2", "Save a&s...", "Ctrl+S", true, true, false},
        {"optScreen_1", "Screen Current Window...", "F12", true, true, false},
        {"Dip_S_0", "", "", true, true, false}, // the first activation built the editors items; a separator has no text
        {"optEdit_0", "Undo", "Ctrl+Z", true, false, false}, // off until a file is open
        {"optEdit_18", "Preferences...", "", false, true, false},
        {"optView_0", "Zoom In" + blanks(11), "", true, true, false},
        {"optView_8", "Slowly", "", true, false, false},
        {"optView_11", "Assistant Preview", "F2", true, true, false}, // a first start has no pan window
        {"optView_16", "Hot Track", "Ctrl+H", true, true, false},
        {"optColor_0", "Sh&arpness...", "Ctrl+A", true, true, false},
        {"optSpeia", "Speia..." + blanks(15), "", true, true, false},
        {"optRemoveNoise", "Remove Noise...", "Ctrl+E", true, true, false},
        {"optOilPaint", "Oil Paint", "", false, true, false},
        {"optTools_3", "Browse" + blanks(16) + "ESC", "", true, true, false}, // a first start folds the panes
        {"optTools_4", "Main Toolbar", "", true, true, true},
        {"CmdLanguages_0", "Engilish", "", true, true, true},
        {"OptFav_0", "Add to Favorites" + blanks(11), "", true, false, false},
        {"CmdRightView_8", "Zoom Tool", "", false, true, false},
        {"CmdRight_12", "Add to Favorties...", "", true, false, false},
        {"Cmdslide_1", "Slide show filters", "", true, true, false},
        {"CmdHide", "Hide Browser", "", true, true, false},
    };
    // ASSERT_TRUE ends the whole test at the first missing action, because the later checks
    // dereference it.
    for (const MenuRow &r : rows) {
        QAction *a = f.findChild<QAction *>(QString::fromLatin1(r.name));
        ASSERT_TRUE(a) << r.name;
        EXPECT_EQ(a->text(), r.caption) << r.name;
        // An empty shortcut string gives an empty QKeySequence, so those rows assert that there is
        // no shortcut at all.
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(r.shortcut))) << r.name;
        EXPECT_EQ(a->isVisible(), r.visible) << r.name;
        if (r.visible) // a hidden action reports itself disabled
            EXPECT_EQ(a->isEnabled(), r.enabled) << r.name;
        EXPECT_EQ(a->isChecked(), r.checked) << r.name;
    }
    // Submenus are menus of their item's name; CmdRightView has no item 0.
    EXPECT_EQ(f.findChild<QMenu *>(QStringLiteral("optFile_10"))->title(), QStringLiteral("Capture"));
    // QList::value returns nullptr both for an empty slot and for an index past the end.
    EXPECT_EQ(f.Menus->group(QStringLiteral("CmdRightView")).value(0), nullptr);
    // The count takes in every entry the group list holds, including any null slots.
    EXPECT_EQ(f.Menus->group(QStringLiteral("optTools")).size(), 14);

    // The menu bar's top-level captions, with their mnemonic ampersands, must appear in this
    // order.
    QStringList bar;
    for (QAction *a : f.menuBar()->actions())
        bar << a->text();
    EXPECT_EQ(bar, QStringList({"&File", "&Edit", "&View", "&Image", "Fi&lters", "&Tools", "Fa&vorites", "&Help"}));
}

TEST_F(ViewerMainTest, AssistantPreviewTwiceLeavesPanviewOne)
{
    ProbeForm &f = start({{"Panview", "1"}}); // stored hidden: the load step keeps it hidden
    // Item 11 of optView is the Assistant Preview row from the table above.
    QAction *preview = f.Menus->item(QStringLiteral("optView"), 11);
    ASSERT_FALSE(preview->isChecked());
    // The first trigger ticks the preview and CmdRight item 10 and stores Panview as "0". The
    // second trigger clears the tick and stores "1" again, so the stored value is the inverse of
    // the tick.
    preview->trigger();
    EXPECT_TRUE(preview->isChecked());
    EXPECT_TRUE(f.Menus->item(QStringLiteral("CmdRight"), 10)->isChecked());
    EXPECT_EQ(key("Panview"), "0");
    preview->trigger();
    EXPECT_FALSE(preview->isChecked());
    EXPECT_EQ(key("Panview"), "1");
}

TEST_F(ViewerMainTest, WithoutAPictureOnlyTheSearchEditItemRuns)
{
    ProbeForm &f = start();
    // A zero width means no picture is loaded.
    ASSERT_EQ(f.PS1->PictureWidth(), 0);
    // Triggers every optEdit action except item 13, skipping null slots and separators, none of
    // which should act without a picture.
    for (QAction *a : f.Menus->group(QStringLiteral("optEdit")))
        if (a && !a->isSeparator() && a->objectName() != u"optEdit_13")
            a->trigger();
    EXPECT_TRUE(responder->prompts.isEmpty());
    EXPECT_TRUE(responder->modalDialogs.isEmpty());
    // Only the search item reaches a dialog, which the responder records by name as FrmFind.
    f.Menus->item(QStringLiteral("optEdit"), 13)->trigger();
    EXPECT_EQ(responder->modalDialogs, QStringList{QStringLiteral("FrmFind")});
}

TEST_F(ViewerMainTest, OneToolbarBandAlwaysStaysShown)
{
    ProbeForm &f = start();
    QAction *main = f.Menus->item(QStringLiteral("optTools"), 4), *recent = f.Menus->item(QStringLiteral("optTools"), 5);
    // Hiding the recent band while the main band is shown just unticks it.
    recent->trigger();
    EXPECT_FALSE(recent->isChecked());
    EXPECT_TRUE(main->isChecked());
    main->trigger(); // hiding the last band shows the other
    EXPECT_FALSE(main->isChecked());
    EXPECT_TRUE(recent->isChecked());
    main->trigger();
    EXPECT_TRUE(main->isChecked());
}

TEST_F(ViewerMainTest, LanguageItemsMoveTheMarkAndKeepTheChoiceForTheExit)
{
    // stored is the lang value before start, clicked is the CmdLanguages index triggered, and
    // ticked is the index expected to carry the mark. This covers both indexes from both stored
    // values.
    struct Row { int stored; int clicked; int ticked; };
    // The clicked item is the one ticked afterwards.
    for (const Row &r : {Row{0, 1, 1}, Row{0, 0, 0}, Row{1, 0, 0}, Row{1, 1, 1}}) {
        ProbeForm &f = start({{"lang", QString::number(r.stored)}});
        f.CmdLanguages[r.clicked]->trigger();
        EXPECT_TRUE(f.CmdLanguages[r.ticked]->isChecked()) << r.stored << r.clicked;
        EXPECT_FALSE(f.CmdLanguages[1 - r.ticked]->isChecked()) << r.stored << r.clicked;
        // The choice reaches the stored "lang" key only through QueryUnload.
        f.QueryUnload();
        EXPECT_EQ(key("lang"), QString::number(r.ticked));
        // Destroys the form so the next round's start() builds a fresh one with its own stored
        // value.
        form.reset();
    }
}

TEST_F(ViewerMainTest, TheStripOptionsPictureOpensTheStripPopup)
{
    ProbeForm &f = start();
    QWidget *options = f.ThumOptions.widget();
    QMenu *popup = f.Menus->menu(QStringLiteral("cmd_Bmenu"));
    ASSERT_FALSE(popup->isVisible());
    const QPointF at(2, 2);
    // The position is in the widget's coordinates, and the global position is mapped from it, so
    // the event lands at (2, 2) inside the options picture.
    QMouseEvent press(QEvent::MouseButtonPress, at, options->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, options->mapToGlobal(at), Qt::LeftButton, {}, {});
    QApplication::sendEvent(options, &press);
    EXPECT_FALSE(f.SplitterDragging); // no drag of the strip's bar
    // The popup opens on release, not on press.
    QApplication::sendEvent(options, &release);
    EXPECT_TRUE(popup->isVisible());
    QStringList items;
    for (QAction *a : popup->actions())
        items << a->text();
    EXPECT_EQ(items, QStringList({"Refresh", "Image Box", "Options"}));
    // Hiding the popup keeps it from staying open after the test.
    popup->hide();
}

TEST_F(ViewerMainTest, ActivationFollowsTheClipboardForPaste)
{
    ProbeForm &f = start();
    QAction *paste = f.Menus->item(QStringLiteral("optEdit"), 5);
    struct Row { bool picture; bool enabled; };
    // An 8x8 image on the clipboard should enable paste, and an emptied clipboard should disable
    // it.
    for (const Row &r : {Row{true, true}, Row{false, false}}) {
        if (r.picture) {
            QImage img(8, 8, QImage::Format_RGB32);
            img.fill(Qt::blue);
            ASSERT_TRUE(clipboard::setImage(img));
        } else {
            ASSERT_TRUE(clipboard::OpenClipboard());
            clipboard::EmptyClipboard();
            clipboard::CloseClipboard();
        }
        // Paste is re-evaluated only when the window gets an activation event, so each row sends
        // one.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&f, &activate);
        EXPECT_EQ(paste->isEnabled(), r.enabled) << r.picture;
    }
    // Clears the clipboard state the test left behind.
    clipboard::flushPersisted();
}

TEST_F(ViewerMainTest, CutPutsTheShownPictureOnTheClipboardAndUndoBringsItBack)
{
    ProbeForm &f = start();
    QImage img(12, 9, QImage::Format_RGB32);
    img.fill(QColor(10, 200, 30));
    f.PS1->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(img)));
    // Item 3 of optEdit is cut. It should place the whole 12x9 picture, with its exact colour, on
    // the clipboard.
    f.Menus->run(QStringLiteral("optEdit"), 3);
    const auto copied = clipboard::image();
    ASSERT_TRUE(copied.has_value());
    EXPECT_EQ(copied->size(), QSize(12, 9));
    EXPECT_EQ(copied->pixelColor(3, 3), QColor(10, 200, 30));
    // After the cut, undo restores the picture, so its width is 12 again.
    f.UndoPicture();
    EXPECT_EQ(f.PS1->PictureWidth(), 12);
    clipboard::flushPersisted();
}
