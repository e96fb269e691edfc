#include "viewer/main/FavouriteMenus.h"
#include "viewer/main/MainMenus.h"
#include "tests/viewer/main/ViewerMainFixture.h"
#include "platform/database/FileDb.h"
#include "platform/shell/ShellOpen.h"

#include <QAction>
#include <QMenu>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>
#include <QLineEdit>

namespace {

// A main window that records what it is asked to open.
class OpenForm : public ProbeForm {
public:
    QStringList opened;
    void fileOpen(int, const QString &FileName) override { opened << FileName; }
};

class FavouritesTest : public ::testing::Test {
protected:
    testsupport::ProgramFolder folder;
    testsupport::ScopedResponder responder;
    std::unique_ptr<OpenForm> form;

    OpenForm &start()
    {
        EXPECT_TRUE(config::WriteConfigValue(QStringLiteral("1"), QStringLiteral("ass")));
        form = std::make_unique<OpenForm>();
        EXPECT_TRUE(form->Show());
        return *form;
    }
    QString file(const QString &name, const QByteArray &bytes = "x")
    {
        const QString path = folder.root() + QStringLiteral("/pics/") + name;
        EXPECT_TRUE(testsupport::writeFile(path, bytes));
        return path;
    }
};

// A favourite is found by its own row in its own kind: names with quotes
// and wildcards, and a recent file of the same name, lead nowhere else.
TEST_F(FavouritesTest, FavouriteOpensItsOwnPictureThroughFileOpen)
{
    const QString obrien = file(QStringLiteral("O'Brien.png")), percent = file(QStringLiteral("b.png"));
    database::AddFavourite(database::kRecentFiles, file(QStringLiteral("recent.png")), QStringLiteral("O'Brien"));
    database::AddFavourite(database::kFavourites, percent, QStringLiteral("_%"));
    database::AddFavourite(database::kFavourites, obrien, QStringLiteral("O'Brien"));
    OpenForm &f = start();
    f.W_menu(1);
    ASSERT_EQ(f.FavMenus->items(QStringLiteral("mnuFav")).size(), 2);
    f.FavMenus->items(QStringLiteral("mnuFav"))[1]->trigger();
    f.Menus->run(QStringLiteral("mnuFav"), 1);
    EXPECT_EQ(f.opened, (QStringList{obrien, percent}));
    EXPECT_TRUE(responder->prompts.isEmpty());

    // A picture gone since, or a row deleted since the menu was built: the
    // viewer says so and opens nothing.
    QFile::remove(obrien);
    database::deleteRow(database::kFavourites, database::rows(database::kFavourites).first().id);
    f.opened.clear();
    f.Menus->run(QStringLiteral("mnuFav"), 2);
    f.Menus->run(QStringLiteral("mnuFav"), 1);
    EXPECT_TRUE(f.opened.isEmpty());
    ASSERT_EQ(responder->prompts.size(), 2);
    EXPECT_TRUE(responder->prompts[0].contains(obrien));
    // The other rows stay.
    EXPECT_EQ(database::rows(database::kFavourites).size(), 1);
    EXPECT_EQ(database::rows(database::kRecentFiles).size(), 1);
}

// An editor starts with the shown file as exactly one argument.
TEST_F(FavouritesTest, EditorGetsTheShownFileAsOneArgument)
{
    const QString editor = file(QStringLiteral("editor.sh"), "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.args\"\n");
    QFile::setPermissions(editor, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString picture = file(QStringLiteral("my pic.png"));
    database::AddFavourite(database::kFavourites, picture, QStringLiteral("ed"));
    database::AddFavourite(database::kEditors, editor, QStringLiteral("ed"));
    OpenForm &f = start();
    f.W_switchMenu(2);
    f.Xiala->setEditText(picture);
    f.Menus->run(QStringLiteral("Dip_S"), 1);
    const QString args = editor + QStringLiteral(".args");
    const QByteArray expected = "1\n" + picture.toUtf8() + "\n";
    testsupport::waitFor([&] { return testsupport::fileBytes(args) == expected; });
    EXPECT_EQ(testsupport::fileBytes(args), expected);
    EXPECT_TRUE(f.opened.isEmpty());

    // A program that cannot start is reported.
    QFile::remove(editor);
    f.Menus->run(QStringLiteral("Dip_S"), 1);
    ASSERT_EQ(responder->prompts.size(), 1);
    EXPECT_TRUE(responder->prompts[0].contains(editor));
}

// The entry before the listed favourites and editors draws as a plain
// separator: the same pixels as a separator without text in a menu of the
// same width, font and colours.
TEST_F(FavouritesTest, FirstEntryOfTheListedMenusIsAPlainSeparator)
{
    database::AddFavourite(database::kFavourites, file(QStringLiteral("a.png")), QStringLiteral("pic"));
    database::AddFavourite(database::kEditors, file(QStringLiteral("ed.sh")), QStringLiteral("ed"));
    OpenForm &f = start();
    f.W_switchMenu(2);
    for (const char *group : {"mnuFav", "Dip_S"}) {
        SCOPED_TRACE(group);
        QAction *zero = f.Menus->item(QLatin1String(group), 0);
        ASSERT_NE(zero, nullptr);
        auto *menu = qobject_cast<QMenu *>(zero->parent());
        ASSERT_NE(menu, nullptr);
        menu->ensurePolished();
        menu->adjustSize();
        QMenu plain;
        plain.setFont(menu->font());
        plain.setPalette(menu->palette());
        plain.addAction(QStringLiteral("x")); // a leading separator would be collapsed
        QAction *line = plain.addSeparator();
        plain.addAction(QStringLiteral("y"));
        plain.ensurePolished();
        plain.setFixedWidth(menu->width());
        plain.adjustSize();
        const QRect row = menu->actionGeometry(zero), plainRow = plain.actionGeometry(line);
        ASSERT_EQ(row.size(), plainRow.size());
        const QImage shot = menu->grab(row).toImage(), expected = plain.grab(plainRow).toImage();
        EXPECT_EQ(shot.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
    }
}

// The address box lists the recent files, each opening listed; its text stays.
TEST_F(FavouritesTest, RecentFilesFillTheAddressList)
{
    OpenForm &f = start();
    f.Xiala->setEditText(QStringLiteral("/typed"));
    for (const char *p : {"/p/a.png", "/p/b.png", "/p/a.png"})
        database::AddFavourite(database::kRecentFiles, QString::fromLatin1(p), QStringLiteral("a"));
    database::AddFavourite(database::kFavourites, QStringLiteral("/p/fav.png"), QStringLiteral("fav"));
    f.LoadFavourites(3);
    ASSERT_EQ(f.Xiala->count(), 3);
    EXPECT_EQ(f.Xiala->itemText(0), QStringLiteral("/p/a.png"));
    EXPECT_EQ(f.Xiala->itemText(2), QStringLiteral("/p/a.png"));
    EXPECT_FALSE(f.Xiala->itemIcon(1).isNull());
    EXPECT_EQ(f.Xiala->currentText(), QStringLiteral("/typed"));
    EXPECT_EQ(f.opens, 0);

    // Choosing an entry opens it; Enter opens the typed path, once, and adds
    // nothing to the list.
    f.Xiala->setCurrentIndex(1);
    emit f.Xiala->activated(1);
    f.Xiala->setEditText(QStringLiteral("/typed/c.png"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(f.Xiala->lineEdit(), &enter);
    EXPECT_EQ(f.openedTexts, (QStringList{QStringLiteral("/p/b.png"), QStringLiteral("/typed/c.png")}));
    EXPECT_EQ(f.Xiala->count(), 3);
    EXPECT_EQ(CurrentFolderPath, QStringLiteral("/typed"));
}

// A click on the logo opens the maker's home page in the browser.
TEST_F(FavouritesTest, LogoOpensTheHomePage)
{
    OpenForm &f = start();
    QList<QUrl> opened;
    shell::setOpener([&](const QUrl &u) {
        opened << u;
        return true;
    });
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(f.Avi.widget(), &up);
    shell::setOpener({});
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QString::fromLatin1(MainMenus::kHomePage))});
}

} // namespace
