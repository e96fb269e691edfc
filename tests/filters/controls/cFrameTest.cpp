/*
 * Tests cFrame, a selection rectangle over a picture. Setting it normalises the corners; clipping
 * to the Init bounds happens only on request or on Crop. A scale factor gives a second, rounded
 * view of the frame. frameOf reads the frame back as an inclusive QRect, or an empty QRect when
 * GetFrameRect reports no frame. Further tests cover hit-testing, painting the outline with an
 * eight-row striped pattern, and rotating through the patterns.
 */
#include "filters/controls/cFrame.h"

#include <gtest/gtest.h>

namespace {

QRect frameOf(const cFrame &f, bool scaled = false)
{
    // The -9 starting values show it if GetFrameRect leaves the outputs untouched. The right and
    // bottom edges come back exclusive, hence the minus 1.
    int x1 = -9, y1 = -9, x2 = -9, y2 = -9;
    if (!f.GetFrameRect(x1, y1, x2, y2, scaled))
        return QRect();
    return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
}

} // namespace

TEST(cFrame, FrameIsNormalisedAndClipped)
{
    cFrame f;
    f.Init(0, 0, 100, 80);
    f.SetFrameRect(50, 40, 10, 20);
    EXPECT_EQ(frameOf(f), QRect(QPoint(10, 20), QPoint(49, 39)));
    // The trailing true clips to the 100 by 80 bounds set by Init. Without it the negative corner
    // is kept until Crop.
    f.SetFrameRect(-10, -10, 30, 30, true);
    EXPECT_EQ(frameOf(f), QRect(QPoint(0, 0), QPoint(29, 29)));
    f.SetFrameRect(-10, -10, 30, 30);
    EXPECT_EQ(frameOf(f), QRect(QPoint(-10, -10), QPoint(29, 29)));
    f.Crop();
    EXPECT_EQ(frameOf(f), QRect(QPoint(0, 0), QPoint(29, 29)));
    f.SetFrameRect(200, 200, 300, 300);
    // A frame lying wholly outside the bounds crops to nothing.
    f.Crop();
    EXPECT_TRUE(f.IsFrameEmpty());
    int x1 = 7, y1 = 7, x2 = 7, y2 = 7;
    EXPECT_FALSE(f.GetFrameRect(x1, y1, x2, y2));
    // When the frame is empty, GetFrameRect returns false and leaves its outputs alone, so the
    // four 7s still sum to 28.
    EXPECT_EQ(x1 + y1 + x2 + y2, 28);
    f.SetFrameRect(10, 10, 20, 20);
    f.Offset(5, -3);
    // (10, 10)-(20, 20) moved by (5, -3) becomes (15, 7)-(25, 17), which is (24, 16) inclusive.
    EXPECT_EQ(frameOf(f), QRect(QPoint(15, 7), QPoint(24, 16)));
    f.Clear();
    EXPECT_TRUE(f.IsFrameEmpty());
}

TEST(cFrame, ScaledFrameRoundsHalvesToEven)
{
    cFrame f;
    f.setScaleFactor(0.5f);
    f.SetFrameRect(3, 5, 9, 11);
    int x1, y1, x2, y2;
    ASSERT_TRUE(f.GetFrameRect(x1, y1, x2, y2, true));
    // At scale 0.5 the corners 3, 5, 9, 11 become 1.5, 2.5, 4.5, 5.5, which round to even as 2, 2,
    // 4, 6.
    EXPECT_EQ(x1, 2);
    EXPECT_EQ(y1, 2);
    EXPECT_EQ(x2, 4);
    EXPECT_EQ(y2, 6);
    // A factor of zero or below is stored as 0.001.
    struct Case { float in, stored; } cases[] = {{0, 0.001f}, {-2, 0.001f}, {0.001f, 0.001f}, {3, 3}};
    for (const Case &c : cases) {
        f.setScaleFactor(c.in);
        EXPECT_FLOAT_EQ(f.ScaleFactor(), c.stored) << c.in;
    }
}

TEST(cFrame, PointInFrameIncludesLeftAndTopOnly)
{
    cFrame f;
    f.SetFrameRect(10, 20, 30, 40);
    // The frame (10, 20)-(30, 40) holds x 10..29 and y 20..39: the left and top edges are in, the
    // right and bottom edges out.
    struct Case { int x, y; bool in; } cases[] = {
        {10, 20, true}, {29, 39, true}, {30, 25, false}, {15, 40, false}, {9, 25, false}, {15, 19, false}};
    for (const Case &c : cases)
        EXPECT_EQ(f.IsPointInFrame(c.x, c.y), c.in) << c.x << "," << c.y;
    f.SetFrameRect(10, 20, 10, 40); // zero width
    EXPECT_FALSE(f.IsPointInFrame(10, 25));
}

TEST(cFrame, OutlineIsTheStripedPattern)
{
    // Draws on a 40 by 40 memory bitmap filled grey. The background and text colours are
    // distinctive so the test can check that PaintToDC puts them back.
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HBITMAP bm = gdi::CreateCompatibleBitmap(dc, 40, 40);
    gdi::HBITMAP old = gdi::SelectObject(dc, bm);
    gdi::HBRUSH grey = gdi::CreateSolidBrush(0x808080);
    gdi::FillRect(dc, {0, 0, 40, 40}, grey);
    dc->bkColor = 0x123456;
    dc->textColor = 0x654321;

    cFrame f;
    f.SetFrameRect(5, 5, 5, 30); // zero width: not drawn
    f.PaintToDC(dc);
    EXPECT_EQ(gdi::GetPixel(dc, 5, 10), 0x808080u);

    f.SetFrameRect(4, 4, 20, 12);
    // The offset (2, 1) is added to the frame, so the exclusive corner (20, 12) becomes (22, 13)
    // and the outline runs along x 21 and y 12.
    f.PaintToDC(dc, 2, 1);
    // Outline of (6, 5)-(21, 12); set bits white, clear bits black; rows
    // from the device context's origin.
    auto expected = [&](int x, int y) {
        // Brush 0's row is picked by y modulo 8 and its bit by x modulo 8, with the most
        // significant bit at the left.
        const uint8_t row = f.patternRow(0, y % 8);
        return ((row >> (7 - x % 8)) & 1) ? 0xFFFFFFu : 0u;
    };
    for (int x = 6; x <= 21; ++x) {
        EXPECT_EQ(gdi::GetPixel(dc, x, 5), expected(x, 5)) << x;
        EXPECT_EQ(gdi::GetPixel(dc, x, 12), expected(x, 12)) << x;
    }
    for (int y = 5; y <= 12; ++y) {
        EXPECT_EQ(gdi::GetPixel(dc, 6, y), expected(6, y)) << y;
        EXPECT_EQ(gdi::GetPixel(dc, 21, y), expected(21, y)) << y;
    }
    // Inside the outline at (10, 8) and just right of it at (22, 8), the grey is untouched.
    EXPECT_EQ(gdi::GetPixel(dc, 10, 8), 0x808080u);
    EXPECT_EQ(gdi::GetPixel(dc, 22, 8), 0x808080u);
    // Row 0xCC at y 8: x 8 and 9 set, x 10 and 11 clear.
    EXPECT_EQ(f.patternRow(0, 0), 0xCC);
    // The device context's colours are given back.
    EXPECT_EQ(dc->bkColor, 0x123456u);
    EXPECT_EQ(dc->textColor, 0x654321u);

    gdi::SelectObject(dc, old);
    gdi::DeleteObject(bm);
    gdi::DeleteObject(grey);
    gdi::DeleteDC(dc);
}

// Brush k is brush 0 shifted by k rows, and brush k + 4 repeats brush k. So brush 1's row 0 equals
// brush 0's row 1, 0x66.
TEST(cFrame, BrushesRotateThroughEightPatterns)
{
    cFrame f;
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 8; ++j) {
            EXPECT_EQ(f.patternRow(k, j), f.patternRow(k + 4, j));
            EXPECT_EQ(f.patternRow(k, j), f.patternRow(0, (j + k) % 8));
        }
    EXPECT_EQ(f.patternRow(1, 0), 0x66);
    // Eight rotations bring the index back to 0, and one more gives 1.
    for (int i = 0; i < 8; ++i)
        f.RotateBrush();
    EXPECT_EQ(f.brushIndex(), 0);
    f.RotateBrush();
    EXPECT_EQ(f.brushIndex(), 1);
}
