// Opening pictures and media, stepping through a folder, and the open dialog,
// on a real main window with real files.
#include "viewer/main/FileOpener.h"
#include "viewer/main/FolderFileList.h"
#include "viewer/main/FolderTree.h"
#include "viewer/main/Form1.h"
#include "controls/ICDLG_FileOpenSaveHandler.h"
#include "viewer/main/Startup.h"
#include "viewer/main/OpenDialog.h"
#include "tests/support/TestSupport.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/database/FileDb.h"
#include "platform/forms/Error.h"
#include "platform/forms/FileListBox.h"
#include "platform/media/FlashPlayer.h"
#include "platform/media/MediaPlayer.h"
#include "platform/profile/ConfigFile.h"
#include "controls/qrxPicViewer.h"
#include "platform/shell/ShellOpen.h"

#include <Magick++.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

#include <functional>

namespace {

// A main window that notes what it hands to the parts still to come.
class OpeningForm : public Form1 {
public:
    int recent = 0, commandStates = 0, undoResets = 0;
    std::function<void()> onRecord;
    void AddFavourite(int kind, const QString &FileName, const QString &Path) override
    {
        recent += kind == 3;
        if (onRecord)
            onRecord();
        Form1::AddFavourite(kind, FileName, Path);
    }
    void UpdateCommandStates(bool) override { ++commandStates; }
    void ResetUndo() override { ++undoResets; }
};

class OpeningTest : public ::testing::Test {
protected:
    testsupport::ProgramFolder folder;
    testsupport::ScopedResponder responder;
    std::unique_ptr<OpeningForm> form;
    QStringList documentsOpened;

    void SetUp() override
    {
        EXPECT_TRUE(config::WriteConfigValue(QStringLiteral("1"), QStringLiteral("ass")));
        shell::setOpener([this](const QUrl &u) {
            documentsOpened << u.toLocalFile();
            return true;
        });
        form = std::make_unique<OpeningForm>();
        ASSERT_TRUE(form->Show());
        form->SetLoad();
        form->undoResets = form->recent = form->commandStates = 0;
    }
    void TearDown() override
    {
        shell::setOpener({});
        form.reset();
    }
    QString dir(const QString &name) const
    {
        const QString d = folder.root() + u'/' + name;
        QDir().mkpath(d);
        return d;
    }
    // A picture of w x h pixels in one colour, written in the format of its name.
    static QString picture(const QString &path, int w, int h, QColor c = Qt::red)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        const codecs::PictureFormat f = codecs::formatFromExtension(path);
        EXPECT_TRUE(codecs::writePictureFile(img, path, f == codecs::PictureFormat::Unknown ? codecs::PictureFormat::Bmp : f));
        return path;
    }
    QSize shown() const { return {form->PS1->PictureWidth(), form->PS1->PictureHeight()}; }
    QString address() const { return form->Xiala->currentText(); }
    void openAddress(const QString &path)
    {
        form->Xiala->setEditText(path);
        form->OpenAddressPath();
    }
    QString status(int i) const { return form->StateBar[i]->text(); }
};

} // namespace

TEST(FormatFileSize, WritesBytesKbAndMb)
{
    struct Case {
        int64_t size;
        const char *text;
    } cases[] = {{0, "0 Bytes"},         {1024, "1024 Bytes"},   {1025, "1.00 Kb"},       {1536, "1.5 Kb"},
                 {2048, "2 Kb"},         {1048576, "1024 Kb"},   {5000000, "4.76 Mb"},    {1048577, "1.00 Mb"},
                 {int64_t(5) << 32, "20480 Mb"}};
    for (const Case &c : cases)
        EXPECT_EQ(Form1::FormatFileSize(c.size).toStdString(), c.text) << c.size;
}

// The slide show counts a folder's pictures as the list shows them.
TEST_F(OpeningTest, FolderFilesAreCountedAsTheListShowsThem)
{
    const QString d = dir("count"), other = dir("other");
    for (const QString &folder : {d, other}) {
        picture(folder + "/A.JPG", 10, 10);
        picture(folder + "/b.png", 10, 10);
        QFile(folder + "/notes.txt").open(QIODevice::WriteOnly);
        QDir().mkpath(folder + "/c.png");
    }
    form->setFile1Path(d);
    EXPECT_EQ(form->CountFolderFiles(d), 2);
    EXPECT_EQ(form->CountFolderFiles(other), 2);
    EXPECT_EQ(form->CountFolderFiles(other + "/missing"), 0);
}

// Three pictures step 1, 2, 3; a fourth step opens nothing and clears the
// selection; the next starts again at the first.
TEST_F(OpeningTest, NextStepsThroughTheFolderThenStops)
{
    const QString d = dir("three");
    picture(d + "/a.bmp", 10, 10);
    picture(d + "/b.png", 20, 10);
    picture(d + "/c.jpg", 30, 10);
    QFile(d + "/notes.txt").open(QIODevice::WriteOnly);
    form->setFile1Path(d);
    ASSERT_EQ(form->File1->ListCount(), 3);
    EXPECT_EQ(form->folderFileList().SlideCount, 3);
    for (int w : {10, 20, 30}) {
        form->nextpic();
        EXPECT_EQ(shown(), QSize(w, 10));
    }
    EXPECT_EQ(address(), d + "/c.jpg");
    form->nextpic();
    EXPECT_EQ(form->File1->ListIndex(), -1);
    EXPECT_EQ(shown(), QSize(30, 10));
    form->nextpic();
    EXPECT_EQ(shown(), QSize(10, 10));
    EXPECT_EQ(form->undoResets, 5 - 1); // every open but the failed one
}

// Back from the first file opens nothing; the next "previous" selects the
// last file without opening it; the one after opens the file before it.
TEST_F(OpeningTest, PreviousPastTheFirstSelectsTheLastWithoutOpening)
{
    const QString d = dir("back");
    picture(d + "/a.bmp", 10, 10);
    picture(d + "/b.bmp", 20, 10);
    picture(d + "/c.bmp", 30, 10);
    form->setFile1Path(d);
    form->nextpic(); // a
    form->prevpic();
    EXPECT_EQ(form->File1->ListIndex(), -1);
    EXPECT_EQ(shown(), QSize(10, 10));
    EXPECT_TRUE(responder->prompts.isEmpty()); // a folder is no broken file
    form->prevpic();
    EXPECT_EQ(form->File1->ListIndex(), 2);
    EXPECT_EQ(shown(), QSize(10, 10));
    form->prevpic();
    EXPECT_EQ(shown(), QSize(20, 10));
}

// The formats Qt lacks come through the codecs, from both entry points.
TEST_F(OpeningTest, PsdAndTgaOpen)
{
    const QString d = dir("formats");
    picture(d + "/t.tga", 12, 7);
    {
        Magick::Image img(Magick::Geometry(9, 5), Magick::Color("blue"));
        img.magick("PSD");
        img.write((d + "/p.psd").toStdString());
    }
    struct Case {
        const char *name;
        QSize size;
    } cases[] = {{"t.tga", {12, 7}}, {"p.psd", {9, 5}}};
    for (const Case &c : cases) {
        form->PS1->Clear();
        openAddress(d + "/" + c.name);
        EXPECT_EQ(shown(), c.size) << c.name;
        form->fileOpen(0, d + "/" + c.name);
        EXPECT_EQ(shown(), c.size) << c.name;
        EXPECT_EQ(status(1), QStringLiteral("     ") + c.name);
    }
    QApplication::processEvents();
    EXPECT_EQ(form->recent, 2);
    EXPECT_TRUE(responder->prompts.isEmpty());
}

// A broken file says so and changes nothing: the picture, the current file,
// the undo store, the recent list and the command states stay.
TEST_F(OpeningTest, ABrokenFileShowsTheMessageAndChangesNothing)
{
    const QString d = dir("broken");
    const QString good = picture(d + "/good.png", 14, 3);
    form->fileOpen(0, good);
    QApplication::processEvents();
    const int recent = form->recent, states = form->commandStates, resets = form->undoResets;
    QFile bad(d + "/bad.jpg");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("this is no picture at all");
    bad.close();
    form->fileOpen(1, bad.fileName());
    openAddress(bad.fileName());
    QApplication::processEvents();
    EXPECT_EQ(responder->prompts, QStringList(2, "Unexpected error loading image:\n" + bad.fileName()));
    EXPECT_EQ(shown(), QSize(14, 3));
    EXPECT_EQ(CurrentFilePath, good);
    EXPECT_EQ(form->recent, recent);
    ASSERT_EQ(database::rows(database::kRecentFiles).size(), 1);
    EXPECT_EQ(database::rows(database::kRecentFiles)[0].FileName, good);
    EXPECT_EQ(form->commandStates, states);
    EXPECT_EQ(form->undoResets, resets);
    // A path that is no file at all is passed over in silence.
    openAddress(d + "/missing.jpg");
    EXPECT_EQ(responder->prompts.size(), 2);
    // A slide show passes over it without a box.
    form->Xiala->setEditText(bad.fileName());
    form->display_pic(false);
    EXPECT_EQ(responder->prompts.size(), 2);
    EXPECT_EQ(shown(), QSize(14, 3));
    openAddress(bad.fileName());
    EXPECT_EQ(responder->prompts.size(), 3);
}

// Address texts are paths, never commands; odd names open as they stand.
TEST_F(OpeningTest, AddressTextsAreOnlyPaths)
{
    const QString work = dir("cwd");
    const QString old = QDir::currentPath();
    QDir::setCurrent(work);
    openAddress("|touch vistrel-made-x");
    openAddress("$(touch vistrel-made-y).jpg");
    QDir::setCurrent(old);
    for (const QString &where : {work, folder.path(), folder.path() + "/temp", QDir::tempPath()})
        for (const char *f : {"vistrel-made-x", "vistrel-made-y"})
            EXPECT_FALSE(QFileInfo::exists(where + "/" + f)) << where.toStdString();

    const QString odd = picture(dir("odd") + "/a'b\"c;$(x).jpg", 8, 6);
    openAddress(odd);
    EXPECT_EQ(shown(), QSize(8, 6));
    form->fileOpen(0, odd);
    EXPECT_EQ(CurrentFilePath, odd);
}

// A picture wider or taller than 3000 pixels opens at its full size from the
// address box as from the strip, and the status bar gives the file's size.
TEST_F(OpeningTest, LargePicturesOpenAtFullSize)
{
    const QString d = dir("large");
    const QSize sizes[] = {{3001, 100}, {100, 3004}, {4000, 3000}};
    for (const char *ext : {"bmp", "jpg"})
        for (const QSize size : sizes) {
            const QString p =
                picture(QStringLiteral("%1/%2x%3.%4").arg(d).arg(size.width()).arg(size.height()).arg(ext),
                        size.width(), size.height());
            openAddress(p);
            EXPECT_EQ(shown(), size) << p.toStdString();
            EXPECT_EQ(status(6), QStringLiteral(" Width: %1 Pixel").arg(size.width()));
            EXPECT_EQ(status(7), QStringLiteral(" Height: %1 Pixel").arg(size.height()));
            form->fileOpen(0, p);
            EXPECT_EQ(shown(), size) << p.toStdString();
        }
}

TEST_F(OpeningTest, StatusBarDescribesTheFileAndZoom)
{
    const QString p = picture(dir("status") + "/s.bmp", 40, 30);
    openAddress(p);
    EXPECT_EQ(status(1), p);
    EXPECT_EQ(status(6), " Width: 40 Pixel");
    EXPECT_EQ(status(7), " Height: 30 Pixel");
    EXPECT_EQ(status(8), " Size: " + Form1::FormatFileSize(QFileInfo(p).size()));
    form->PS1->setZoomFactor(2);
    EXPECT_EQ(status(3), "      200%");
}

// Web pages go to the browser only when they are plain existing files;
// applications written as pages never do. Media play in the media player,
// Flash movies are said to be unplayable.
TEST_F(OpeningTest, MediaAndWebPagesGoWhereTheyBelong)
{
    const QString d = dir("media");
    for (const char *f : {"page.htm", "app.hta", "song.wav", "movie.swf"}) {
        QFile file(d + "/" + f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    form->fileOpen(0, d + "/page.htm");
    form->fileOpen(0, d + "/app.hta");
    form->fileOpen(0, d + "/gone.html");
    EXPECT_EQ(documentsOpened, QStringList{d + "/page.htm"});
    EXPECT_EQ(address(), d + "/page.htm");

    form->show();
    form->fileOpen(0, d + "/song.wav");
    EXPECT_TRUE(form->MediaPlayer1.widget()->isVisibleTo(form.get()));
    EXPECT_FALSE(form->ShockwaveFlash1.widget()->isVisibleTo(form.get()));
    EXPECT_EQ(form->mediaPlayer()->FileName(), d + "/song.wav");
    form->fileOpen(0, d + "/movie.swf");
    EXPECT_TRUE(form->ShockwaveFlash1.widget()->isVisibleTo(form.get()));
    EXPECT_FALSE(form->MediaPlayer1.widget()->isVisibleTo(form.get()));
    EXPECT_EQ(form->flashPlayer()->Movie(), d + "/movie.swf");
    EXPECT_TRUE(responder->prompts.isEmpty());
}

// An open asked for while one runs (a second click during the first's
// pending events) is refused, not nested.
TEST_F(OpeningTest, ASecondOpenDuringTheFirstIsRefused)
{
    const QString d = dir("busy");
    const QString a = picture(d + "/a.bmp", 10, 10), b = picture(d + "/b.bmp", 20, 10);
    QTimer::singleShot(0, form.get(), [&] { form->fileOpen(1, b); });
    form->fileOpen(0, a);
    QApplication::processEvents();
    EXPECT_EQ(shown(), QSize(10, 10));
    EXPECT_EQ(CurrentFilePath, a);
    EXPECT_EQ(form->recent, 1);
}

// A picture opened from the strip is painted before it is written to the
// recent files: the database write waits behind the pane's paint.
TEST_F(OpeningTest, TheRecentEntryIsWrittenAfterThePaint)
{
    const QString a = picture(dir("paint") + "/a.jpg", 40, 30);
    form->show();
    QApplication::processEvents();
    struct PaintCounter : QObject {
        QWidget *pane;
        int count = 0;
        explicit PaintCounter(QWidget *p) : pane(p) { qApp->installEventFilter(this); }
        bool eventFilter(QObject *o, QEvent *e) override
        {
            auto *w = qobject_cast<QWidget *>(o);
            if (e->type() == QEvent::Paint && w && (w == pane || pane->isAncestorOf(w)))
                ++count;
            return false;
        }
    } paints(form->PS1);
    int paintsAtRecord = -1;
    form->onRecord = [&] { paintsAtRecord = paints.count; };
    form->fileOpen(0, a);
    EXPECT_TRUE(database::rows(database::kRecentFiles).isEmpty());
    QApplication::processEvents();
    ASSERT_EQ(database::rows(database::kRecentFiles).size(), 1);
    EXPECT_EQ(database::rows(database::kRecentFiles)[0].FileName, a);
    EXPECT_GT(paintsAtRecord, 0);
    EXPECT_EQ(shown(), QSize(40, 30));
}

TEST_F(OpeningTest, HotTrackingOpensEachHoveredFileOnce)
{
    const QString d = dir("hot");
    const QString a = picture(d + "/a.bmp", 10, 10), b = picture(d + "/b.bmp", 20, 10);
    form->optView[16]->setChecked(true);
    form->ThumBottom_ThumbMove(1, 1, 0, a);
    form->ThumBottom_ThumbMove(2, 2, 0, a);
    QApplication::processEvents();
    EXPECT_EQ(form->recent, 1);
    form->ThumBottom_ThumbMove(3, 3, 1, b);
    QApplication::processEvents();
    EXPECT_EQ(form->recent, 2);
    EXPECT_EQ(shown(), QSize(20, 10));
    // Without hot tracking a hover only describes the file.
    form->optView[16]->setChecked(false);
    form->ThumBottom_ThumbMove(1, 1, 0, a);
    QApplication::processEvents();
    EXPECT_EQ(form->recent, 2);
    EXPECT_EQ(status(1), a);
}

// One choice opens it and keeps its folder; several become the steps of
// "next"; a long selection is no cancel; a cancel keeps the folder.
TEST_F(OpeningTest, OpenDialogOpensOneOrStepsThroughSeveral)
{
    const QString d = dir("chosen");
    const QString a = picture(d + "/a.bmp", 10, 10), b = picture(d + "/b.bmp", 20, 10), c = picture(d + "/c.bmp", 30, 10);
    responder->openAnswers.push_back({a});
    form->ShowOpenDialog();
    EXPECT_EQ(shown(), QSize(10, 10));
    EXPECT_EQ(config::ReadConfigValue(config::kSection, "fileopens"), d + "/");
    EXPECT_TRUE(responder->lastOpenRequest.multiSelect);
    EXPECT_EQ(responder->lastOpenRequest.title, "Select one or more files");
    // The preview showed the selection with its details.
    EXPECT_TRUE(form->openDialog().lblPictureTitle->text().contains("Width: 10 Pixel\r\nHeight: 10 Pixel"));
    EXPECT_TRUE(form->openDialog().lblPictureTitle->text().startsWith("File Name: " + a + "\r\n"));

    responder->openAnswers.push_back({a, b, c});
    form->ShowOpenDialog();
    EXPECT_EQ(shown(), QSize(10, 10));
    form->nextpic();
    EXPECT_EQ(shown(), QSize(20, 10));
    form->nextpic();
    EXPECT_EQ(shown(), QSize(30, 10));
    form->nextpic();
    EXPECT_EQ(shown(), QSize(30, 10));

    // Cancelled: the folder stays as it was.
    EXPECT_TRUE(config::WriteConfigValue(d, "fileopens"));
    responder->openAnswers.push_back({});
    form->ShowOpenDialog();
    EXPECT_EQ(config::ReadConfigValue(config::kSection, "fileopens"), d);

    // Far more than 255 characters of names.
    QStringList many;
    const QString longDir = dir("long");
    for (int i = 0; i < 40; ++i)
        many << picture(QStringLiteral("%1/a-rather-long-picture-name-%2.bmp").arg(longDir).arg(i), 5 + i, 5);
    responder->openAnswers.push_back(many);
    form->ShowOpenDialog();
    EXPECT_EQ(shown(), QSize(5, 5));
    EXPECT_EQ(form->folderFileList().MultiSelectFiles.size(), 41);
}

TEST(ICDLG_FileOpenSaveHandler, SplitsChoicesAndChecksItsOwner)
{
    testsupport::ScopedResponder responder;
    ICDLG_FileOpenSaveHandler h;
    EXPECT_FALSE(h.Show(2));
    EXPECT_TRUE(responder->prompts.isEmpty());

    h.setFlags(0x81204);
    responder->openAnswers.push_back({"/pics/one.jpg"});
    ASSERT_TRUE(h.Show(0));
    EXPECT_EQ(h.FileCount(), 1);
    EXPECT_EQ(h.SelectedPath(), "/pics/");
    EXPECT_EQ(h.GetNextFileName(1), h.FileName());

    responder->openAnswers.push_back({"/pics/a.jpg", "/pics/b.jpg", "/pics/c.jpg"});
    ASSERT_TRUE(h.Show(0));
    EXPECT_EQ(h.FileCount(), 3);
    EXPECT_EQ(h.SelectedPath(), "/pics");
    EXPECT_EQ(h.FileName(), "/pics/a.jpg");
    EXPECT_EQ(h.GetNextFileName(2), "/pics/b.jpg");

    struct Case {
        const char *path, *ext;
    } cases[] = {{"photo.jpeg", ""}, {"a.jpg", "jpg"}, {".jpg", ""}, {"noext", ""}, {" x.t ", "t"}};
    for (const Case &c : cases)
        EXPECT_EQ(ICDLG_FileOpenSaveHandler::PathExtension(c.path).toStdString(), c.ext) << c.path;

    h.setHWndOwner(0);
    quintptr closed = 0;
    {
        QWidget w;
        closed = w.winId();
        h.setHWndOwner(closed);
    }
    try {
        h.setHWndOwner(closed);
        ADD_FAILURE() << "a closed window was taken";
    } catch (const forms::Error &e) {
        EXPECT_EQ(e.number(), ICDLG_FileOpenSaveHandler::kInvalidWindowHandle);
        EXPECT_EQ(e.description(), "Invalid window handle");
    }
}

TEST(ICDLG_FileOpenSaveHandler, RaisesPreviewItemChangedOnEverySelection)
{
    testsupport::ScopedResponder responder;
    ICDLG_FileOpenSaveHandler h;
    QWidget panel;
    h.setPreviewObject(&panel);
    h.setShowPreview(true);
    h.setCenterDialog(true);
    QList<QStringList> events;
    QObject::connect(&h, &ICDLG_FileOpenSaveHandler::PreviewItemChanged,
                     [&](const QString &n, const QString &t) { events << QStringList{n, t}; });
    responder->openAnswers.push_back({"/p/a.jpg"});
    h.Show(0);
    const QList<QStringList> want{{"", ""}, {"/p/a.jpg", "jpg"}, {"", ""}};
    EXPECT_EQ(events, want);
    EXPECT_EQ(responder->lastOpenRequest.preview, &panel);
}

// A sound the media player cannot play says so in words about media, from
// the strip and from the address box alike; nothing speaks of an image.
TEST_F(OpeningTest, ASoundThePlayerCannotPlayIsNamedAsMedia)
{
    const QString song = dir("media") + "/song.wav";
    ASSERT_TRUE(testsupport::writeFile(song, "this is no sound"));
    const struct {
        const char *way;
        std::function<void()> open;
    } cases[] = {
        {"strip", [&] { form->fileOpen(0, song); }},
        {"address box", [&] { openAddress(song); }},
    };
    form->show();
    for (const auto &c : cases) {
        responder->prompts.clear();
        c.open();
        ASSERT_TRUE(testsupport::waitFor([&] { return !responder->prompts.isEmpty(); }, 10000)) << c.way;
        EXPECT_EQ(responder->prompts.size(), 1) << c.way;
        EXPECT_TRUE(responder->prompts[0].contains("media player cannot play")) << c.way;
        EXPECT_TRUE(responder->prompts[0].contains(song)) << c.way;
        EXPECT_EQ(form->mediaPlayer()->FileName(), song) << c.way;
    }
}
