// The thumbnail strip shows the folder the user is in: from the start with a
// picture handed over, and after the file commands that change that folder.
#include "tests/journeys/Journey.h"
#include "tests/platform/codecs/CodecFixtures.h"
#include "controls/qrxPicViewer.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QPalette>
#include <QFileInfo>
#include <QTimer>

#include <cstdlib>

namespace {

// The runs of a colour, at least 3 pixels wide, a thumbnail row crosses
// (the box round the marked thumbnail is 1 pixel wide).
int runs(const QImage &shot, const QRect &strip, int y, const std::function<bool(QColor)> &match)
{
    int count = 0, width = 0;
    for (int x = strip.left(); x <= strip.right() + 1 && x <= shot.width(); ++x) {
        const bool now = x <= strip.right() && x < shot.width() && match(shot.pixelColor(x, y));
        if (now) {
            ++width;
        } else {
            count += width >= 3;
            width = 0;
        }
    }
    return count;
}

} // namespace

class StripJourney : public Journey {
protected:
    QString pics, red;

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A red picture between two blue ones; the viewer starts with the red
        // one, as the quick viewer's "Viewer..." and a restart start it.
        pics = folder->root() + "/pics";
        QDir().mkpath(pics);
        red = picture("b.png", Qt::red);
        picture("a.png", Qt::blue);
        picture("c.png", Qt::blue);
        ASSERT_NO_FATAL_FAILURE(addFiles());
        writeKeys({{"ass", "1"}, {"atob", red}});
        ASSERT_TRUE(startViewer());
        ASSERT_TRUE(testsupport::waitFor([&] { return clientGeometry().width() > 0; }, kPatience));
    }
    // More files in the folder before the viewer starts.
    virtual void addFiles() {}
    QString picture(const QString &name, Qt::GlobalColor colour) const { return colourPicture(pics + "/" + name, colour); }
    QRect stripRect() { return screenRect([](Form1 &f) -> QWidget * { return f.ThumBottom.widget(); }); }
    QPoint paneMiddle() { return screenPoint([](Form1 &f) -> QWidget * { return f.PS1; }); }
    // Shows the browse panes, collapsed at a first start, with the toolbar's
    // browse button. Done once the viewer has written that they show: the
    // start writes the toggle too, maybe only after the window came.
    void browse()
    {
        click(screenPoint([](Form1 &f) { return f.findChild<QWidget *>("Tbmenu_13"); }));
        ASSERT_TRUE(testsupport::waitFor([&] { return key("ObcBrowse") == "1"; }, kPatience));
    }
    // The pointer over the picture: twm gives the window the keyboard.
    void restOnPane() { restAt(paneMiddle()); }
    // Waits until the strip's row of thumbnails holds reds red, blues blue
    // and greens green ones (in strip, the strip where the viewer started
    // unless given); says what it last saw.
    void expectThumbs(int reds, int blues, const QString &shot, int greens = 0, QRect strip = {})
    {
        if (strip.isNull())
            strip = stripRect();
        int r = -1, b = -1, g = -1;
        const bool seen = waitForScreen(shot, [&](const QImage &s) {
            const QPoint at = find(s, strip, isBlue);
            if (at.isNull())
                return false;
            r = runs(s, strip, at.y(), isRed);
            b = runs(s, strip, at.y(), isBlue);
            g = runs(s, strip, at.y(), isGreen);
            return r == reds && b == blues && g == greens;
        });
        EXPECT_TRUE(seen) << shot.toStdString() << ": the strip showed " << r << " red, " << b << " blue and " << g
                          << " green thumbnails, not " << reds << ", " << blues << " and " << greens;
    }
    // The strip's splitter bar on the screen, where the viewer started.
    QRect barRect()
    {
        return screenRect([](Form1 &f) -> QWidget * { return f.ThumBottomHandle.widget(); });
    }
    // How far the strip's black area runs down from its top on a grab, in a
    // column right of its thumbnails; 0 when it is not below the bar.
    static int stripHeightSeen(const QImage &shot, const QRect &strip)
    {
        const auto black = [](QColor c) { return c.red() < 20 && c.green() < 20 && c.blue() < 20; };
        const int x = strip.left() + strip.width() * 4 / 5;
        int y = strip.top();
        while (y < strip.top() + 10 && y < shot.height() && !black(shot.pixelColor(x, y)))
            ++y;
        const int top = y;
        while (y < shot.height() && black(shot.pixelColor(x, y)))
            ++y;
        return y - top;
    }
    // Ends the viewer as a termination signal (a logout) or a crash ends it.
    void endViewer(int signal)
    {
        ::kill(static_cast<pid_t>(viewer.processId()), signal);
        ASSERT_TRUE(viewer.waitForFinished(kPatience));
    }
    // A picture of one colour written over an existing file, in place, as
    // `cp` or a program saving over it writes it.
    void writeInPlace(const QString &path, QColor colour) const
    {
        QImage img(640, 480, QImage::Format_RGB32);
        img.fill(colour);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(img.save(&f, "PNG"));
    }
};

// The picture's folder fills the strip once the panes show, and the red
// picture's thumbnail carries the box, the blue ones do not.
TEST_F(StripJourney, AStartWithAPictureShowsItsFolderInTheStrip)
{
    ASSERT_NO_FATAL_FAILURE(browse());
    ASSERT_NO_FATAL_FAILURE(expectThumbs(1, 2, "journey-strip-start.png"));
    const QRect strip = stripRect();
    const QImage shot = grab("journey-strip-start.png");
    const QRect thumb = boundsOf(shot, strip, isRed);
    ASSERT_FALSE(thumb.isEmpty());
    // The box runs round the cell, a few pixels out from the picture.
    const auto boxed = [&](const QRect &r) {
        return !boundsOf(shot, r.adjusted(-8, -8, 8, 8), isGreen).isEmpty();
    };
    EXPECT_TRUE(boxed(thumb)) << "the shown picture's thumbnail is not marked";
    const QRect blue = boundsOf(shot, QRect(strip.left(), thumb.top(), thumb.left() - strip.left() - 4, thumb.height()), isBlue);
    ASSERT_FALSE(blue.isEmpty());
    EXPECT_FALSE(boxed(blue)) << "another thumbnail is marked";
}

// A viewer that crashed after Browse starts with the panes shown, before the
// window manager has framed its window: the panes are laid out for the
// framed window (its outer height), as they were before the crash.
TEST_F(StripJourney, AStartLaysThePanesOutForTheFramedWindow)
{
    ASSERT_NO_FATAL_FAILURE(browse());
    ASSERT_NO_FATAL_FAILURE(expectThumbs(1, 2, "journey-strip-framed-before.png"));
    const QRect strip = stripRect();
    const int before = stripHeightSeen(grab("journey-strip-framed-before.png"), strip);
    ASSERT_GT(before, 0);
    ASSERT_NO_FATAL_FAILURE(endViewer(SIGKILL));
    ASSERT_EQ(key("ObcBrowse"), "1");

    ASSERT_TRUE(startViewer());
    ASSERT_TRUE(testsupport::waitFor([&] { return clientGeometry().width() > 0; }, kPatience));
    ASSERT_NO_FATAL_FAILURE(expectThumbs(1, 2, "journey-strip-framed-after.png"));
    const QRect stripNow = stripRect();
    int after = 0;
    EXPECT_TRUE(waitForScreen("journey-strip-framed-after.png",
                              [&](const QImage &s) { return (after = stripHeightSeen(s, stripNow)) == before; }))
        << "the strip is " << after << " pixels high after the start, " << before << " before the crash";
}

// The strip pulled lower than a row of thumbnails shows the row cut by its
// bottom; after a normal end the next start shows it so again, not an empty
// strip.
TEST_F(StripJourney, AStripPulledLowerThanARowShowsItAgainAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(browse());
    ASSERT_NO_FATAL_FAILURE(expectThumbs(1, 2, "journey-strip-low-before.png"));
    const QRect strip = stripRect();
    const int high = stripHeightSeen(grab("journey-strip-low-before.png"), strip);
    // A row needs a cell and the gap below it (74 pixels), the page's
    // margins (20) and the info bar above them (17): 111 pixels.
    const int drop = high - 95;
    ASSERT_GT(drop, 0) << "the strip is " << high << " pixels high";
    const QPoint bar = barRect().center();
    moveTo(bar);
    xdo({"mousedown", "1"});
    for (int step = 1; step <= 5; ++step)
        xdo({"mousemove", "--sync", QString::number(bar.x()), QString::number(bar.y() + drop * step / 5)});
    xdo({"mouseup", "1"});
    const QRect low = strip.adjusted(0, drop, 0, 0);
    int seen = 0;
    ASSERT_TRUE(waitForScreen("journey-strip-low-pulled.png", [&](const QImage &s) {
        seen = stripHeightSeen(s, low);
        return seen > 0 && seen <= 100;
    })) << "the strip is " << seen << " pixels high, not about 95";
    ASSERT_NO_FATAL_FAILURE(expectThumbs(1, 2, "journey-strip-low-pulled.png", 0, low));
    ASSERT_NO_FATAL_FAILURE(endViewer(SIGTERM));
    ASSERT_NE(key("mewidth"), "ERROR") << "the window's size was not stored";

    ASSERT_TRUE(startViewer());
    ASSERT_TRUE(testsupport::waitFor([&] { return clientGeometry().width() > 0; }, kPatience));
    ASSERT_NO_FATAL_FAILURE(expectThumbs(1, 2, "journey-strip-low-after.png"));
}

// Save As into the shown folder adds a thumbnail; Edit > Delete, confirmed,
// takes the shown picture out of the strip and the pane.
TEST_F(StripJourney, SaveAsAndDeleteChangeTheStrip)
{
    ASSERT_NO_FATAL_FAILURE(browse());
    ASSERT_NO_FATAL_FAILURE(expectThumbs(1, 2, "journey-strip-before.png"));

    restOnPane();
    keys({"ctrl+s"});
    const QString dialog = waitForWindow("Save as");
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(pointInto(dialog));
    const QString saved = pics + "/d.png";
    type(saved);
    // The name box's completion list may take the first Enter.
    bool written = false;
    for (int tries = 0; tries < 3 && !written; ++tries) {
        keys({"Return"});
        written = testsupport::waitFor([&] { return QFileInfo(saved).size() > 0; }, 10000);
    }
    ASSERT_TRUE(written) << QDir(pics).entryList(QDir::Files).join(",").toStdString();
    ASSERT_NO_FATAL_FAILURE(expectThumbs(2, 2, "journey-strip-saved.png"));

    restOnPane();
    ASSERT_NO_FATAL_FAILURE(deleteWithEditMenu());
    ASSERT_TRUE(testsupport::waitFor([&] { return !QFileInfo::exists(red); }, kPatience)) << "the picture was not deleted";
    ASSERT_NO_FATAL_FAILURE(expectThumbs(1, 2, "journey-strip-deleted.png"));
    const QPoint middle = paneMiddle();
    EXPECT_TRUE(waitForScreen("journey-strip-deleted-pane.png",
                              [&](const QImage &s) { return !isRed(s.pixelColor(middle)); }))
        << "the deleted picture is still shown";
}

// A picture written again in place shows its new thumbnail; a new picture
// copied in shows while another picture of the folder is touched every
// 0.1 s.
TEST_F(StripJourney, TheStripFollowsWritesIntoABusyFolder)
{
    ASSERT_NO_FATAL_FAILURE(browse());
    ASSERT_NO_FATAL_FAILURE(expectThumbs(1, 2, "journey-strip-busy-before.png"));
    ASSERT_NO_FATAL_FAILURE(writeInPlace(pics + "/c.png", Qt::green));
    ASSERT_NO_FATAL_FAILURE(expectThumbs(1, 1, "journey-strip-rewritten.png", 1));

    QTimer touch;
    int touched = 0;
    QObject::connect(&touch, &QTimer::timeout, [&] {
        QFile f(pics + "/a.png");
        if (f.open(QIODevice::ReadWrite))
            f.setFileTime(QDateTime::currentDateTime().addMSecs(++touched), QFileDevice::FileModificationTime);
    });
    touch.start(100);
    ASSERT_TRUE(QFile::copy(red, pics + "/d.png"));
    ASSERT_NO_FATAL_FAILURE(expectThumbs(2, 1, "journey-strip-busy-joined.png", 1));
    EXPECT_TRUE(touch.isActive());
    EXPECT_GT(touched, 0);
}

// The shown picture's folder removed from outside: the picture leaves the
// pane and the strip shows the folder above it (no pictures), not the folder
// beside it. Made again with a picture copied in (a card put in again) and
// chosen again in the tree, the strip shows that picture, and a picture
// copied in next joins it.
TEST_F(StripJourney, AFolderRemovedAndMadeAgainIsShownAgain)
{
    ASSERT_NO_FATAL_FAILURE(browse());
    ASSERT_NO_FATAL_FAILURE(expectThumbs(1, 2, "journey-folder-before.png"));
    // Beside it, the next folder down the tree.
    const QString green = colourPicture(folder->root() + "/pictures/green.png", Qt::green);
    const QString blue = colourPicture(folder->root() + "/pictures/blue.png", Qt::blue);
    const QRect strip = stripRect();
    const QPoint middle = paneMiddle();
    const auto stripHolds = [&](const QImage &s, const std::function<bool(QColor)> &match) {
        return !find(s, strip, match).isNull();
    };

    ASSERT_TRUE(QDir(pics).removeRecursively());
    EXPECT_TRUE(waitForScreen("journey-folder-removed.png", [&](const QImage &s) {
        return !isRed(s.pixelColor(middle)) && !stripHolds(s, isRed) && !stripHolds(s, isBlue) &&
               !stripHolds(s, isGreen);
    })) << "the removed folder's picture, or the folder beside it, is still shown";

    ASSERT_TRUE(QDir().mkpath(pics));
    ASSERT_TRUE(QFile::copy(green, pics + "/d.png"));
    // The folder above is the tree's chosen row: a click on it gives the
    // tree the keys, and the folder's name typed chooses it.
    const QRect tree = screenRect([](Form1 &f) { return f.folder.widget(); });
    const QPalette palette = QApplication::palette();
    const auto chosenRow = [&](QColor c) {
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            const QColor h = palette.color(g, QPalette::Highlight);
            if (std::abs(c.red() - h.red()) + std::abs(c.green() - h.green()) + std::abs(c.blue() - h.blue()) < 24)
                return true;
        }
        return false;
    };
    QPoint row;
    ASSERT_TRUE(waitForScreen("journey-folder-tree.png", [&](const QImage &s) {
        row = find(s, tree, chosenRow, {9, 5});
        return !row.isNull();
    })) << "no chosen row in the folder tree";
    click(row);
    type("pics");
    EXPECT_TRUE(waitForScreen("journey-folder-chosen-again.png",
                              [&](const QImage &s) { return stripHolds(s, isGreen) && !stripHolds(s, isBlue); }))
        << "the picture copied into the folder made again is not shown";

    ASSERT_TRUE(QFile::copy(blue, pics + "/e.png"));
    EXPECT_TRUE(waitForScreen("journey-folder-watched.png",
                              [&](const QImage &s) { return stripHolds(s, isGreen) && stripHolds(s, isBlue); }))
        << "a picture copied in afterwards does not join the strip";
}

// Twenty thousand small pictures: the strip's too-many-pages box comes once,
// and not again as files are copied into the folder.
class BigFolderJourney : public StripJourney {
protected:
    void addFiles() override
    {
        const QByteArray bytes = [] {
            QImage img(4, 4, QImage::Format_RGB32);
            img.fill(Qt::gray);
            QByteArray b;
            QBuffer buffer(&b);
            buffer.open(QIODevice::WriteOnly);
            img.save(&buffer, "PNG");
            return b;
        }();
        for (int i = 0; i < 20000; ++i) {
            QFile f(pics + QStringLiteral("/p%1.png").arg(i, 5, 10, QChar(u'0')));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
    }
    int boxesShown() const
    {
        return int(tool("xdotool", {"search", "--onlyvisible", "--name", "^To mutch pages to generate$"})
                       .split('\n', Qt::SkipEmptyParts)
                       .size());
    }
};

TEST_F(BigFolderJourney, AChangingBigFolderAsksOnce)
{
    ASSERT_NO_FATAL_FAILURE(browse());
    const QString box = waitForWindow("To mutch pages to generate");
    ASSERT_FALSE(box.isEmpty()) << "no box for 20,000 pictures";
    EXPECT_EQ(boxesShown(), 1);
    ASSERT_TRUE(pointInto(box));
    keys({"Return"});
    ASSERT_TRUE(testsupport::waitFor([&] { return boxesShown() == 0; }, kPatience));
    // Five pictures copied in a second apart, and a few seconds more: no box.
    int most = 0;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(QFile::copy(red, pics + QStringLiteral("/new%1.png").arg(i)));
        testsupport::waitFor([&] {
            most = std::max(most, boxesShown());
            return false;
        }, 1000);
    }
    testsupport::waitFor([&] {
        most = std::max(most, boxesShown());
        return false;
    }, 3 * 2000);
    EXPECT_EQ(most, 0) << "a box came for a change of the folder";
    EXPECT_EQ(viewer.state(), QProcess::Running);
}

// Beside pictures that each take a decoder's whole processor time (large
// metafiles), a start with a picture answers a menu key and a second start's
// hand-over while the strip builds, and ends normally on a termination
// signal: its settings written, its decoders' folders gone.
class SlowStripJourney : public StripJourney {
protected:
    void addFiles() override
    {
        const QByteArray slow = fixtures::fourThousandRectanglesWmf();
        for (int i = 0; i < 24; ++i) {
            QFile f(pics + QStringLiteral("/s%1.wmf").arg(i, 2, 10, QChar(u'0')));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(slow);
        }
    }
};

TEST_F(SlowStripJourney, AStartBesideSlowPicturesAnswersAndEndsOnTermination)
{
    ASSERT_NO_FATAL_FAILURE(browse());
    // The pictures before the metafiles are drawn; the metafiles keep the
    // readers busy.
    ASSERT_NO_FATAL_FAILURE(expectThumbs(1, 2, "journey-strip-slow.png"));

    // A menu key: Edit > Delete asks, long before one metafile could have
    // been read on the window's own thread.
    restOnPane();
    QElapsedTimer asked;
    asked.start();
    keys({"alt+e", "d"});
    const QString confirm = waitForWindow("Confirm File Delete");
    ASSERT_FALSE(confirm.isEmpty()) << "the menu key was not answered";
    EXPECT_LT(asked.elapsed(), 10000) << "the window waited for a thumbnail";
    ASSERT_TRUE(pointInto(confirm));
    keys({"Escape"});
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return tool("xdotool", {"search", "--onlyvisible", "--name", "^Confirm File Delete$"}).trimmed().isEmpty(); },
        kPatience));
    EXPECT_TRUE(QFileInfo::exists(red));

    // A second start's hand-over, answered within the time it waits.
    EXPECT_EQ(dde::execute("Zq1", "FormDDE", red, Form1::kLinkTimeoutMs), dde::ExecResult::Accepted);

    const qint64 pid = viewer.processId();
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    ASSERT_TRUE(viewer.waitForFinished(kPatience));
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 0);
    EXPECT_NE(key("slideshow"), "ERROR") << "the settings were not written";
    EXPECT_EQ(QDir::temp().entryList({QStringLiteral("vistrel-decode-%1-*").arg(pid)}, QDir::Dirs | QDir::Hidden),
              QStringList())
        << "decoders' folders left";
}
