// The folder tree and the thumbnail strip show the folder the user is in: at
// the start, and after every file command that changes that folder.
#include "tests/viewer/main/ViewerMainFixture.h"
#include "viewer/dialogs/Form5rf.h"
#include "viewer/dialogs/Movefile.h"
#include "viewer/main/FolderFileList.h"
#include "viewer/main/MainMenus.h"
#include "viewer/main/OutputCommands.h"
#include "viewer/thumbnails/ThumbNailList.h"
#include "viewer/thumbnails/ThumbPage.h"
#include "controls/qrxPicViewer.h"
#include "platform/forms/Events.h"
#include "platform/forms/Numbers.h"
#include "tests/platform/codecs/CodecFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace {

QString makeDir(const testsupport::ProgramFolder &folder, const QString &name)
{
    const QString d = folder.root() + u'/' + name;
    EXPECT_TRUE(QDir().mkpath(d));
    return d;
}

QString picture(const QString &dir, const QString &name, QColor colour = Qt::red)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(colour);
    const QString path = dir + u'/' + name;
    EXPECT_TRUE(img.save(path));
    return path;
}

ThumbNailList &strip(Form1 &f) { return *static_cast<ThumbNailList *>(f.ThumBottom.widget()); }

QString treeFolder()
{
    QTreeView *tree = folderTreeView();
    return tree ? static_cast<QFileSystemModel *>(tree->model())->filePath(tree->currentIndex()) : QString();
}

// What the strip shows: its folder's names once every thumbnail is drawn.
QString shown(ThumbNailList &s)
{
    if (s.Loading)
        return QStringLiteral("(building)");
    for (int i = 0; i < s.File1.size(); ++i)
        if (!s.CellTable.value(i).drawn)
            return QStringLiteral("(%1 not drawn)").arg(s.File1[i]);
    return s.File1.join(u' ');
}

// The name of the file whose thumbnail carries the box, by the box's colour
// on the page; empty when none does.
QString marked(ThumbNailList &s)
{
    QString name;
    for (int i = 0; i < s.File1.size(); ++i) {
        const auto &c = s.CellTable.value(i);
        const ThumbPage *page = s.ThumbPage_.value(c.page);
        if (c.drawn && page && page->surface().pixelColor(c.left - 1, c.top - 1).rgb() == QColor(Qt::green).rgb())
            name += s.File1[i];
    }
    return name;
}

// Removes a file or a folder while a picture draws: at the first look from
// inside the nested loop the draw runs (once drawing says it draws, when
// other nested loops come before it).
class RemovedWhileDrawing {
public:
    explicit RemovedWhileDrawing(const QString &path, std::function<bool()> drawing = [] { return true; })
    {
        look_.setInterval(5);
        QObject::connect(&look_, &QTimer::timeout, [this, path, drawing] {
            if (!forms::inNestedLoop() || !drawing())
                return;
            look_.stop();
            removed_ = QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
        });
        look_.start();
    }
    bool removed() const { return removed_; }

private:
    QTimer look_;
    bool removed_ = false;
};

} // namespace

class StripFollowsTest : public RealViewerTest {
protected:
    // Waits until the strip shows want; says what it showed.
    void expectStrip(const QString &want, const char *when)
    {
        ThumbNailList &s = strip(*real);
        EXPECT_TRUE(testsupport::waitFor([&] { return shown(s) == want; }, 30000))
            << when << ": the strip shows \"" << shown(s).toStdString() << "\", not \"" << want.toStdString()
            << "\" (strip " << s.width() << "x" << s.height() << (s.isVisible() ? " shown" : " hidden")
            << ", collapsed " << real->ThumbStripCollapsed << ", " << s.CellsPerPage << " a page)";
        EXPECT_EQ(real->File1->ListCount(), want.isEmpty() ? 0 : want.count(u' ') + 1) << when;
    }
    // The picture has left with its folder: nothing shown or named, and the
    // list, the current folder and the tree on the folder that stands.
    void expectLeftFor(const QString &standing)
    {
        EXPECT_FALSE(real->PS1->findChild<QWidget *>("iDst")->isVisible()) << "the picture is still shown";
        EXPECT_EQ(real->Xiala->currentText().toStdString(), "");
        for (int i : {1, 6, 7, 8})
            EXPECT_EQ(real->StateBar[i]->text().toStdString(), "") << "status label " << i;
        EXPECT_EQ(real->File1->Path().toStdString(), standing.toStdString());
        EXPECT_EQ(CurrentFolderPath.toStdString(), standing.toStdString());
        EXPECT_TRUE(testsupport::waitFor([&] { return treeFolder() == standing; })) << treeFolder().toStdString();
    }
};

// A start with "atob" naming a picture chooses its folder in the tree and
// shows it in the strip, the picture's thumbnail marked; a folder is chosen
// as it stands; without a usable path the user's pictures folder is.
TEST_F(StripFollowsTest, StartChoosesTheFolderOfAtob)
{
    const QString pics = makeDir(folder, "pics");
    const QString b = picture(pics, "b.png");
    picture(pics, "a.png", Qt::blue);
    picture(pics, "c.png", Qt::blue);
    const QString mine = makeDir(folder, "home/Mine");
    EXPECT_TRUE(testsupport::writeFile(folder.root() + "/config/user-dirs.dirs",
                                       "XDG_PICTURES_DIR=\"" + mine.toUtf8() + "\"\n"));
    struct Case {
        const char *what;
        QString atob, folder, marked;
    } cases[] = {
        {"a picture", b, pics, "b.png"},
        {"a folder", pics, pics, ""},
        {"nothing (a first start)", QString(), mine, ""},
        {"a picture in a folder that is gone", folder.root() + "/gone/x.png", mine, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        startReal(c.atob.isEmpty() ? QMap<QString, QString>{} : QMap<QString, QString>{{"atob", c.atob}});
        EXPECT_EQ(treeFolder(), c.folder);
        EXPECT_EQ(CurrentFolderPath, c.folder);
        EXPECT_EQ(real->File1->Path(), c.folder);
        expectStrip(c.folder == pics ? "a.png b.png c.png" : "", c.what);
        EXPECT_EQ(marked(strip(*real)), c.marked);
        stop();
    }
}

// The box follows the picture shown as the user steps and as a slide show
// runs.
TEST_F(StripFollowsTest, TheMarkFollowsNextAndPrevious)
{
    const QString pics = makeDir(folder, "pics");
    for (const char *n : {"a.png", "b.png", "c.png"})
        picture(pics, QString::fromLatin1(n));
    Form1 &f = startReal({{"atob", pics + "/a.png"}});
    expectStrip("a.png b.png c.png", "at the start");
    EXPECT_EQ(marked(strip(f)), "a.png");
    f.File1->setListIndex(0);
    f.nextpic();
    EXPECT_EQ(marked(strip(f)), "b.png");
    f.nextpic();
    EXPECT_EQ(marked(strip(f)), "c.png");
    f.prevpic();
    EXPECT_EQ(marked(strip(f)), "b.png");
    // A slide show's step shows the slide the step before chose: c, then the
    // first file.
    f.stop_slideshow();
    f.Xiala->setEditText(pics + "/c.png");
    f.display_pic(false);
    EXPECT_EQ(marked(strip(f)), "c.png");
    f.display_pic(false);
    EXPECT_EQ(marked(strip(f)), "a.png");
}

// Each command that changes the shown folder changes the strip and the file
// list with it.
TEST_F(StripFollowsTest, TheStripFollowsEachFileCommand)
{
    const QString pics = makeDir(folder, "pics");
    const QString other = makeDir(folder, "other");
    struct Case {
        const char *command;
        std::function<void(Form1 &)> run;
        QString after;
    } cases[] = {
        {"Edit > Delete", [](Form1 &f) { f.Menus->run("optEdit", 6); }, "a.png c.png"},
        {"Edit > Rename",
         [&](Form1 &f) {
             responder->modalHook = [](QDialog &d) {
                 auto &rename = static_cast<Form5rf &>(d);
                 rename.Newname->setText("z.png");
                 rename.Command1_MouseUp();
             };
             f.Menus->run("optEdit", 11);
         },
         "a.png c.png z.png"},
        {"Edit > Move To",
         [&](Form1 &f) {
             responder->modalHook = [&](QDialog &d) {
                 auto &move = static_cast<Movefile &>(d);
                 move.Cb1->setText(other);
                 move.Command1_MouseUp();
             };
             f.Menus->run("optEdit", 9);
         },
         "a.png c.png"},
        {"Edit > Copy To into the folder from elsewhere",
         [&](Form1 &f) {
             f.Xiala->setEditText(picture(other, "d.png"));
             f.OpenAddressPath();
             responder->modalHook = [&](QDialog &d) {
                 auto &copy = static_cast<Movefile &>(d);
                 copy.Cb1->setText(pics);
                 copy.Command1_MouseUp();
             };
             f.Menus->run("optEdit", 8);
         },
         "a.png b.png c.png d.png"},
        {"File > Save As",
         [&](Form1 &f) {
             responder->saveAnswers.push_back(pics + "/e.png");
             ASSERT_TRUE(f.Output->SaveGIF());
         },
         "a.png b.png c.png e.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        for (const QString &name : QDir(pics).entryList(QDir::Files))
            QFile::remove(pics + u'/' + name);
        for (const char *n : {"a.png", "b.png", "c.png"})
            picture(pics, QString::fromLatin1(n));
        Form1 &f = startReal({{"atob", pics + "/b.png"}});
        expectStrip("a.png b.png c.png", "before");
        c.run(f);
        expectStrip(c.after, c.command);
        stop();
    }
}

// A deleted picture leaves the pane, the address box and the status bar; the
// next step opens the file after it.
TEST_F(StripFollowsTest, ADeletedPictureIsShownNoMore)
{
    const QString pics = makeDir(folder, "pics");
    for (const char *n : {"a.png", "b.png", "c.png"})
        picture(pics, QString::fromLatin1(n));
    Form1 &f = startReal({{"atob", pics + "/a.png"}});
    expectStrip("a.png b.png c.png", "at the start");
    f.File1->setListIndex(0);
    f.nextpic();
    ASSERT_EQ(f.Xiala->currentText(), pics + "/b.png");
    f.Menus->run("optEdit", 6);
    EXPECT_FALSE(QFile::exists(pics + "/b.png"));
    EXPECT_EQ(f.Xiala->currentText(), QString());
    EXPECT_EQ(f.StateBar[1]->text(), QString());
    EXPECT_EQ(CurrentFilePath, QString());
    EXPECT_FALSE(f.PS1->findChild<QWidget *>("iDst")->isVisible());
    EXPECT_FALSE(f.Menus->item("optEdit", 8)->isEnabled()) << "a command for an open file stays on";
    // Laid out again, the pane stays empty.
    f.resize(f.width() + 40, f.height() + 30);
    settle();
    EXPECT_FALSE(f.PS1->findChild<QWidget *>("iDst")->isVisible()) << "the picture came back with a resize";
    expectStrip("a.png c.png", "after the delete");
    EXPECT_EQ(marked(strip(f)), "");
    f.nextpic();
    EXPECT_EQ(f.Xiala->currentText(), pics + "/c.png");
    EXPECT_EQ(marked(strip(f)), "c.png");
}

// photo2.png shown; a picture of another folder handed over, the folder
// removed while the picture draws: the picture leaves with its folder, as
// it does when the folder goes after it was shown, and the tree, the list
// and the strip go to the nearest folder that stands.
TEST_F(StripFollowsTest, AHandOverWhoseFolderGoesWhileItDrawsLeavesWithIt)
{
    const QString pics = makeDir(folder, "pics");
    const QString photos = makeDir(folder, "pics/photos");
    const QString gone = makeDir(folder, "pics/gone");
    picture(pics, "top.png");
    const QString photo2 = picture(photos, "photo2.png");
    ASSERT_TRUE(testsupport::writeFile(gone + "/g_blue.emf", fixtures::oneColourSlowEmf(0x00FF0000)));
    Form1 &f = startReal({{"atob", photo2}});
    expectStrip("photo2.png", "at the start");

    const RemovedWhileDrawing removal(gone);
    EXPECT_TRUE(f.LinkExecute(gone + "/g_blue.emf")) << "a hand-over whose folder went was accepted";
    ASSERT_TRUE(removal.removed()) << "the folder was not removed while the picture drew";
    expectLeftFor(pics);
    expectStrip("top.png", "after the hand-over");
    f.nextpic();
    EXPECT_EQ(f.Xiala->currentText().toStdString(), (pics + "/top.png").toStdString());
}

// A start whose picture's folder is removed while the picture draws: the
// picture leaves with its folder, as a handed-over one does, and the tree,
// the list and the strip start in the nearest folder that stands.
TEST_F(StripFollowsTest, AStartPictureWhoseFolderGoesWhileItDrawsLeavesWithIt)
{
    const QString gone = makeDir(folder, "pics/gone");
    const QString sub = makeDir(folder, "pics/gone/sub");
    picture(gone, "left.png");
    const QString slow = sub + "/g_blue.emf";
    ASSERT_TRUE(testsupport::writeFile(slow, fixtures::oneColourSlowEmf(0x00FF0000)));
    // The start's earlier pauses come before the draw: the address box
    // names the picture once its load has begun.
    const RemovedWhileDrawing removal(sub, [&] { return real && real->Xiala->currentText() == slow; });
    Form1 &f = startReal({{"atob", slow}});
    ASSERT_TRUE(removal.removed()) << "the folder was not removed while the picture drew";
    expectLeftFor(gone);
    expectStrip("left.png", "after the start");
    EXPECT_EQ(marked(strip(f)), "");
    f.Menus->run("optView", 5); // View > Next
    EXPECT_EQ(f.Xiala->currentText().toStdString(), (gone + "/left.png").toStdString());
}

// A picture opened from the address box whose file is removed while it draws
// stays shown: the status bar names it with its own dimensions and no size,
// none of the picture shown before.
TEST_F(StripFollowsTest, APictureWhoseFileGoesWhileItDrawsIsDescribedByItsOwnFacts)
{
    const QString pics = makeDir(folder, "pics");
    const QString slow = pics + "/slow.emf";
    ASSERT_TRUE(testsupport::writeFile(slow, fixtures::oneColourSlowEmf(0x00FF0000)));
    Form1 &f = startReal({{"atob", picture(pics, "photo2.png")}});
    ASSERT_EQ(f.PS1->PictureWidth(), 40);

    const RemovedWhileDrawing removal(slow);
    f.Xiala->setEditText(slow);
    f.OpenAddressPath();
    ASSERT_TRUE(removal.removed()) << "the file was not removed while the picture drew";
    ASSERT_EQ(f.PS1->PictureWidth(), 4000);
    EXPECT_EQ(f.StateBar[1]->text().toStdString(), slow.toStdString());
    EXPECT_EQ(f.StateBar[6]->text().toStdString(), " Width: 4000 Pixel");
    EXPECT_EQ(f.StateBar[7]->text().toStdString(), " Height: 4000 Pixel");
    EXPECT_EQ(f.StateBar[8]->text().toStdString(), "");
}

// Fitted, the status bar gives the scale the picture is drawn at.
TEST_F(StripFollowsTest, FitShowsTheScaleDrawn)
{
    const QString pics = makeDir(folder, "pics");
    QImage img(4000, 3000, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(pics + "/big.png"));
    Form1 &f = startReal({{"atob", pics + "/big.png"}});
    EXPECT_EQ(f.StateBar[3]->text().trimmed(), "100%");
    f.PS1->setBestFitMode(true);
    const int drawn = f.PS1->findChild<QWidget *>("iDst")->width();
    ASSERT_GT(drawn, 0);
    ASSERT_LT(drawn, 4000);
    EXPECT_EQ(f.StateBar[3]->text().trimmed(), QStringLiteral("%1%").arg(forms::roundEven(drawn / 40.0)));
    f.PS1->setBestFitMode(false);
    EXPECT_EQ(f.StateBar[3]->text().trimmed(), "100%");
}

// Once the window has closed, a change in the folder builds nothing.
TEST_F(StripFollowsTest, AClosedWindowsStripStaysOffItsFolder)
{
    const QString pics = makeDir(folder, "pics");
    picture(pics, "a.png");
    Form1 &f = startReal({{"atob", pics + "/a.png"}});
    expectStrip("a.png", "at the start");
    f.QueryUnload();
    const QString off = strip(f).path();
    ASSERT_NE(off, pics);
    picture(pics, "b.png");
    testsupport::waitFor([] { return false; }, 3 * FolderFileList::kSettleMs);
    EXPECT_EQ(strip(f).path(), off);
    EXPECT_FALSE(strip(f).Loading);
}

// The shown picture deleted or moved away by another program leaves the
// pane, the address box and the status bar as Edit > Delete does; the next
// step opens the file after it.
TEST_F(StripFollowsTest, APictureAnotherProgramTakesAwayIsShownNoMore)
{
    const QString pics = makeDir(folder, "pics");
    const QString other = makeDir(folder, "other");
    const struct {
        const char *what;
        std::function<bool(const QString &)> takeAway;
    } cases[] = {
        {"deleted", [](const QString &p) { return QFile::remove(p); }},
        {"moved away", [&](const QString &p) { return QFile::rename(p, other + "/b.png"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(other + "/b.png");
        for (const char *n : {"a.png", "b.png", "c.png"})
            picture(pics, QString::fromLatin1(n));
        Form1 &f = startReal({{"atob", pics + "/b.png"}});
        expectStrip("a.png b.png c.png", "at the start");
        ASSERT_EQ(marked(strip(f)), "b.png");
        ASSERT_TRUE(c.takeAway(pics + "/b.png"));
        expectStrip("a.png c.png", c.what);
        EXPECT_EQ(f.Xiala->currentText(), QString());
        EXPECT_EQ(f.StateBar[1]->text(), QString());
        EXPECT_FALSE(f.PS1->findChild<QWidget *>("iDst")->isVisible()) << "the picture is still shown";
        EXPECT_EQ(marked(strip(f)), "");
        f.nextpic();
        EXPECT_EQ(f.Xiala->currentText(), pics + "/c.png");
        EXPECT_EQ(marked(strip(f)), "c.png");
        stop();
    }
}

// No change of the folder is taken in while a box (or any nested event
// loop) is open: it comes once the box is gone. The too-many-pages box comes
// once for the folder chosen, not again for its changes; choosing the folder
// again asks again.
TEST_F(StripFollowsTest, ChangesWaitForTheBoxAndRaiseNoBoxOfTheirOwn)
{
    const QString pics = makeDir(folder, "pics");
    for (int i = 0; i < 30; ++i)
        picture(pics, QStringLiteral("p%1.png").arg(i, 2, 10, QChar(u'0')));
    Form1 &f = startReal({{"atob", pics + "/p00.png"}});
    ThumbNailList &s = strip(f);
    EXPECT_TRUE(testsupport::waitFor([&] { return !s.Loading && s.CellTable.value(29).drawn; }, 30000));
    {
        forms::NestedLoop box;
        picture(pics, "p30.png");
        testsupport::waitFor([] { return false; }, FolderFileList::kMaxDelayMs + 3 * FolderFileList::kSettleMs);
        EXPECT_EQ(s.File1.size(), 30) << "a change was taken in inside a nested loop";
        EXPECT_EQ(f.File1->ListCount(), 30);
    }
    EXPECT_TRUE(testsupport::waitFor([&] { return s.File1.size() == 31 && f.File1->ListCount() == 31; }, 10000));

    // A folder that needs more pages than allowed.
    s.setMaxThumbnailpages(0);
    ASSERT_GT(s.CellsPerPage, 0);
    ASSERT_GE(31 / s.CellsPerPage, 1);
    responder->prompts.clear();
    // Chosen again, as from another folder.
    f.setFile1Path(Form1::emptyTempFolder());
    f.setFile1Path(pics);
    EXPECT_EQ(responder->prompts.size(), 1);
    for (int i = 31; i < 34; ++i) {
        picture(pics, QStringLiteral("p%1.png").arg(i));
        EXPECT_TRUE(testsupport::waitFor([&] { return s.File1.size() == i + 1; }, 10000)) << i;
    }
    EXPECT_EQ(responder->prompts.size(), 1) << "a change of the folder asked again";
    EXPECT_FALSE(s.CellTable.value(0).drawn);
    // A hand-over into it: its box comes after the answer.
    EXPECT_FALSE(f.LinkExecute(pics + "/p00.png"));
    EXPECT_TRUE(testsupport::waitFor([&] { return responder->prompts.size() == 2; })) << "the folder chosen again";
}

// Changes of the shown folder from outside and choosing it again: the file
// list and the strip hold one listing in one order, stepping goes through
// that order, and the folder shown afterwards is watched (a picture copied
// in joins the strip).
TEST_F(StripFollowsTest, FolderChangesKeepOneOrderAndTheWatch)
{
    const QString photos = makeDir(folder, "photos");
    const QString pics = photos + "/pics";
    picture(photos, "top.png");
    const auto remake = [&](const QString &name) {
        EXPECT_TRUE(QDir().mkpath(pics));
        picture(pics, name, Qt::blue);
    };
    const struct Case {
        const char *what;
        QStringList files;
        QString shown;
        std::function<void(Form1 &)> change;
        QString folderAfter, stripAfter;
        bool shownAfter; // the shown picture is still shown
        QString nextOpens;
    } cases[] = {
        {"the folder removed", {"a.png", "b.png"}, "b.png",
         [&](Form1 &) { ASSERT_TRUE(QDir(pics).removeRecursively()); },
         photos, "top.png", false, "top.png"},
        {"removed, made again with a picture copied in, and chosen again", {"a.png", "b.png"}, "b.png",
         [&](Form1 &f) {
             ASSERT_TRUE(QDir(pics).removeRecursively());
             EXPECT_TRUE(testsupport::waitFor([&] { return f.File1->Path() == photos; }, 30000));
             remake("c.png");
             SelectFolderTreePath(pics);
         },
         pics, "c.png", false, "c.png"},
        {"removed and made again at once", {"a.png", "b.png"}, "b.png",
         [&](Form1 &) {
             ASSERT_TRUE(QDir(pics).removeRecursively());
             remake("c.png");
         },
         pics, "c.png", false, "c.png"},
        {"chosen again before its change is taken in", {"a.png"}, "a.png",
         [&](Form1 &f) {
             picture(pics, "c.png");
             f.setFile1Path(pics);
             EXPECT_EQ(f.File1->ListCount(), 2) << "the folder chosen again was not listed";
         },
         pics, "a.png c.png", true, "c.png"},
        {"names that differ only in case", {"q.png", "p.png", "a.png", "P.png"}, "P.png", nullptr,
         pics, "a.png P.png p.png q.png", true, "p.png"},
        {"the shown one of two twins deleted", {"q.png", "p.png", "a.png", "P.png"}, "P.png",
         [&](Form1 &) { ASSERT_TRUE(QFile::remove(pics + "/P.png")); },
         pics, "a.png p.png q.png", false, "p.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(pics).removeRecursively();
        QFile::remove(photos + "/z.png");
        makeDir(folder, "photos/pics");
        for (const QString &name : c.files)
            picture(pics, name);
        Form1 &f = startReal({{"atob", pics + u'/' + c.shown}});
        ThumbNailList &s = strip(f);
        ASSERT_TRUE(testsupport::waitFor([&] { return s.File1.size() == c.files.size() && !s.Loading; }, 30000));
        if (c.change)
            c.change(f);
        EXPECT_TRUE(testsupport::waitFor([&] { return f.File1->Path() == c.folderAfter; }, 30000))
            << f.File1->Path().toStdString();
        expectStrip(c.stripAfter, c.what);
        EXPECT_EQ(treeFolder(), c.folderAfter);
        EXPECT_EQ(CurrentFolderPath, c.folderAfter);
        QStringList listed;
        for (int i = 0; i < f.File1->ListCount(); ++i)
            listed << f.File1->List(i);
        EXPECT_EQ(listed, s.File1) << "the list and the strip in two orders";
        EXPECT_EQ(f.Xiala->currentText(), c.shownAfter ? pics + u'/' + c.shown : QString());
        EXPECT_EQ(f.PS1->findChild<QWidget *>("iDst")->isVisible(), c.shownAfter);
        f.nextpic();
        EXPECT_EQ(f.Xiala->currentText(), c.folderAfter + u'/' + c.nextOpens);
        // The folder shown is watched.
        picture(c.folderAfter, "z.png", Qt::green);
        expectStrip(c.stripAfter + " z.png", "a picture copied in afterwards");
        stop();
    }
}
