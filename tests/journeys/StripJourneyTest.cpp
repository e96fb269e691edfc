// The thumbnail strip shows the folder the user is in: from the start with a
// picture handed over, and after the file commands that change that folder.
#include "tests/journeys/Journey.h"
#include "controls/qrxPicViewer.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The red, green and blue runs a thumbnail row crosses.
int runs(const QImage &shot, const QRect &strip, int y, const std::function<bool(QColor)> &match)
{
    int count = 0;
    bool in = false;
    for (int x = strip.left(); x <= strip.right() && x < shot.width(); ++x) {
        const bool now = match(shot.pixelColor(x, y));
        count += now && !in;
        in = now;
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
        writeKeys({{"ass", "1"}, {"atob", red}});
        ASSERT_TRUE(startViewer());
        ASSERT_TRUE(testsupport::waitFor([&] { return clientGeometry().width() > 0; }, kPatience));
    }
    QString picture(const QString &name, Qt::GlobalColor colour) const { return colourPicture(pics + "/" + name, colour); }
    QRect stripRect() { return screenRect([](Form1 &f) -> QWidget * { return f.ThumBottom.widget(); }); }
    QPoint paneMiddle() { return screenPoint([](Form1 &f) -> QWidget * { return f.PS1; }); }
    // Shows the browse panes, collapsed at a first start, with the toolbar's
    // browse button.
    void browse()
    {
        const QString before = key("ObcBrowse");
        click(screenPoint([](Form1 &f) { return f.findChild<QWidget *>("Tbmenu_13"); }));
        ASSERT_TRUE(testsupport::waitFor([&] { return key("ObcBrowse") != before; }, kPatience));
    }
    // The pointer over the picture: twm gives the window the keyboard.
    void restOnPane()
    {
        const QPoint p = paneMiddle();
        xdo({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
    }
    // Waits until the strip's row of thumbnails holds reds red and blues
    // blue ones; says what it last saw.
    void expectThumbs(int reds, int blues, const QString &shot)
    {
        const QRect strip = stripRect();
        int r = -1, b = -1;
        const bool seen = waitForScreen(shot, [&](const QImage &s) {
            const QPoint at = find(s, strip, isBlue);
            if (at.isNull())
                return false;
            r = runs(s, strip, at.y(), isRed);
            b = runs(s, strip, at.y(), isBlue);
            return r == reds && b == blues;
        });
        EXPECT_TRUE(seen) << shot.toStdString() << ": the strip showed " << r << " red and " << b
                          << " blue thumbnails, not " << reds << " and " << blues;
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
