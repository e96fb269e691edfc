// Next and previous go on from the picture shown, however it came to be
// shown, and from where it stood once it has gone; what names the shown
// picture names the one now shown.
#include "tests/viewer/main/ViewerMainFixture.h"
#include "viewer/main/FilterHandOver.h"
#include "viewer/main/FolderFileList.h"
#include "viewer/main/KeyTable.h"
#include "viewer/main/MainMenus.h"
#include "viewer/main/MainToolbar.h"
#include "viewer/main/OutputCommands.h"
#include "viewer/main/SlideShowPlayer.h"
#include "viewer/thumbnails/ThumbNailList.h"
#include "controls/chameleonButton.h"
#include "controls/qrxPicViewer.h"
#include "platform/forms/Responder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QWindow>

#include <functional>

// Five pictures a.png to e.png in one folder, each 10 pixels wider than the
// one before, and the real main window started as the program starts it.
class SteppingTest : public RealViewerTest {
protected:
    QString pics;

    void SetUp() override
    {
        pics = folder.root() + "/pics";
        ASSERT_TRUE(QDir().mkpath(pics));
        for (char c = 'a'; c <= 'e'; ++c)
            picture(c);
    }
    QString pic(char c) const { return pics + u'/' + QChar(c) + QStringLiteral(".png"); }
    void picture(char c) const { picture(pic(c), 10 * (c - 'a' + 1)); }
    static void picture(const QString &path, int width)
    {
        QImage img(width, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        EXPECT_TRUE(img.save(path));
    }
    Form1 &startWith(const QString &atob) { return startReal({{"atob", atob}}); }
    // The picture shown, by its width: 'a' to 'e', '-' for an empty pane.
    char shown() const
    {
        const QWidget *surface = real->PS1->findChild<QWidget *>("iDst", Qt::FindDirectChildrenOnly);
        return surface->isHidden() ? '-' : char('a' + real->PS1->PictureWidth() / 10 - 1);
    }
    // A key pressed as it reaches the window: to what holds its focus.
    void press(Qt::Key key)
    {
        const QString text = QKeySequence(key).toString().toLower();
        for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(t, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(real->windowHandle(), &e);
        }
    }
    // The folder's change taken in: the list holds count files.
    void expectListed(int count)
    {
        EXPECT_TRUE(testsupport::waitFor([&] { return real->File1->ListCount() == count; }, 30000))
            << real->File1->ListCount() << " files listed, not " << count;
    }
};

// Whichever way c came to be shown, "d" opens d and "a" opens b.
TEST_F(SteppingTest, StepsGoOnFromTheShownPicture)
{
    struct Route {
        const char *what;
        std::function<void(Form1 &)> show; // null: the start shows it
    } routes[] = {
        {"a start with the picture", nullptr},
        {"the address box",
         [&](Form1 &f) {
             f.Xiala->setEditText(pic('c'));
             f.Xiala_Click();
         }},
        {"a hand-over from a second start", [&](Form1 &f) { EXPECT_FALSE(f.LinkExecute(pic('c'))); }},
        {"a click on its thumbnail", [&](Form1 &f) { f.ThumBottom_ThumbClick(2, 1, pic('c')); }},
    };
    const struct {
        Qt::Key key;
        char opens;
    } keys[] = {{Qt::Key_D, 'd'}, {Qt::Key_A, 'b'}};
    for (const auto &k : keys) {
        // Each route follows the step of the one before, away from c.
        Form1 &f = startWith(pic('c'));
        for (const Route &r : routes) {
            SCOPED_TRACE(r.what);
            if (r.show)
                r.show(f);
            ASSERT_EQ(shown(), 'c');
            f.Keys->KeyDown(k.key, 0);
            EXPECT_EQ(shown(), k.opens);
            EXPECT_EQ(f.Xiala->currentText().toStdString(), pic(k.opens).toStdString());
        }
        stop();
    }
}

// Edit > Delete of the shown picture: the keys reach the window, next and
// previous stay on, and they open the files either side of where it stood,
// before and after the folder's change is taken in.
TEST_F(SteppingTest, AfterADeleteStepsGoOnFromWhereThePictureStood)
{
    Form1 &f = startWith(pic('a'));
    f.show();
    f.activateWindow();
    testsupport::waitFor([&] { return f.isActiveWindow(); });
    const struct {
        Qt::Key key;
        bool changeTakenIn;
        char opens;
    } cases[] = {{Qt::Key_D, false, 'd'}, {Qt::Key_A, false, 'b'}, {Qt::Key_D, true, 'd'}, {Qt::Key_A, true, 'b'}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << QKeySequence(c.key).toString().toStdString()
                                        << (c.changeTakenIn ? " after the change" : " at once"));
        if (!QFile::exists(pic('c')))
            picture('c');
        expectListed(5);
        f.Xiala->setEditText(pic('c'));
        f.Xiala_Click();
        f.PS1->setFocus();
        ASSERT_EQ(shown(), 'c');
        responder->msgBoxAnswers.push_back(forms::vbYes);
        f.Menus->run("optEdit", 6);
        ASSERT_FALSE(QFile::exists(pic('c')));
        EXPECT_EQ(shown(), '-');
        for (int button : {5, 6})
            EXPECT_TRUE(f.Toolbar->Tbmenu[button]->Enabled()) << "toolbar button " << button;
        EXPECT_FALSE(f.Toolbar->Tbmenu[8]->Enabled()) << "favourites of a deleted file";
        if (c.changeTakenIn)
            expectListed(4);
        press(c.key);
        EXPECT_EQ(shown(), c.opens);
    }
    // The toolbar's next goes on from the deleted picture too.
    responder->msgBoxAnswers.push_back(forms::vbYes);
    f.Menus->run("optEdit", 6);
    ASSERT_FALSE(QFile::exists(pic('b')));
    f.Toolbar->ButtonClick(5);
    EXPECT_EQ(shown(), 'd');
}

// A slide show goes on with the slide after a deleted one; the delete takes
// the slide shown, not the one chosen next.
TEST_F(SteppingTest, ASlideShowGoesOnPastADeletedSlide)
{
    Form1 &f = startWith(pic('a'));
    f.tim_nextpic->setInterval(3600 * 1000); // the test ticks
    f.Cmdslide_Click(0);
    for (char slide : {'a', 'b', 'c'}) {
        f.Slides->tim_nextpic_Timer();
        ASSERT_EQ(shown(), slide);
        EXPECT_EQ(f.Xiala->currentText().toStdString(), pic(slide).toStdString());
    }
    responder->msgBoxAnswers.push_back(forms::vbYes);
    f.Menus->run("optEdit", 6);
    EXPECT_FALSE(QFile::exists(pic('c')));
    EXPECT_TRUE(QFile::exists(pic('d')));
    expectListed(4);
    for (char slide : {'d', 'e', 'a'}) {
        f.Slides->tim_nextpic_Timer();
        EXPECT_EQ(shown(), slide);
    }
    f.Cmdslide_Click(0);
}

// A strip click's position is read before the open lets events run; a file
// that joins the folder meanwhile does not shift it.
TEST_F(SteppingTest, AChangeDuringAnOpenKeepsThePositionOnTheFile)
{
    Form1 &f = startWith(pic('a'));
    QTimer::singleShot(0, &f, [&] {
        picture(pics + "/a2.png", 60);
        f.folderFileList().FolderChanged();
    });
    f.ThumBottom_ThumbClick(1, 1, pic('b'));
    ASSERT_EQ(f.File1->ListCount(), 6) << "the change was not taken in during the open";
    EXPECT_EQ(f.File1->FileName(), "b.png");
    f.Keys->KeyDown(Qt::Key_D, 0);
    EXPECT_EQ(shown(), 'c');
}

// Save As opens in the folder of the picture shown: one of the strip's
// folder, one opened from elsewhere, and one handed back by the editor,
// which lives in the program folder.
TEST_F(SteppingTest, SaveAsStartsInTheShownPicturesFolder)
{
    const QString other = folder.root() + "/other";
    ASSERT_TRUE(QDir().mkpath(other));
    QImage img(10, 8, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(other + "/x.png"));
    Form1 &f = startWith(pic('b'));
    struct Case {
        const char *what;
        std::function<void()> show;
        QString folder;
    } cases[] = {
        {"a picture of the strip's folder", [] {}, pics},
        {"a picture from elsewhere",
         [&] {
             f.Xiala->setEditText(other + "/x.png");
             f.OpenAddressPath();
         },
         other},
        {"a picture handed back",
         [&] {
             f.Xiala->setEditText(pic('b'));
             f.OpenAddressPath();
             handBack(img);
             emit f.PS1->MouseDown(1, 0, 5, 5);
             ASSERT_EQ(f.Xiala->currentText(), FilterHandOver::tempBmpPath());
         },
         pics},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.show();
        responder->saveAnswers.push_back(QString()); // cancelled
        EXPECT_FALSE(f.Output->SaveGIF());
        EXPECT_EQ(responder->lastSaveRequest.initialDir, c.folder);
    }
}

// A picture handed back by the editor is named by the status bar and the
// strip as the file it now is; stepping goes on from the file it came from.
TEST_F(SteppingTest, AReturnedPictureIsNamedAsTheFileShown)
{
    Form1 &f = startWith(pic('b'));
    auto &strip = *static_cast<ThumbNailList *>(f.ThumBottom.widget());
    ASSERT_EQ(strip.MarkedFile(), pic('b'));
    QImage back(7, 5, QImage::Format_RGB32);
    back.fill(Qt::green);
    handBack(back);
    emit f.PS1->MouseDown(1, 0, 5, 5);
    const QString temp = FilterHandOver::tempBmpPath();
    ASSERT_EQ(f.Xiala->currentText(), temp);
    EXPECT_EQ(f.StateBar[1]->text(), temp);
    EXPECT_EQ(f.StateBar[6]->text(), " Width: 7 Pixel");
    EXPECT_EQ(f.StateBar[8]->text(), " Size: " + Form1::FormatFileSize(QFileInfo(temp).size()));
    EXPECT_EQ(strip.MarkedFile(), QDir::cleanPath(temp));
    f.Keys->KeyDown(Qt::Key_D, 0);
    EXPECT_EQ(shown(), 'c');
}
