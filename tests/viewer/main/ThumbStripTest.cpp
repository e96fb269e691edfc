#include "viewer/thumbnails/ThumbNailList.h"
#include "viewer/thumbnails/ThumbPage.h"
#include "tests/viewer/main/ViewerMainFixture.h"

#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

namespace {

// A main window that records what its thumbnail strip asks it to open.
class StripForm : public ProbeForm {
public:
    QStringList opened;
    void fileOpen(int Index, const QString &FileName) override { opened << QStringLiteral("%1 %2").arg(Index).arg(FileName); }
};

void press(QWidget *w, QPoint at, Qt::MouseButton button)
{
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Two pictures, a.png and b.png, of the given size in the folder.
void twoPictures(const QTemporaryDir &pics, QSize size)
{
    for (const char *name : {"a.png", "b.png"}) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(pics.filePath(QLatin1String(name))));
    }
}

} // namespace

// A folder given to the file list shows in the strip once its bar is pulled
// up; a left click on a thumbnail opens its file, another button does not.
TEST_F(ViewerMainTest, FolderShowsInTheStripAndAClickOpens)
{
    QTemporaryDir pics;
    ASSERT_NO_FATAL_FAILURE(twoPictures(pics, {30, 20}));
    writeKeys({{"ass", "1"}});
    StripForm f;
    ASSERT_TRUE(f.Show());
    f.SetLoad();
    f.show();
    f.ThumBottomHandle.setTop(4000);
    f.Form_Resize();
    settle();
    f.setFile1Path(pics.path());
    auto *strip = qobject_cast<ThumbNailList *>(f.ThumBottom.widget());
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->path(), pics.path());
    ASSERT_TRUE(testsupport::waitFor([&] { return strip->CellTable.value(1).drawn; }))
        << "strip " << strip->width() << "x" << strip->height();

    const auto &b = strip->CellTable[1];
    press(strip->ThumbPage_[0], QPoint(b.left + 2, b.top + 2), Qt::RightButton);
    EXPECT_TRUE(f.opened.isEmpty());
    press(strip->ThumbPage_[0], QPoint(b.left + 2, b.top + 2), Qt::LeftButton);
    EXPECT_EQ(f.opened, QStringList{QStringLiteral("1 ") + pics.filePath(QStringLiteral("b.png"))});
}

// At a first start (no stored window or splitters) the window opens at its
// design size; once the browse button shows the panes, the strip holds a row
// of thumbnails.
TEST_F(ViewerMainTest, FirstStartStripHoldsARowOfThumbnails)
{
    QTemporaryDir pics;
    ASSERT_NO_FATAL_FAILURE(twoPictures(pics, {300, 200}));
    writeKeys({{"ass", "1"}});
    StripForm f;
    ASSERT_TRUE(f.Show());
    f.SetLoad();
    f.show();
    settle();
    f.OCbrowse();
    settle();
    f.setFile1Path(pics.path());
    auto *strip = qobject_cast<ThumbNailList *>(f.ThumBottom.widget());
    ASSERT_TRUE(strip);
    EXPECT_GE(strip->CellsPerPage, 2) << "strip " << strip->width() << "x" << strip->height() << " in a window "
                                      << f.width() << "x" << f.height();
    EXPECT_TRUE(testsupport::waitFor([&] { return strip->CellTable.value(1).drawn; }));
}

// A folder chosen while the strip is collapsed (as at a first start) fills
// the strip once the browse command shows it.
TEST_F(ViewerMainTest, FolderChosenWhileCollapsedShowsWhenTheStripOpens)
{
    QTemporaryDir pics;
    ASSERT_NO_FATAL_FAILURE(twoPictures(pics, {30, 20}));
    writeKeys({{"ass", "1"}});
    StripForm f;
    ASSERT_TRUE(f.Show());
    f.SetLoad();
    f.show();
    settle();
    ASSERT_TRUE(f.ThumbStripCollapsed);
    f.setFile1Path(pics.path());
    settle();
    f.OCbrowse();
    settle();
    auto *strip = qobject_cast<ThumbNailList *>(f.ThumBottom.widget());
    ASSERT_TRUE(strip);
    EXPECT_TRUE(testsupport::waitFor([&] { return strip->CellTable.value(1).drawn; }))
        << "strip " << strip->width() << "x" << strip->height();
}
