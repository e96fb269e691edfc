/*
 * Exercises ucCanvas inside a CanvasHost. The tests cover the layout of the drawing surface for
 * fitted, small and zoomed pictures, scroll positions and their mapping to picture pixels, hand
 * dragging, key forwarding, the crop frame and its menu, pick mode, progress relaying, and the
 * brush. The brush paints into a working buffer shown on the surface and reaches the picture only
 * when the stroke ends. Most pictures are filled with coded, so any shown or stored pixel names
 * its own picture position. Brush state lives in globals, so each brush test holds a BrushReset
 * that restores it.
 */
#include "filters/controls/BrushTool.h"
#include "tests/filters/controls/CanvasFixture.h"

#include "platform/clipboard/Clipboard.h"
#include "platform/forms/SystemColors.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// COLORREF values are 0x00BBGGRR, so red is 0x0000FF and blue 0xFF0000.
constexpr gdi::COLORREF kRed = 0x0000FF, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kGreen = 0x00FF00;

// A colour that tells its picture position apart.
gdi::COLORREF coded(int x, int y)
{
    // Blue is fixed at 77, and only the low eight bits of x and y are kept, so positions 256 apart
    // share a colour. Every picture here is smaller than that.
    return forms::RGB(x & 0xFF, y & 0xFF, 77);
}

// Brush state back to its start after each test.
struct BrushReset {
    // The destructor runs when the test's local leaves scope, even after a failed ASSERT returns
    // early. One brush test therefore cannot leak its mode, kind, colour or mask size into the
    // next.
    ~BrushReset()
    {
        BrushMode = false;
        BrushKind = 0;
        BrushColor = 0;
        ResetBrushMask(0, 0);
    }
};

} // namespace

TEST(ucCanvas, FittedPictureIsCentredAtItsBestFit)
{
    CanvasHost h(150, 150);
    h.picture(300, 200, [](int x, int) { return x < 150 ? kRed : kBlue; });
    h.canvas->setFitMode(true);
    h.canvas->Resize();
    // A 300 by 200 picture in a 150 by 150 control fits at 0.5. That gives a 150 by 100 surface
    // centred vertically at (150 - 100) / 2 = 25.
    EXPECT_EQ(h.surface()->geometry(), QRect(0, 25, 150, 100));
    EXPECT_FLOAT_EQ(h.canvas->ScaleFactor(), 0.5f);
    EXPECT_EQ(h.shown(0, 0), kRed);
    EXPECT_EQ(h.shown(74, 99), kRed);
    EXPECT_EQ(h.shown(75, 0), kBlue);
    EXPECT_EQ(h.shown(149, 99), kBlue);

    // On screen: workspace above and below, the picture between.
    QApplication::processEvents();
    // grab paints the whole control, so the workspace colour is visible above y 25 and below y 125
    // around the surface.
    const QImage img = h.canvas->grab().toImage();
    const QColor workspace = forms::toQColor(forms::vbApplicationWorkspace);
    EXPECT_EQ(QColor(img.pixel(75, 24)), workspace);
    EXPECT_EQ(QColor(img.pixel(75, 125)), workspace);
    EXPECT_EQ(QColor(img.pixel(10, 25)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(img.pixel(140, 124)), QColor(0, 0, 255));
    // Points map back to picture pixels through the fit ratio.
    int X = -1, Y = -1;
    QObject::connect(h.canvas, &ucCanvas::MouseDown, [&](int &, int &, int &x, int &y) { X = x, Y = y; });
    // View (75, 50) divided by the 0.5 fit is picture (150, 100).
    h.press({75, 50}, Qt::MiddleButton);
    EXPECT_EQ(X, 150);
    EXPECT_EQ(Y, 100);
}

TEST(ucCanvas, SmallPictureIsCentredWithoutScrolling)
{
    CanvasHost h(200, 100);
    h.picture(50, 40, coded);
    h.canvas->Resize();
    // A 50 by 40 picture in a 200 by 100 control sits at ((200 - 50) / 2, (100 - 40) / 2) = (75,
    // 30), and both scroll maxima are 0.
    EXPECT_EQ(h.surface()->geometry(), QRect(75, 30, 50, 40));
    int hm, vm, hp, vp;
    h.canvas->GetScrollInfo(hm, vm, hp, vp);
    EXPECT_EQ(hm, 0);
    EXPECT_EQ(vm, 0);
    // With nothing to scroll, no cursor is set on the surface, and a drag raises no Scroll.
    EXPECT_FALSE(h.surface()->testAttribute(Qt::WA_SetCursor));
    int scrolls = 0;
    QObject::connect(h.canvas, &ucCanvas::Scroll, [&] { ++scrolls; });
    h.press({10, 10});
    h.drag({30, 30});
    h.release({30, 30});
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(h.shown(7, 9), coded(7, 9));
}

TEST(ucCanvas, ZoomAndScrollPositions)
{
    CanvasHost h(100, 100);
    for (int z : {0, -3}) {
        h.canvas->setZoom(z);
        // A zoom of zero or below is stored as 1.
        EXPECT_EQ(h.canvas->Zoom(), 1) << z;
    }
    h.picture(150, 120, coded);
    h.canvas->setZoom(2);
    h.canvas->Resize();
    int hm, vm, hp, vp;
    h.canvas->GetScrollInfo(hm, vm, hp, vp);
    // At zoom 2 the 150 by 120 picture is 300 by 240 view pixels. Less the 100 by 100 view, that
    // gives the maxima 200 and 140.
    EXPECT_EQ(hm, 200);
    EXPECT_EQ(vm, 140);
    // Growing from 0 centres the view.
    EXPECT_EQ(hp, 100);
    EXPECT_EQ(vp, 70);
    EXPECT_EQ(h.surface()->cursor().shape(), Qt::OpenHandCursor);

    // Positions clamp into range: -7 becomes 0 and 9999 becomes the maximum, 140.
    h.canvas->SetScrollInfo(-7, 9999);
    h.canvas->GetScrollInfo(hm, vm, hp, vp);
    EXPECT_EQ(hp, 0);
    EXPECT_EQ(vp, 140);

    // Position 5 at zoom 2: column 2 drawn from x -1, so x 0 shows column 2
    // and x 1 and 2 column 3.
    h.canvas->SetScrollInfo(5, 0);
    EXPECT_EQ(h.shown(0, 0), coded(2, 0));
    EXPECT_EQ(h.shown(1, 0), coded(3, 0));
    EXPECT_EQ(h.shown(2, 0), coded(3, 0));
    int x1, y1, x2, y2;
    // 100 view pixels at zoom 2 cover 50 picture columns, so the visible rect runs from column 2
    // to 52 and from row 0 to 50.
    h.canvas->GetVisibleRect(x1, y1, x2, y2);
    EXPECT_EQ(x1, 2);
    EXPECT_EQ(y1, 0);
    EXPECT_EQ(x2, 52);
    EXPECT_EQ(y2, 50);

    // Later layouts keep the position in proportion: zoom 3 gives maxima
    // 350 and 260; 5 of 200 becomes 8.75, rounded 9.
    h.canvas->setZoom(3);
    h.canvas->Resize();
    h.canvas->GetScrollInfo(hm, vm, hp, vp);
    EXPECT_EQ(hm, 350);
    EXPECT_EQ(hp, 9);
    EXPECT_EQ(vp, 0);
}

TEST(ucCanvas, PicturePixelsAtZoomThree)
{
    CanvasHost h(30, 30);
    h.picture(10, 10, coded);
    h.canvas->setZoom(3);
    h.canvas->Resize();
    std::vector<int> xs;
    // MouseMove reports picture x for moves without a button.
    QObject::connect(h.canvas, &ucCanvas::MouseMove, [&](int &, int &, int &x, int &) { xs.push_back(x); });
    for (double x : {0.0, 1.0, 2.0, 3.0, 2.4, 2.6})
        h.drag({x, 0}, Qt::NoButton);
    // At zoom 3, view x 2.4 still reports column 0, while 2.6 reports column 1, as 3.0 does.
    EXPECT_EQ(xs, (std::vector<int>{0, 0, 0, 1, 0, 1}));
}

TEST(ucCanvas, HandDragScrollsAndRaisesScroll)
{
    CanvasHost h(100, 100);
    h.picture(300, 300, coded);
    h.canvas->Resize();
    h.canvas->SetScrollInfo(100, 100);
    int scrolls = 0;
    QObject::connect(h.canvas, &ucCanvas::Scroll, [&] { ++scrolls; });
    h.press({50, 50});
    EXPECT_EQ(h.surface()->cursor().shape(), Qt::ClosedHandCursor);
    // The hand drag from (50, 50) to (40, 45) moves the scroll by the opposite amount, from (100,
    // 100) to (110, 105). The surface's top left pixel then shows that picture position.
    h.drag({40, 45});
    int hm, vm, hp, vp;
    h.canvas->GetScrollInfo(hm, vm, hp, vp);
    EXPECT_EQ(hp, 110);
    EXPECT_EQ(vp, 105);
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(h.shown(0, 0), coded(110, 105));
    h.drag({40, 45}); // no change, no event
    EXPECT_EQ(scrolls, 1);
    h.release({40, 45});
    EXPECT_EQ(h.surface()->cursor().shape(), Qt::OpenHandCursor);
    // A move after the release scrolls nothing.
    h.drag({0, 0}, Qt::NoButton);
    EXPECT_EQ(scrolls, 1);
}

TEST(ucCanvas, LostReleaseEndsTheDrag)
{
    CanvasHost h(100, 100);
    h.picture(300, 300, coded);
    h.canvas->Resize();
    h.canvas->SetScrollInfo(100, 100);
    int keys = 0;
    QObject::connect(h.canvas, &ucCanvas::KeyDown, [&](int &, int &) { ++keys; });
    h.press({50, 50});
    // Keys pressed while the button is held are not passed on.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(h.surface(), &key);
    EXPECT_EQ(keys, 0);
    // The release went elsewhere: the next move comes without the button.
    h.drag({20, 20}, Qt::NoButton);
    EXPECT_EQ(h.surface()->cursor().shape(), Qt::OpenHandCursor);
    // The button-less move above already ended the drag. This held move starts no new one, so the
    // scroll stays at (100, 100).
    h.drag({0, 0}, Qt::LeftButton);
    int hm, vm, hp, vp;
    h.canvas->GetScrollInfo(hm, vm, hp, vp);
    EXPECT_EQ(hp, 100);
    EXPECT_EQ(vp, 100);
    QApplication::sendEvent(h.surface(), &key);
    // Once the drag has ended, keys reach KeyDown again.
    EXPECT_EQ(keys, 1);
}

TEST(ucCanvas, KeyDownCarriesKeyCodes)
{
    CanvasHost h(50, 50);
    std::vector<std::pair<int, int>> got;
    QObject::connect(h.canvas, &ucCanvas::KeyDown, [&](int &k, int &s) { got.push_back({k, s}); });
    // KeyDown gives Windows virtual key codes (keypad plus 107, keypad minus 109, arrows 37 to 40)
    // and a shift mask in which Shift is 1 and Ctrl is 2.
    struct Case { int key; Qt::KeyboardModifiers mods; int code, shift; } cases[] = {
        {Qt::Key_Plus, Qt::KeypadModifier, 107, 0}, {Qt::Key_Minus, Qt::KeypadModifier, 109, 0},
        {Qt::Key_Up, Qt::NoModifier, 38, 0},        {Qt::Key_Down, Qt::ShiftModifier, 40, 1},
        {Qt::Key_Left, Qt::ControlModifier, 37, 2}, {Qt::Key_Right, Qt::NoModifier, 39, 0},
    };
    for (const Case &c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        QApplication::sendEvent(h.surface(), &e);
    }
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, cases[i].code) << i;
        EXPECT_EQ(got[i].second, cases[i].shift) << i;
    }
}

TEST(ucCanvas, CropFrameThenCropGivesTheFramedPart)
{
    CanvasHost h(300, 300);
    h.picture(200, 100, coded);
    h.canvas->Resize();
    // In work mode 1 a left drag draws the crop frame.
    h.canvas->setWorkMode(1);
    int cropped = 0;
    QObject::connect(h.canvas, &ucCanvas::Cropped, [&] { ++cropped; });

    h.press({10, 20});
    h.drag({60, 40});
    h.drag({110, 70});
    // The rubber band inverts every other pixel of its outline.
    EXPECT_EQ(h.shown(10, 20), coded(10, 20) ^ 0xFFFFFF);
    h.release({110, 70});
    int x1, y1, x2, y2;
    ASSERT_TRUE(h.canvas->frame().GetFrameRect(x1, y1, x2, y2));
    // Events go straight to the surface, whose pixels are picture pixels at zoom 1. The press at
    // (10, 20) and release at (110, 70) therefore give a frame 100 wide and 50 high.
    EXPECT_EQ(QRect(x1, y1, x2 - x1, y2 - y1), QRect(10, 20, 100, 50));
    // The patterned outline replaces the band: row 0xCC at y 20 sets x 8, 9.
    EXPECT_EQ(h.shown(10, 20), 0u);
    EXPECT_EQ(h.shown(12, 20), kWhite);
    EXPECT_EQ(h.shown(50, 40), coded(50, 40));

    // Right press outside: no menu; inside: the menu.
    h.press({5, 5}, Qt::RightButton);
    h.release({5, 5}, Qt::RightButton);
    EXPECT_FALSE(h.canvas->cropMenu()->isVisible());
    h.press({50, 40}, Qt::RightButton);
    EXPECT_TRUE(h.canvas->cropMenu()->isVisible());
    // The Crop entry is looked up by its object name, mnuCrop0.
    QAction *crop = h.canvas->cropMenu()->findChild<QAction *>("mnuCrop0");
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->text(), "Crop");
    h.canvas->cropMenu()->hide();
    crop->trigger();

    EXPECT_EQ(h.canvas->DIB.Width(), 100);
    EXPECT_EQ(h.canvas->DIB.Height(), 50);
    EXPECT_EQ(cropped, 1);
    EXPECT_EQ(h.pixel(0, 0), coded(10, 20));
    EXPECT_EQ(h.pixel(99, 49), coded(109, 69));
    EXPECT_TRUE(h.canvas->frame().IsFrameEmpty());
    // The picture becomes the framed 100 by 50, with its origin at the old (10, 20), and the frame
    // is cleared. The new surface is recentred at ((300 - 100) / 2, (300 - 50) / 2) = (100, 125).
    EXPECT_EQ(h.surface()->geometry(), QRect(100, 125, 100, 50));
}

TEST(ucCanvas, CopyAndRemoveFrameLeaveThePicture)
{
    testsupport::ProgramFolder folder;
    CanvasHost h(300, 300);
    h.picture(200, 100, coded);
    h.canvas->Resize();
    h.canvas->setWorkMode(1);
    h.press({30, 10});
    h.drag({70, 30});
    h.release({70, 30});
    // Entry 1 copies the framed 40 by 20 area to the clipboard and keeps both the picture and the
    // frame.
    h.canvas->mnuCrop_Click(1);
    EXPECT_EQ(h.canvas->DIB.Width(), 200);
    EXPECT_FALSE(h.canvas->frame().IsFrameEmpty());
    const auto img = clipboard::image();
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->size(), QSize(40, 20));
    EXPECT_EQ(forms::fromQColor(QColor(img->pixel(0, 0))), coded(30, 10));
    EXPECT_EQ(forms::fromQColor(QColor(img->pixel(39, 19))), coded(69, 29));

    // Entry 4 keeps the frame. Entry 3 removes it, and the picture under the outline shows again.
    h.canvas->mnuCrop_Click(4);
    EXPECT_FALSE(h.canvas->frame().IsFrameEmpty());
    h.canvas->mnuCrop_Click(3);
    EXPECT_TRUE(h.canvas->frame().IsFrameEmpty());
    EXPECT_EQ(h.shown(30, 10), coded(30, 10));
    // Back in hand mode the frame is gone for good.
    h.canvas->setWorkMode(0);
    EXPECT_EQ(h.canvas->DIB.Width(), 200);
}

TEST(ucCanvas, LeftPressInFrameModeRestartsTheFrame)
{
    CanvasHost h(300, 300);
    h.picture(200, 100, coded);
    h.canvas->Resize();
    h.canvas->setWorkMode(1);
    h.press({10, 10});
    h.drag({50, 50});
    h.release({50, 50});
    ASSERT_FALSE(h.canvas->frame().IsFrameEmpty());
    // A new left press clears the old frame at once, before any drag.
    h.press({20, 20});
    EXPECT_TRUE(h.canvas->frame().IsFrameEmpty());
    // A frame dragged past the picture is clipped on release.
    h.drag({250, 150});
    h.release({250, 150});
    int x1, y1, x2, y2;
    ASSERT_TRUE(h.canvas->frame().GetFrameRect(x1, y1, x2, y2));
    // A drag from (20, 20) to (250, 150) over a 200 by 100 picture clips to width 180 and height
    // 80.
    EXPECT_EQ(QRect(x1, y1, x2 - x1, y2 - y1), QRect(20, 20, 180, 80));
}

TEST(ucCanvas, PickModeReportsPicturePixels)
{
    CanvasHost h(100, 100);
    h.picture(50, 50, coded);
    // Work mode 2 picks: the cursor is a cross, and a left press reports button 1 with the picture
    // position while leaving the pixel unchanged.
    h.canvas->setWorkMode(2);
    h.canvas->Resize();
    EXPECT_EQ(h.surface()->cursor().shape(), Qt::CrossCursor);
    int X = -1, Y = -1, B = 0;
    QObject::connect(h.canvas, &ucCanvas::MouseDown, [&](int &b, int &, int &x, int &y) { B = b, X = x, Y = y; });
    h.press({12, 34});
    h.release({12, 34});
    EXPECT_EQ(B, 1);
    EXPECT_EQ(X, 12);
    EXPECT_EQ(Y, 34);
    EXPECT_EQ(h.pixel(12, 34), coded(12, 34));
}

TEST(ucCanvas, RelaysThePictureProgress)
{
    CanvasHost h(50, 50);
    h.picture(3, 2, coded);
    std::vector<int> progress;
    int ends = 0;
    QObject::connect(h.canvas, &ucCanvas::DIBProgress, [&](int p) { progress.push_back(p); });
    QObject::connect(h.canvas, &ucCanvas::DIBProgressEnd, [&] { ++ends; });
    // A flip of the canvas's picture is relayed as DIBProgress 0, then 1, then a single
    // DIBProgressEnd.
    h.canvas->DIB.Orientation(true, false, false);
    EXPECT_EQ(progress, (std::vector<int>{0, 1}));
    EXPECT_EQ(ends, 1);
}

TEST(ucCanvas, NoPictureHidesTheSurface)
{
    CanvasHost h(80, 80);
    int views = 0, downs = 0;
    QObject::connect(h.canvas, &ucCanvas::ViewChanged, [&] { ++views; });
    QObject::connect(h.canvas, &ucCanvas::MouseDown, [&](int &, int &, int &, int &) { ++downs; });
    h.canvas->Resize();
    // Without a picture, Resize gives the surface a zero size and raises no ViewChanged.
    EXPECT_EQ(h.surface()->size(), QSize(0, 0));
    EXPECT_EQ(views, 0);
    // A press on the control itself still raises its event.
    CanvasHost::send(h.canvas, QEvent::MouseButtonPress, {40, 40}, Qt::LeftButton, Qt::LeftButton);
    CanvasHost::send(h.canvas, QEvent::MouseButtonRelease, {40, 40}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(downs, 1);
    EXPECT_FALSE(h.canvas->GetPic().isValid());
}

TEST(ucCanvas, PressBesideTheSurfaceDragsTheFrame)
{
    CanvasHost h(300, 300);
    h.picture(200, 100, coded);
    h.canvas->Resize();
    h.canvas->setWorkMode(1);
    // The surface lies at (50, 100); a press on the control at (40, 90) is
    // (-10, -10) on the surface, and the drag follows through the control.
    CanvasHost::send(h.canvas, QEvent::MouseButtonPress, {40, 90}, Qt::LeftButton, Qt::LeftButton);
    CanvasHost::send(h.canvas, QEvent::MouseMove, {110, 130}, Qt::NoButton, Qt::LeftButton);
    CanvasHost::send(h.canvas, QEvent::MouseButtonRelease, {110, 130}, Qt::LeftButton, Qt::NoButton);
    int x1, y1, x2, y2;
    ASSERT_TRUE(h.canvas->frame().GetFrameRect(x1, y1, x2, y2));
    // (-10, -10) clips to (0, 0). (110, 130) on the control is (60, 30) on the surface, giving
    // width 60 and height 30.
    EXPECT_EQ(QRect(x1, y1, x2 - x1, y2 - y1), QRect(0, 0, 60, 30));
}

// ---- brush ----

TEST(ucCanvasBrush, RedDotReachesThePictureThroughTheMask)
{
    BrushReset reset;
    CanvasHost h(200, 200);
    h.picture(101, 101, [](int, int) { return kWhite; });
    h.canvas->Resize();
    h.sbSize->setValue(25);
    h.sbPressure->setValue(100);
    BrushMode = true;
    BrushKind = 0;
    BrushColor = int32_t(kRed);
    // Resize is called again after the brush globals are set; every brush test does so before its
    // stroke.
    h.canvas->Resize();
    int ends = 0;
    QObject::connect(h.canvas, &ucCanvas::DIBProgressEnd, [&] { ++ends; });
    // The pointer comes over the canvas before the press.
    h.drag({0, 0}, Qt::NoButton);
    h.press({50, 50});
    EXPECT_EQ(h.pixel(50, 50), kWhite); // not yet: the stroke is in the working buffer
    EXPECT_EQ(h.shown(50, 50), kRed);
    h.release({50, 50});
    // The release commits the stroke to the picture and raises DIBProgressEnd exactly once.
    EXPECT_EQ(ends, 1);
    int red = 0;
    for (int y = 0; y < 101; ++y)
        for (int x = 0; x < 101; ++x) {
            const int dx = x - 50, dy = y - 50;
            // Size 25 is radius 12, so a pixel is in the dot when dx² + dy² ≤ 144. That makes 441
            // pixels, matching PaintBrushDot's mask.
            const bool inDot = std::abs(dx) <= 12 && std::abs(dy) <= 12 && dx * dx + dy * dy < 12 * 12 + 1;
            ASSERT_EQ(h.pixel(x, y), inDot ? kRed : kWhite) << x << "," << y;
            red += inDot;
        }
    EXPECT_EQ(red, 441);
}

TEST(ucCanvasBrush, LeavingBrushModeLeavesThePictureAlone)
{
    BrushReset reset;
    CanvasHost h(200, 200);
    h.picture(60, 60, [](int, int) { return kWhite; });
    BrushMode = true;
    BrushColor = int32_t(kRed);
    h.sbPressure->setValue(100);
    h.canvas->Resize();
    h.drag({0, 0}, Qt::NoButton);
    h.press({30, 30});
    h.release({30, 30});
    ASSERT_EQ(h.pixel(30, 30), kRed);

    // The Overlay check box is shown in brush mode.
    QCheckBox *overlay = h.canvas->findChild<QCheckBox *>("chkOverlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->text(), "&Overlay effect");

    // A filter changes the picture; the hand mode's release keeps it.
    BrushMode = false;
    // Repaint alone hides it once BrushMode is off.
    h.canvas->Repaint();
    EXPECT_FALSE(overlay->isVisible());
    h.canvas->Resize();
    gdi::HBRUSH green = gdi::CreateSolidBrush(kGreen);
    // Filling the picture directly stands in for a filter. The hand-mode press and release that
    // follow must not write an old brush buffer over it.
    gdi::FillRect(h.canvas->DIB.hDIBDC(), {0, 0, 60, 60}, green);
    gdi::DeleteObject(green);
    h.press({30, 30});
    h.release({30, 30});
    EXPECT_EQ(h.pixel(30, 30), kGreen);
    EXPECT_EQ(h.pixel(0, 0), kGreen);

    // Back in brush mode the working buffer starts from the changed picture.
    BrushMode = true;
    h.canvas->Resize();
    // The surface shows green, so the working buffer was taken from the changed picture.
    EXPECT_EQ(h.shown(5, 5), kGreen);
}

TEST(ucCanvasBrush, ContinuousTracingJoinsTheDots)
{
    BrushReset reset;
    CanvasHost h(200, 200);
    h.picture(100, 40, [](int, int) { return 0u; });
    BrushMode = true;
    BrushColor = int32_t(kWhite);
    h.sbSize->setValue(8);
    h.sbPressure->setValue(50);
    // With Continuous checked, the dots are joined along the drag from (10, 20) to (60, 20).
    h.canvas->findChild<QCheckBox *>("chkContinuous")->setChecked(true);
    h.canvas->Resize();
    h.drag({0, 0}, Qt::NoButton);
    h.press({10, 20});
    h.drag({60, 20});
    h.release({60, 20});
    // Every pixel of the stroke blended once: 127.5 rounds to 128.
    for (int x = 10; x <= 60; ++x)
        ASSERT_EQ(h.pixel(x, 20), forms::RGB(128, 128, 128)) << x;
    // x 65 lies past the last dot at 60 with radius 4, so it stays black.
    EXPECT_EQ(h.pixel(61 + 4, 20), 0u);
}

TEST(ucCanvasBrush, LostReleaseStillEndsTheStroke)
{
    BrushReset reset;
    CanvasHost h(200, 200);
    h.picture(60, 60, [](int, int) { return kWhite; });
    BrushMode = true;
    BrushColor = int32_t(kBlue);
    h.sbPressure->setValue(100);
    h.canvas->Resize();
    int ends = 0;
    QObject::connect(h.canvas, &ucCanvas::DIBProgressEnd, [&] { ++ends; });
    h.drag({0, 0}, Qt::NoButton);
    h.press({20, 20});
    h.drag({40, 40}, Qt::NoButton);
    // The button-less move after the press is treated as the lost release. The stroke is
    // committed, DIBProgressEnd fires, and the move itself paints nothing.
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(h.pixel(20, 20), kBlue);
    // Nothing is painted by moves without the button.
    EXPECT_EQ(h.pixel(40, 40), kWhite);
}
