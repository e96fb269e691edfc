/*
 * Checks the picture pane through the PaneTest fixture: how a picture is drawn at a zoom factor or
 * in best fit, how the surface, scroll bars and corner box are laid out, and how dragging, Go,
 * Scroll, ScrollLoop and CenterXY move the view. It also checks which events, prompts and stored
 * properties result. Most tests set the zoom factor before the picture, because assigning the
 * picture lays the pane out. They then read the bar values and the surface rectangle, or grab the
 * drawn pixels and compare them with gradientPixel. The fixture's pane is 600 x 400 inside, so
 * bars of the default width 15 leave a 585 x 385 surface.
 */
#include "tests/controls/PaneFixture.h"
#include "platform/forms/PropertyBag.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

// The pane's picture as shown on screen.
QImage shown(QWidget *w)
{
    // Grabbing renders the widget as shown, and the fixed RGB32 format lets pixel() values be
    // compared with qRgb colours and gradientPixel.
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST_F(PaneTest, ZoomThreeDrawsEveryPixelAsThreeByThreeBlock)
{
    // At factor 3 the 100 x 80 picture is 300 x 240, smaller than 600 x 400, so no bars are needed
    // and the surface is centred at (600 - 300) / 2 = 150 and (400 - 240) / 2 = 80.
    pane->setZoomFactor(3);
    pane->setPicture(gradientPicture(100, 80));
    EXPECT_EQ(surface(), QRect(150, 80, 300, 240));
    EXPECT_EQ(hSB->maximum(), 0);
    EXPECT_EQ(vSB->maximum(), 0);
    EXPECT_TRUE(hSB->isHidden());
    EXPECT_TRUE(vSB->isHidden());

    const QImage img = shown(pane.get());
    int wrong = 0;
    // Every screen pixel of every 3 x 3 block is checked against its picture pixel; counting
    // mismatches keeps a failure to one message.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    if (img.pixel(150 + 3 * x + i, 80 + 3 * y + j) != gradientPixel(x, y))
                        ++wrong;
    EXPECT_EQ(wrong, 0);
    // Around the surface the pane shows its back colour.
    EXPECT_EQ(img.pixel(149, 80), qRgb(0xC0, 0xC0, 0xC0));
    // (450, 319) is the first column right of the surface's last row, and (150, 79) is the row
    // just above its top-left pixel.
    EXPECT_EQ(img.pixel(450, 319), qRgb(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(img.pixel(150, 79), qRgb(0xC0, 0xC0, 0xC0));
}

TEST_F(PaneTest, ScrolledViewStartsWithThePartlyVisiblePixel)
{
    pane->setZoomFactor(3);
    pane->setPicture(gradientPicture(250, 200)); // 750 x 600 zoomed: both bars
    // The horizontal maximum is the zoomed width less the surface: 750 - 585 = 165.
    ASSERT_EQ(hSB->maximum(), 165);
    hSB->setValue(100); // column 33, 1 of its 3 screen pixels gone
    vSB->setValue(32);  // row 10, 2 gone
    const QImage img = shown(iDst);
    // Screen x 0 and 1 still show column 33 and x 2 starts column 34, while y 1 already shows row
    // 11; in general screen (x, y) shows ((100 + x) / 3, (32 + y) / 3).
    EXPECT_EQ(img.pixel(0, 0), gradientPixel(33, 10));
    EXPECT_EQ(img.pixel(1, 0), gradientPixel(33, 10));
    EXPECT_EQ(img.pixel(2, 0), gradientPixel(34, 10));
    EXPECT_EQ(img.pixel(0, 1), gradientPixel(33, 11));
    EXPECT_EQ(img.pixel(584, 384), gradientPixel((100 + 584) / 3, (32 + 384) / 3));
    // At the far end the last column fills the last screen pixels.
    pane->Go(8);
    const QImage end = shown(iDst);
    EXPECT_EQ(end.pixel(584, 384), gradientPixel(249, 199));
    EXPECT_EQ(end.pixel(582, 382), gradientPixel(249, 199));
    EXPECT_EQ(end.pixel(581, 381), gradientPixel(248, 198));
}

// A picture size, a pane size and the surface that best fit must give.
struct FitCase {
    int w, h, paneW, paneH;
    QRect surface;
};

TEST_F(PaneTest, BestFitPlacesAndSizesTheSurface)
{
    // Best fit scales by the smaller of paneW / w and paneH / h, enlarging or reducing, and
    // centres the surface in the space left over; in every case no bar or corner box shows and
    // both maxima are 0.
    const FitCase cases[] = {
        {50, 50, 400, 200, QRect(100, 0, 200, 200)},    // enlarged to the height
        {2000, 1000, 400, 400, QRect(0, 100, 400, 200)}, // reduced to the width
        {400, 200, 400, 200, QRect(0, 0, 400, 200)},     // exactly the pane
        {300, 100, 600, 400, QRect(0, 100, 600, 200)},   // rx 2 < ry 4
        {3, 2, 10 * 16, 7 * 16, QRect(0, 2, 160, 107)},  // 106.67 rounds to 107; 5.33 rounds to 5, halved 2
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 in %3x%4").arg(c.w).arg(c.h).arg(c.paneW).arg(c.paneH).toStdString());
        pane->resize(c.paneW, c.paneH);
        pane->setBestFitMode(true);
        pane->setPicture(gradientPicture(c.w, c.h));
        EXPECT_EQ(surface(), c.surface);
        EXPECT_EQ(hSB->maximum(), 0);
        EXPECT_EQ(vSB->maximum(), 0);
        EXPECT_TRUE(hSB->isHidden() && vSB->isHidden() && shp->isHidden());
    }
}

TEST_F(PaneTest, BestFitEnlargesByRepeatingPixels)
{
    pane->resize(400, 200);
    pane->setBestFitMode(true);
    pane->setPicture(gradientPicture(50, 50)); // 4 screen pixels a picture pixel
    const QImage img = shown(iDst);
    // k of 0 and 3 checks the first and last screen pixel on the diagonal of each 4 x 4 block.
    for (int y : {0, 17, 49})
        for (int x : {0, 23, 49})
            for (int k : {0, 3})
                EXPECT_EQ(img.pixel(4 * x + k, 4 * y + k), gradientPixel(x, y)) << x << "," << y;
}

TEST_F(PaneTest, TwoPassLayoutGivesBarsRangesAndSteps)
{
    // 800 x 600 zoomed overflows both ways, so both bars take 15 pixels and the surface is 585 x
    // 385 at the top-left, with the bars along its right and bottom and shp in the corner between
    // them.
    pane->setZoomFactor(2);
    pane->setPicture(gradientPicture(400, 300));
    EXPECT_FALSE(hSB->isHidden());
    EXPECT_FALSE(vSB->isHidden());
    EXPECT_FALSE(shp->isHidden());
    EXPECT_EQ(surface(), QRect(0, 0, 585, 385));
    EXPECT_EQ(hSB->geometry(), QRect(0, 385, 585, 15));
    EXPECT_EQ(vSB->geometry(), QRect(585, 0, 15, 385));
    EXPECT_EQ(shp->geometry(), QRect(585, 385, 15, 15));
    // Maxima are the zoomed size less the surface, 800 - 585 and 600 - 385, both 215; a page is
    // the visible surface, and a single step is one picture pixel, that is, the zoom factor.
    EXPECT_EQ(hSB->maximum(), 215);
    EXPECT_EQ(vSB->maximum(), 215);
    EXPECT_EQ(hSB->pageStep(), 585);
    EXPECT_EQ(vSB->pageStep(), 385);
    EXPECT_EQ(hSB->singleStep(), 2);
    EXPECT_EQ(vSB->singleStep(), 2);
    // A new picture at factor 2 has no previous maxima: the view is centred.
    EXPECT_EQ(hSB->value(), 108);
    // The centred value is (215 + 1) / 2 = 108 on both bars.
    EXPECT_EQ(vSB->value(), 108);
    // CurrentWidth and CurrentHeight count picture pixels in view: 585 / 2 = 292.5 and 385 / 2 =
    // 192.5 are cut to 292 and 192.
    EXPECT_EQ(pane->CurrentWidth(), 292);
    EXPECT_EQ(pane->CurrentHeight(), 192);
}

TEST_F(PaneTest, ZoomingKeepsThePartInView)
{
    pane->setZoomFactor(2);
    pane->setPicture(gradientPicture(400, 300));
    hSB->setValue(100);
    // Zooming in keeps the same share of the range: the new maximum is 1200 - 585 = 615, and the
    // value scales by 615 / 215.
    pane->ZoomIn();
    EXPECT_EQ(pane->ZoomFactor(), 3);
    EXPECT_EQ(hSB->maximum(), 615);
    EXPECT_EQ(hSB->value(), 286); // round(615 x 100 / 215)
    // At factor 1 every layout centres.
    pane->ZoomReal();
    pane->setZoomFactor(1);
    // At factor 1 in a 300 x 200 pane the surface is 285 x 185, so both centred values work out to
    // 58.
    pane->resize(300, 200);
    EXPECT_EQ(hSB->value(), (400 - 285 + 1) / 2);
    EXPECT_EQ(vSB->value(), (300 - 185 + 1) / 2);
}

TEST_F(PaneTest, CornerStaysWhenOneBarGoes)
{
    // 1200 x 450 overflows both sides, so the corner box shows.
    pane->setZoomFactor(3);
    pane->setPicture(gradientPicture(400, 150)); // 1200 x 450: both bars
    EXPECT_FALSE(shp->isHidden());
    pane->ZoomOut(); // 800 x 300: only the horizontal bar
    EXPECT_FALSE(hSB->isHidden());
    EXPECT_TRUE(vSB->isHidden());
    // After zooming out only the width overflows: the surface keeps the full 600 width, its 300
    // height is centred in 400 - 15 = 385 at 42, and the corner box stays although the vertical
    // bar is gone.
    EXPECT_FALSE(shp->isHidden());
    EXPECT_EQ(surface(), QRect(0, (400 - 15 - 300) / 2, 600, 300));
}

TEST_F(PaneTest, ScrollBarsOneHidesBarsButKeepsScrolling)
{
    // ScrollBars 1 hides the bars and the corner box, so the surface takes the whole 600 x 400 and
    // the maxima are 800 - 600 = 200; Go still scrolls to them.
    pane->setScrollBars(1);
    pane->setZoomFactor(2);
    pane->setPicture(gradientPicture(400, 300));
    EXPECT_TRUE(hSB->isHidden() && vSB->isHidden() && shp->isHidden());
    EXPECT_EQ(surface(), QRect(0, 0, 600, 400));
    EXPECT_EQ(hSB->maximum(), 200);
    EXPECT_EQ(vSB->maximum(), 200);
    pane->Go(8);
    EXPECT_EQ(hSB->value(), 200);
    EXPECT_EQ(vSB->value(), 200);
}

TEST_F(PaneTest, ZoomFactorIsKeptWithinOneToFifteen)
{
    pane->setPicture(gradientPicture(10, 10));
    // The setter clamps values below 1 and above 15; ZoomIn and ZoomOut stop at the same ends.
    const struct { short set; short read; } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {7, 7}, {15, 15}, {40, 15}};
    for (const auto &c : cases) {
        pane->setZoomFactor(c.set);
        EXPECT_EQ(pane->ZoomFactor(), c.read) << c.set;
    }
    pane->ZoomIn();
    EXPECT_EQ(pane->ZoomFactor(), 15);
    pane->setZoomFactor(1);
    pane->ZoomOut();
    EXPECT_EQ(pane->ZoomFactor(), 1);
}

TEST_F(PaneTest, BarsWidthHasAMinimumOfThirteen)
{
    // The setter raises any width below 13 to 13; ReadProperties, checked further down, does not.
    const struct { short set; short read; } cases[] = {{5, 13}, {13, 13}, {14, 14}, {20, 20}};
    for (const auto &c : cases) {
        pane->setBarsWidth(c.set);
        EXPECT_EQ(pane->BarsWidth(), c.read);
    }
}

TEST_F(PaneTest, TooLargeZoomFallsBackToFactorOne)
{
    // At factor 2 the 20000-pixel width cannot be zoomed, so the pane prompts once, drops to
    // factor 1 and shows the picture there; with only 4 rows no vertical bar is needed, so the
    // maximum is 20000 less the full 600.
    pane->setZoomFactor(2);
    pane->setPicture(gradientPicture(20000, 4));
    EXPECT_EQ(responder->prompts, QStringList{"Unable to zoom 200%"});
    EXPECT_EQ(pane->ZoomFactor(), 1);
    EXPECT_FALSE(iDst->isHidden());
    EXPECT_EQ(hSB->maximum(), 20000 - 600);
}

TEST_F(PaneTest, PictureTooWideEvenAtItsOwnSizeWarnsOnceAndShowsNothing)
{
    // 33000 pixels is too wide even at factor 1: assigning prompts for 100%, the resize adds no
    // second prompt, ZoomIn prompts for 200% and the factor stays 1; the picture stays hidden but
    // its size is kept.
    pane->setPicture(gradientPicture(33000, 2));
    pane->resize(500, 300);
    pane->ZoomIn();
    EXPECT_EQ(responder->prompts, (QStringList{"Unable to zoom 100%", "Unable to zoom 200%"}));
    EXPECT_EQ(pane->ZoomFactor(), 1);
    EXPECT_TRUE(iDst->isHidden());
    EXPECT_EQ(pane->PictureWidth(), 33000);
}

TEST_F(PaneTest, DraggingMovesTheViewPixelForPixel)
{
    pane->setZoomFactor(2);
    pane->setPicture(gradientPicture(400, 300));
    // The drag moves the view by screen pixels at any factor, so moving the pointer 10 to the
    // right lowers the bar by 10 at both 2 and 5.
    for (int zoom : {2, 5}) {
        pane->setZoomFactor(zoom);
        const int h = hSB->value(), v = vSB->value();
        sendMouse(iDst, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
        // Moving the pointer right lowers the horizontal value and moving it up raises the
        // vertical one, so the picture follows the pointer.
        sendMouse(iDst, QEvent::MouseMove, {110, 100}, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(hSB->value(), h - 10);
        EXPECT_EQ(vSB->value(), v);
        sendMouse(iDst, QEvent::MouseMove, {110, 93}, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(vSB->value(), v + 7);
        // Past either end the view stops there.
        sendMouse(iDst, QEvent::MouseMove, {5000, 93}, Qt::NoButton, Qt::LeftButton);
        // Far to the right clamps at 0, and far to the left at the maximum.
        EXPECT_EQ(hSB->value(), 0);
        sendMouse(iDst, QEvent::MouseMove, {-9000, 93}, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(hSB->value(), hSB->maximum());
        sendMouse(iDst, QEvent::MouseButtonRelease, {0, 0}, Qt::LeftButton, Qt::NoButton);
        // After the release moving does nothing.
        sendMouse(iDst, QEvent::MouseMove, {300, 300}, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(hSB->value(), hSB->maximum());
    }
}

TEST_F(PaneTest, CtrlAloneStartsNoDragCtrlShiftDoes)
{
    pane->setZoomFactor(2);
    pane->setPicture(gradientPicture(400, 300));
    const int h = hSB->value();
    // Ctrl alone shows the open hand on the press but does not drag; Ctrl+Shift grabs with the
    // closed hand and drags even when the later moves carry no modifiers, and the hand opens again
    // on release.
    sendMouse(iDst, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(iDst->cursor().shape(), Qt::OpenHandCursor);
    sendMouse(iDst, QEvent::MouseMove, {120, 100}, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(hSB->value(), h);
    sendMouse(iDst, QEvent::MouseButtonRelease, {120, 100}, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);

    sendMouse(iDst, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton,
              Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(iDst->cursor().shape(), Qt::ClosedHandCursor);
    sendMouse(iDst, QEvent::MouseMove, {120, 100}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(hSB->value(), h - 20);
    sendMouse(iDst, QEvent::MouseButtonRelease, {120, 100}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(iDst->cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(PaneTest, WithoutMouseScrollingNoDragButEventsStill)
{
    pane->setZoomFactor(2);
    pane->setPicture(gradientPicture(400, 300));
    // With mouse scrolling off, the cursor is the arrow and drags do not move the view, but the
    // events are still raised.
    pane->setMouseScrolling(false);
    EXPECT_EQ(iDst->cursor().shape(), Qt::ArrowCursor);
    const int h = hSB->value();
    events.clear();
    sendMouse(iDst, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(iDst, QEvent::MouseMove, {120, 100}, Qt::NoButton, Qt::LeftButton);
    sendMouse(iDst, QEvent::MouseButtonRelease, {120, 100}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(hSB->value(), h);
    // Reported positions are picture pixels: at factor 2 with both centred values at 108, x 100
    // gives (100 + 108) / 2 = 104 and x 120 gives 114, and y 100 gives 104.
    EXPECT_EQ(events, (QStringList{"MouseDown 1 0 104 104", "MouseMove 1 0 114 104", "MouseUp 1 0 114 104", "Click"}));
}

TEST_F(PaneTest, MousePositionsAreReportedInPicturePixels)
{
    pane->setZoomFactor(2);
    pane->setPicture(gradientPicture(400, 300));
    hSB->setValue(100);
    vSB->setValue(0);
    events.clear();
    // Halves round to even: with the bar at 100, X 3 gives 103 / 2 = 51.5 and so 52, X 1 gives
    // 50.5 and so 50, X 5 gives 52.5 and so 52, and y 9 gives 4.5 and so 4.
    const struct { int X; short x; } cases[] = {{3, 52}, {1, 50}, {0, 50}, {5, 52}};
    for (const auto &c : cases) {
        sendMouse(iDst, QEvent::MouseMove, {c.X, 9}, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(events.takeLast(), QStringLiteral("MouseMove 0 0 %1 4").arg(c.x));
    }
}

TEST_F(PaneTest, GoMovesToTheNineAnchors)
{
    pane->setPicture(gradientPicture(800, 392)); // maxima 215 and 7 at factor 1
    ASSERT_EQ(hSB->maximum(), 215);
    // The width overflows 600, so a horizontal bar takes 15 rows, and the 392 rows no longer fit
    // in 385, which adds the vertical bar with maximum 392 - 385 = 7.
    ASSERT_EQ(vSB->maximum(), 7);
    // Directions 0 and 1 are top and bottom centre, 2 and 3 left and right middle, 4 the centre
    // and 5 to 8 the four corners; the middles are (215 + 1) / 2 = 108 and (7 + 1) / 2 = 4.
    const struct { int dir; int h; int v; } cases[] = {
        {0, 108, 0}, {1, 108, 7}, {2, 0, 4}, {3, 215, 4}, {4, 108, 4},
        {5, 0, 0}, {6, 215, 0}, {7, 0, 7}, {8, 215, 7},
    };
    for (const auto &c : cases) {
        hSB->setValue(50);
        vSB->setValue(3);
        pane->Go(c.dir);
        EXPECT_EQ(hSB->value(), c.h) << c.dir;
        EXPECT_EQ(vSB->value(), c.v) << c.dir;
    }
    // Go(9) leaves the bars where Go(8) put them.
    pane->Go(9);
    EXPECT_EQ(hSB->value(), 215);
}

TEST_F(PaneTest, ScrollStepsByZoomTimesPixels)
{
    testsupport::ScopedResponder quiet;
    // This host does nothing itself; the test reads only its AutoPanStop flag, which the pane
    // sets.
    struct Host : PicViewerHost {
        void fileOpen(int, const QString &) override {}
        void Smallfrm() override {}
        QWidget *mainWindow() override { return nullptr; }
    } host;
    setPicViewerHost(&host);
    pane->setZoomFactor(3);
    pane->setPicture(gradientPicture(400, 300)); // maxima 615 and 515
    // Each step is the zoom factor times px, clamped to the range: direction 1 adds 3 x 5 = 15 to
    // the vertical value and 0 subtracts it, and 3 and 2 move the horizontal bar by 6. Here
    // directions 4 to 7 also set AutoPanStop when they hit an end, and 0 to 3 do not.
    const struct { int dir; short px; int startH, startV; int h, v; bool stop; } cases[] = {
        {1, 5, 0, 100, 0, 115, false},
        {0, 0, 0, 100, 0, 99, false},   // the step is at least 1
        {0, 5, 0, 15, 0, 0, false},     // 15 - 15 is below 1
        {0, 5, 0, 16, 0, 1, false},
        {1, 5, 0, 510, 0, 515, false},  // reaching the end does not stop auto-pan
        {6, 5, 0, 510, 0, 515, true},
        {6, 5, 0, 400, 0, 415, false},
        {4, 5, 0, 10, 0, 0, true},
        {3, 2, 600, 0, 606, 0, false},
        {7, 2, 612, 0, 615, 0, true},
        {5, 2, 4, 0, 0, 0, true},
        {2, 2, 7, 0, 1, 0, false},
        {9, 2, 7, 0, 7, 0, false},
    };
    for (const auto &c : cases) {
        hSB->setValue(c.startH);
        vSB->setValue(c.startV);
        // The flag is reset before each case, so a stop is seen only if that call set it.
        host.AutoPanStop = false;
        pane->Scroll(c.dir, c.px);
        EXPECT_EQ(hSB->value(), c.h) << c.dir << " from " << c.startH << "," << c.startV;
        EXPECT_EQ(vSB->value(), c.v) << c.dir << " from " << c.startH << "," << c.startV;
        EXPECT_EQ(host.AutoPanStop, c.stop) << c.dir << " from " << c.startH << "," << c.startV;
    }
    // Cleared so that the host, local to this test, does not stay installed after it ends.
    setPicViewerHost(nullptr);
}

TEST_F(PaneTest, ScrollLoopWrapsRound)
{
    pane->setZoomFactor(3);
    pane->setPicture(gradientPicture(400, 300)); // maxima 615 and 515
    // Each step is 3 x 1 = 3, and a step that reaches or passes an end jumps to the other end: 512
    // + 3 = 515 is the maximum and wraps to 0, and 3 - 3 = 0 wraps to 515, while 511 and 4 move
    // normally; 0 and 1 loop the vertical bar, 2 and 3 the horizontal.
    const struct { int dir; int start; int end; } cases[] = {
        {1, 515, 0}, {1, 512, 0}, {1, 511, 514}, {0, 0, 515}, {0, 3, 515}, {0, 4, 1},
        {3, 615, 0}, {2, 0, 615}, {2, 10, 7},
    };
    for (const auto &c : cases) {
        QScrollBar *bar = c.dir < 2 ? vSB : hSB;
        bar->setValue(c.start);
        pane->ScrollLoop(c.dir, 1);
        EXPECT_EQ(bar->value(), c.end) << c.dir << " from " << c.start;
    }
}

TEST_F(PaneTest, MovingMembersDoNothingWithoutAPicture)
{
    // Without a picture, none of these members raises an event or shows the surface.
    pane->Go(4);
    pane->Scroll(1, 5);
    pane->ScrollLoop(1, 5);
    pane->CenterXY(10, 10);
    pane->ZoomReal();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(iDst->isHidden());
}

TEST_F(PaneTest, CentreMembers)
{
    pane->setZoomFactor(2);
    pane->setPicture(gradientPicture(400, 300));
    pane->CenterXY(200, 150);
    EXPECT_EQ(hSB->value(), 100); // 400 - 300
    EXPECT_EQ(vSB->value(), 100); // 300 - 200
    // CenterX reads back (100 + 300) / 2 = 200, and CurrentLeft is 100 / 2 = 50 picture pixels.
    EXPECT_EQ(pane->CenterX(), 200);
    EXPECT_EQ(pane->CenterY(), 150);
    EXPECT_EQ(pane->CurrentLeft(), 50);
    EXPECT_EQ(pane->CurrentTop(), 50);
    pane->CenterXY(0, 1000); // limited to the ends
    EXPECT_EQ(hSB->value(), 0);
    EXPECT_EQ(vSB->value(), 215);
    // A picture narrower than the pane: the margin is left out.
    pane->setZoomFactor(1);
    pane->setPicture(gradientPicture(100, 80));
    // The 100 x 80 picture fits at factor 1, so the centre is half the picture size.
    EXPECT_EQ(pane->CenterX(), 50);
    EXPECT_EQ(pane->CenterY(), 40);
}

TEST_F(PaneTest, AssigningAPictureRaisesScrollChangesThenZoom)
{
    pane->setZoomFactor(2);
    events.clear();
    pane->setPicture(gradientPicture(400, 300));
    // Assigning raises ScrollChanged once per bar, then Zoom after the layout.
    EXPECT_EQ(events, (QStringList{"ScrollChanged", "ScrollChanged", "Zoom"}));
    events.clear();
    pane->ZoomIn();
    EXPECT_EQ(events.last(), "Zoom");
    EXPECT_EQ(events.count("Zoom"), 1);
    events.clear();
    pane->Go(5);
    // Go(5) moves both bars, one ScrollChanged each, and raises no Zoom.
    EXPECT_EQ(events, (QStringList{"ScrollChanged", "ScrollChanged"}));
}

TEST_F(PaneTest, MouseAndKeyEventsComeInOrder)
{
    pane->setZoomFactor(2);
    pane->setPicture(gradientPicture(400, 300));
    hSB->setValue(0);
    vSB->setValue(0);
    events.clear();
    // Events report the button (2 right, 1 left), a shift mask (1 Shift, 2 Ctrl) and the picture
    // position: at factor 2 from the origin, (10, 20) becomes (5, 10).
    sendMouse(iDst, QEvent::MouseButtonPress, {10, 20}, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
    sendMouse(iDst, QEvent::MouseButtonRelease, {10, 20}, Qt::RightButton, Qt::NoButton, Qt::ShiftModifier);
    sendMouse(iDst, QEvent::MouseButtonDblClick, {10, 20}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(iDst, QEvent::MouseButtonRelease, {10, 20}, Qt::LeftButton, Qt::NoButton);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(iDst, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Left, Qt::ControlModifier);
    QApplication::sendEvent(iDst, &up);
    // The double click raises DblClick with no MouseDown, and its release still raises MouseUp; a
    // key press with text raises KeyDown with key code 65 and then KeyPress with character 97.
    EXPECT_EQ(events, (QStringList{"MouseDown 2 1 5 10", "MouseUp 2 1 5 10", "Click", "DblClick",
                                   "MouseUp 1 0 5 10", "KeyDown 65 0", "KeyPress 97", "KeyUp 37 2"}));
}

TEST_F(PaneTest, ClickOutsideTheSurfaceIsClickBack)
{
    pane->setZoomFactor(3);
    pane->setPicture(gradientPicture(100, 80)); // surface at 150, 80
    events.clear();
    // The press goes to the pane itself at (10, 10), outside the surface at (150, 80), so it
    // raises ClickBack and no mouse events.
    sendMouse(pane.get(), QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(pane.get(), QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(events, QStringList{"ClickBack"});
}

TEST_F(PaneTest, PictureExistsAndClear)
{
    // Before any assignment there is no picture; assigning null counts as having one, of width 0.
    EXPECT_FALSE(pane->PictureExists());
    pane->setPicture(nullptr);
    EXPECT_TRUE(pane->PictureExists());
    EXPECT_EQ(pane->PictureWidth(), 0);

    pane->setZoomFactor(2);
    pane->setPicture(gradientPicture(400, 300));
    // Clear hides the surface, the bars and the corner and zeroes the maxima but keeps the pixels;
    // the next layout, here a resize to 500 x 400, shows them again with maximum 800 - 485.
    pane->Clear();
    EXPECT_TRUE(iDst->isHidden());
    EXPECT_TRUE(hSB->isHidden() && vSB->isHidden() && shp->isHidden());
    EXPECT_EQ(hSB->maximum(), 0);
    // The pixels are kept: the next layout shows them again.
    EXPECT_EQ(pane->PictureWidth(), 400);
    pane->resize(500, 400);
    EXPECT_FALSE(iDst->isHidden());
    EXPECT_EQ(hSB->maximum(), 800 - 485);
    // Assigning no picture clears the view but keeps the pixels.
    pane->setPicture(nullptr);
    EXPECT_TRUE(iDst->isHidden());
    EXPECT_EQ(pane->PictureHeight(), 300);
    EXPECT_EQ(pane->Picture(), nullptr);
}

// Cleared until the next picture, the pane stays empty as it is laid out
// again or zoomed; the pixels and their size stay. The next picture shows.
TEST_F(PaneTest, ClearUntilNextPictureHoldsThroughLayouts)
{
    pane->setPicture(gradientPicture(400, 300));
    pane->ClearUntilNextPicture();
    EXPECT_TRUE(iDst->isHidden());
    pane->resize(500, 400);
    pane->ZoomIn();
    EXPECT_TRUE(iDst->isHidden());
    EXPECT_EQ(pane->PictureWidth(), 400);
    pane->setPicture(gradientPicture(40, 30));
    EXPECT_FALSE(iDst->isHidden());
    EXPECT_EQ(pane->PictureWidth(), 40);
}

TEST_F(PaneTest, IconsAndDrawingsReplaceThePreviousPixels)
{
    pane->setPicture(solidPicture(40, 30, qRgb(255, 0, 0)));
    QImage iconImage(20, 10, QImage::Format_ARGB32);
    iconImage.fill(qRgba(0, 0, 255, 255));
    iconImage.setPixel(0, 0, qRgba(0, 0, 0, 0)); // transparent corner
    auto icon = std::make_shared<gdi::StdPicture>(gdi::StdPicture::icon(iconImage));
    // The icon replaces the solid picture's pixels and size, and its transparent corner shows the
    // pane's grey back colour.
    pane->setPicture(icon);
    EXPECT_EQ(pane->Picture(), icon);
    EXPECT_EQ(pane->PictureWidth(), 20);
    EXPECT_EQ(pane->PictureHeight(), 10);
    QImage img = shown(iDst);
    EXPECT_EQ(img.size(), QSize(20, 10));
    EXPECT_EQ(img.pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(0, 0), qRgb(0xC0, 0xC0, 0xC0)); // the pane's colour shows through

    QImage drawing(30, 30, QImage::Format_RGB32);
    drawing.fill(qRgb(0, 200, 0));
    // A metafile picture is drawn at its image's 30 x 30 size.
    pane->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::metafile("data", drawing)));
    img = shown(iDst);
    EXPECT_EQ(img.size(), QSize(30, 30));
    EXPECT_EQ(img.pixel(29, 29), qRgb(0, 200, 0));
}

TEST_F(PaneTest, StoredPropertiesRoundTrip)
{
    forms::PropertyBag bag;
    qrxPicViewer fresh;
    // A fresh pane writes nothing, so every property is at its default; the checks that follow
    // list those defaults.
    fresh.WriteProperties(bag);
    EXPECT_TRUE(bag.contents().isEmpty()); // all at their defaults
    EXPECT_EQ(fresh.BarsWidth(), 15);
    EXPECT_TRUE(fresh.MouseScrolling());
    EXPECT_EQ(fresh.Appearance(), 1);
    EXPECT_EQ(fresh.BorderStyle(), 0);
    EXPECT_EQ(fresh.BackColor(), 0x8000000Fu);

    // Each property is set away from its default so that all of them are written and read back.
    pane->setAppearance(0);
    pane->setBackColor(0x123456);
    pane->setBarsWidth(20);
    pane->setBestFitMode(true);
    pane->setBorderStyle(1);
    pane->setEnabled(false);
    pane->setMouseScrolling(false);
    pane->setScrollBars(1);
    pane->WriteProperties(bag);

    qrxPicViewer other;
    other.ReadProperties(bag);
    EXPECT_EQ(other.Appearance(), 0);
    EXPECT_EQ(other.BackColor(), 0x123456u);
    EXPECT_EQ(other.BarsWidth(), 20);
    EXPECT_TRUE(other.BestFitMode());
    EXPECT_EQ(other.BorderStyle(), 1);
    EXPECT_FALSE(other.Enabled());
    EXPECT_FALSE(other.MouseScrolling());
    EXPECT_EQ(other.ScrollBars(), 1);

    // Stored values are taken as they are: no minimum for the bars.
    forms::PropertyBag thin;
    // A stored width of 8 is read as it is, below the setter's minimum.
    thin.WriteProperty("BarsWidth", 8, 15);
    other.ReadProperties(thin);
    EXPECT_EQ(other.BarsWidth(), 8);
}

TEST_F(PaneTest, BorderTakesRoomFromTheInside)
{
    pane->setBorderStyle(1);
    pane->setZoomFactor(3);
    // The centring inside the border gives (596 - 300) / 2 = 148 and (396 - 240) / 2 = 78, then
    // shifts both by the border's 2.
    pane->setPicture(gradientPicture(100, 80));
    // Inner size 596 x 396 with a three-dimensional border of 2.
    EXPECT_EQ(surface(), QRect(2 + 148, 2 + 78, 300, 240));
}

TEST_F(PaneTest, TooSmallPaneGrowsToTwiceTheBars)
{
    pane->setPicture(gradientPicture(10, 10));
    // A side shorter than twice the default bar width of 15 is grown to 30, and the picture is
    // still shown.
    pane->resize(20, 100);
    EXPECT_EQ(pane->size(), QSize(30, 100));
    pane->resize(100, 10);
    EXPECT_EQ(pane->size(), QSize(100, 30));
    EXPECT_FALSE(iDst->isHidden());
}
