// The editor's main window view: toolbar state, quick list, picture labels,
// keys and the pan view.
#include "tests/filters/editor/EditorFixtures.h"
#include "filters/editor/QuickToolbar.h"
#include "filters/editor/fFilter.h"
#include "filters/editor/fMain.h"
#include "filters/editor/fPanView.h"
#include "filters/controls/ucCoolList.h"
#include "filters/controls/ucCanvas.h"
#include "filters/controls/BrushTool.h"
#include "tests/support/LayoutCheck.h"

#include "engine/cDIBFilter.h"
#include "platform/codecs/BmpFile.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace editortest;

QByteArray pictureBmp(int w, int h)
{
    return makeBmp(w, h, 24, {}, [](int x, int y) { return bgr(x * 5 % 256, y * 7 % 256, (x ^ y) % 256); });
}

struct Window {
    Editor e;
    fMain w;
    explicit Window(const QByteArray &bmp) : e(bmp, "") { w.Load(); }
};

QImage pixelsOf(const cDIB &d)
{
    return gdi::toImage(d.hDIB()).convertToFormat(QImage::Format_RGB32);
}

// A 256-grey picture: the filter buttons 20 ... 29 are off, the picture
// buttons on, and the labels say what is on screen.
TEST(fMainView, CommandStateAndLabelsFollowThePicture)
{
    Window t(pictureBmp(100, 100));
    EXPECT_EQ(t.w.findChild<QLabel *>("lblPaletteV")->text(), "None");
    EXPECT_EQ(t.w.findChild<QLabel *>("lblBitmapSizeV")->text(), "29.3 Kb");
    int16_t grey256 = 2;
    t.w.mnuColorsz(grey256);
    for (int pos = 20; pos <= 29; ++pos)
        EXPECT_FALSE(t.w.Quick->button(pos)->isEnabled()) << pos;
    for (const char *key : {"Save", "Print", "Resize", "Orientation", "Open", "Undo"})
        EXPECT_TRUE(t.w.Quick->button(QString::fromLatin1(key))->isEnabled()) << key;
    EXPECT_EQ(t.w.findChild<QLabel *>("lblPaletteV")->text(), "256 greys");
    EXPECT_EQ(t.w.findChild<QLabel *>("lblColorDepthV")->text(), "8 bpp");
    EXPECT_EQ(t.w.findChild<QLabel *>("lblWidthV")->text(), "100 pixels");
    // Undo shows the true-colour picture again, and the labels follow.
    t.w.Undo();
    EXPECT_EQ(t.w.findChild<QLabel *>("lblPaletteV")->text(), "None");
    EXPECT_TRUE(t.w.Quick->button(20)->isEnabled());
}

TEST(fMainView, NoPictureLeavesThePictureButtonsOff)
{
    Editor e({}, "");
    fMain w;
    w.Load(); // temp.bmp missing: the message, no picture
    for (const char *key : {"Save", "Print", "Resize", "Orientation"})
        EXPECT_FALSE(w.Quick->button(QString::fromLatin1(key))->isEnabled()) << key;
}

// The quick list is filled at start; "Sepia drawing..." colours the picture
// with the engine's sepia and takes one snapshot; a browser entry opens the
// browser on its filter.
TEST(fMainView, QuickListEntries)
{
    const QByteArray source = pictureBmp(40, 30);
    Window t(source);
    ASSERT_EQ(t.w.Right_Filter->ListCount(), 21);
    EXPECT_EQ(t.w.Right_Filter->ItemText(18), "Sepia drawing...");
    t.w.Right_Filter->setListIndex(18);
    t.w.Right_Filter_Click();
    const gdi::StdPicture pic = codecs::readBmp(source);
    cDIB dib;
    cDIBPal pal;
    cDIBDither dither;
    dib.CreateFromStdPicture(&pic, pal, dither);
    cDIBFilter().Colorize(dib, 0.5f, 0.25f, 1.0f);
    EXPECT_EQ(pixelsOf(t.w.canvas().DIB), pixelsOf(dib));
    EXPECT_EQ(t.w.undoFiles().undoPos(), 2);

    QString opened;
    QTimer::singleShot(0, &t.w, [&] {
        opened = t.w.FilterBrowser().cbFilter->currentText();
        t.w.FilterBrowser().cmdClose->click();
    });
    t.w.Right_Filter->setListIndex(15);
    t.w.Right_Filter_Click();
    EXPECT_EQ(opened, "Pixelaze");
    EXPECT_FALSE(t.w.isUnloaded());
}

// Keys on the canvas: numeric-pad + at zoom 100 keeps 100; an arrow at the
// end of its range passes the position back unchanged.
TEST(fMainView, CanvasKeys)
{
    Window t(pictureBmp(400, 300));
    t.w.resize(500, 400);
    t.w.show();
    QApplication::processEvents();
    t.w.canvas().setZoom(100);
    int plus = 107, shift = 0;
    t.w.Canvas_KeyDown(plus, shift);
    EXPECT_EQ(t.w.canvas().Zoom(), 100);
    int16_t real = 2;
    t.w.mnuZooms(real);
    int16_t zoomIn = 0;
    t.w.mnuZooms(zoomIn);
    ASSERT_EQ(t.w.canvas().Zoom(), 2);
    int hMax, vMax, hPos, vPos;
    t.w.canvas().GetScrollInfo(hMax, vMax, hPos, vPos);
    ASSERT_GT(vMax, 0);
    t.w.canvas().SetScrollInfo(0, vMax);
    int down = 40;
    t.w.Canvas_KeyDown(down, shift);
    t.w.canvas().GetScrollInfo(hMax, vMax, hPos, vPos);
    EXPECT_EQ(vPos, vMax);
    int right = 39;
    t.w.Canvas_KeyDown(right, shift);
    t.w.canvas().GetScrollInfo(hMax, vMax, hPos, vPos);
    EXPECT_EQ(hPos, 20);
}

// The pan view of a 400 x 200 picture: the thumbnail is the best fit, the
// outline the whole thumbnail in fit mode, and a drag at zoom 2 scrolls the
// canvas by zoom x picture width / thumbnail width per pixel.
TEST(fMainView, PanViewThumbnailOutlineAndDrag)
{
    Window t(pictureBmp(400, 200));
    t.w.resize(500, 400);
    t.w.show();
    QApplication::processEvents();
    fPanView &pan = t.w.PanView();
    pan.resize(200, 200 + pan.innerRect().y());
    pan.Repaint();
    const int top = pan.innerRect().y();
    EXPECT_EQ(pan.thumbnailRect(), QRect(0, top + 50, 200, 100));

    int16_t fit = 4;
    t.w.mnuZooms(fit);
    EXPECT_EQ(pan.outlineRect(), QRect(QPoint(0, top + 50), QPoint(200, top + 150)));

    int16_t real = 2, zoomIn = 0;
    t.w.mnuZooms(real);
    t.w.mnuZooms(zoomIn);
    ASSERT_FALSE(t.w.canvas().FitMode());
    t.w.canvas().SetScrollInfo(0, 0);
    pan.Repaint();
    int x1, y1, x2, y2;
    t.w.canvas().GetVisibleRect(x1, y1, x2, y2);
    EXPECT_EQ(pan.outlineRect().left(), x1 / 2);
    EXPECT_EQ(pan.outlineRect().top(), top + 50 + y1 / 2);
    const QPoint start = pan.outlineRect().topLeft() + QPoint(2, 2);
    pan.pressAt(start);
    // The pointer is held on the thumbnail while the press lasts.
    EXPECT_EQ(pan.pointerArea(), pan.thumbnailRect());
    pan.moveTo(start + QPoint(10, 0), Qt::LeftButton);
    int hMax, vMax, hPos, vPos;
    t.w.canvas().GetScrollInfo(hMax, vMax, hPos, vPos);
    EXPECT_EQ(hPos, std::min(40, hMax));
    // Where the display cannot hold it, a point beyond the thumbnail counts
    // as its edge: pointer and outline keep together.
    pan.moveTo(QPoint(-500, start.y()), Qt::LeftButton);
    t.w.canvas().GetScrollInfo(hMax, vMax, hPos, vPos);
    EXPECT_EQ(hPos, 0);
    pan.moveTo(QPoint(5, start.y()), Qt::LeftButton);
    int hAfter;
    t.w.canvas().GetScrollInfo(hMax, vMax, hAfter, vPos);
    EXPECT_EQ(hAfter, std::min(20, hMax));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, start.y()), QPointF(5, start.y()), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&pan, &release);
    EXPECT_TRUE(pan.pointerArea().isEmpty());
    pan.pressAt(start);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&pan, &escape);
    EXPECT_TRUE(pan.pointerArea().isEmpty());
    t.w.canvas().GetScrollInfo(hMax, vMax, hPos, vPos);
    // A press outside the outline drags nothing.
    pan.pressAt(QPoint(199, top + 149));
    pan.moveTo(QPoint(150, top + 149), Qt::LeftButton);
    int hPos2;
    t.w.canvas().GetScrollInfo(hMax, vMax, hPos2, vPos);
    EXPECT_EQ(hPos2, hPos);
}

// The window made as small as it goes: no title, label or box overlaps
// another or is cut, before and after a brush brings up its panel (whose
// options lie over the picture by design).
TEST(fMainView, SmallestWindowKeepsEveryControlWhole)
{
    Window t(pictureBmp(640, 480));
    t.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.w));
    t.w.resize(100, 100);
    QApplication::processEvents();
    EXPECT_EQ(t.w.size(), t.w.minimumSize());
    EXPECT_GT(t.w.width(), 100);
    EXPECT_GT(t.w.height(), 100);
    // The list lays its scroll bar over its rows, which it shortens (checked below).
    const auto listInside = [](const QWidget &w) { return qobject_cast<const ucCoolList *>(w.parentWidget()); };
    EXPECT_EQ(testsupport::layoutFaults(t.w, listInside).join(u"\n").toStdString(), "");
    t.w.grab().save(testsupport::shotPath(QStringLiteral("editor-smallest.png")));

    t.w.optBrush_Click(1);
    QApplication::processEvents();
    EXPECT_TRUE(t.w.Tool->isVisible());
    const auto brushOptions = [&](const QWidget &w) {
        return listInside(w) || qobject_cast<const ucCanvas *>(w.parentWidget());
    };
    EXPECT_EQ(testsupport::layoutFaults(t.w, brushOptions).join(u"\n").toStdString(), "");
    t.w.grab().save(testsupport::shotPath(QStringLiteral("editor-smallest-brush.png")));
    BrushMode = false;
}

// Every caption of the quick list fits its row, in a small window (with the
// scroll bar over the rows' right end) and a large one.
TEST(fMainView, QuickListCaptionsFitTheirRows)
{
    Window t(pictureBmp(64, 48));
    t.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.w));
    for (const QSize size : {QSize(100, 100), QSize(1400, 1000)}) {
        t.w.resize(size);
        QApplication::processEvents();
        SCOPED_TRACE(t.w.height());
        ucCoolList *list = t.w.Right_Filter;
        const QFontMetrics m(list->font());
        for (int i = 0; i < list->ListCount(); ++i)
            EXPECT_LE(m.horizontalAdvance(list->ItemText(i)), list->textRect(0).width()) << list->ItemText(i).toStdString();
    }
}

} // namespace
