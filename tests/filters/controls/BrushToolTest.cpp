#include "filters/controls/BrushTool.h"
#include "engine/cDIB32.h"

#include "platform/forms/Numbers.h"
#include "platform/forms/Random.h"
#include "platform/forms/SystemColors.h"

#include <gtest/gtest.h>

namespace {

constexpr gdi::COLORREF kBlack = 0, kWhite = 0xFFFFFF, kRed = 0x0000FF;

struct Buffer {
    cDIB32 pic;
    Buffer(int w, int h, gdi::COLORREF c) { pic.Create(w, h, c); }
    gdi::COLORREF at(int x, int y) const { return gdi::GetPixel(pic.hDIBDC(), x, y); }
    void set(int x, int y, gdi::COLORREF c) { gdi::SetPixel(pic.hDIBDC(), x, y, c); }
    int count(gdi::COLORREF c) const
    {
        int n = 0;
        for (int y = 0; y < pic.Height(); ++y)
            for (int x = 0; x < pic.Width(); ++x)
                n += at(x, y) == c;
        return n;
    }
};

gdi::COLORREF grey(int v)
{
    return forms::RGB(v, v, v);
}

struct RandomSource {
    explicit RandomSource(std::function<float()> f) { forms::setRandomSource(std::move(f)); }
    ~RandomSource() { forms::setRandomSource({}); }
};

} // namespace

TEST(BrushTool, PaintDotCoversTheRoundMaskOnce)
{
    struct Case { int size, pressure; gdi::COLORREF inside; int covered; } cases[] = {
        {1, 100, kWhite, 0},   // radius 0: nothing
        {3, 100, kRed, 13},    // radius 2
        {25, 100, kRed, 441},  // radius 12
        {25, 0, kWhite, 441},  // no strength: unchanged
        {25, 50, forms::RGB(255, 128, 128), 441},
    };
    for (const Case &c : cases) {
        Buffer b(101, 101, kWhite);
        ResetBrushMask(101, 101);
        PaintBrushDot(b.pic, 50, 50, c.size, c.pressure, int32_t(kRed));
        if (c.inside != kWhite)
            EXPECT_EQ(b.count(c.inside), c.covered) << c.size << "/" << c.pressure;
        else
            EXPECT_EQ(b.count(kWhite), 101 * 101) << c.size << "/" << c.pressure;
        // The same dot again in one stroke changes nothing.
        const gdi::COLORREF centre = b.at(50, 50);
        PaintBrushDot(b.pic, 50, 50, c.size, c.pressure, int32_t(kBlack));
        EXPECT_EQ(b.at(50, 50), centre);
    }
}

TEST(BrushTool, DotsAreClippedToTheBuffer)
{
    Buffer b(10, 10, kBlack);
    ResetBrushMask(10, 10);
    PaintBrushDot(b.pic, 0, 0, 5, 100, int32_t(kWhite)); // radius 2 at the corner
    EXPECT_EQ(b.at(0, 0), kWhite);
    EXPECT_EQ(b.at(2, 0), kWhite);
    EXPECT_EQ(b.at(1, 1), kWhite);
    EXPECT_EQ(b.at(2, 1), kBlack);
    EXPECT_EQ(b.count(kWhite), 6);
    // A stale mask of another size is not read past its end.
    ResetBrushMask(3, 3);
    PaintBrushDot(b.pic, 8, 8, 5, 100, int32_t(kRed));
    EXPECT_EQ(b.at(9, 9), kRed);
    // Without a bitmap nothing happens.
    cDIB32 empty;
    PaintBrushDot(empty, 1, 1, 5, 100, int32_t(kRed));
    SprayBrushDot(empty, 1, 1, 5, 100, int32_t(kRed));
    BlurBrushDot(empty, b.pic, 5, 5, 5, 50);
}

TEST(BrushTool, LinePlacesDotsAnEighthOfTheSizeApart)
{
    // The last dot's right edge tells how many dots were placed: size 8 ends
    // at x 10 (radius 4), size 16 at x 11 (5.5 dots rounds to 6 steps).
    struct Case { int size, lastDot, radius; } cases[] = {{8, 10, 4}, {16, 11, 8}};
    for (const Case &c : cases) {
        Buffer b(40, 41, kBlack);
        ResetBrushMask(40, 41);
        PaintBrushLine(b.pic, 0, 20, 10, 20, c.size, 100, int32_t(kWhite));
        EXPECT_EQ(b.at(c.lastDot + c.radius, 20), kWhite) << c.size;
        EXPECT_EQ(b.at(c.lastDot + c.radius + 1, 20), kBlack) << c.size;
        EXPECT_EQ(b.at(c.lastDot, 20 - c.radius), kWhite) << c.size;
        EXPECT_EQ(b.at(c.lastDot, 20 - c.radius - 1), kBlack) << c.size;
    }
    // Size 0 has no step and paints nothing.
    Buffer b(20, 20, kBlack);
    PaintBrushLine(b.pic, 0, 0, 10, 10, 0, 100, int32_t(kWhite));
    EXPECT_EQ(b.count(kBlack), 400);
}

TEST(BrushTool, SprayBuildsUpWithTheProgramRandomSource)
{
    int calls = 0;
    RandomSource rnd([&] { ++calls; return 0.5f; });
    Buffer b(9, 9, kWhite);
    SprayBrushDot(b.pic, 4, 4, 4, 100, int32_t(kRed)); // radius 2: 13 pixels
    EXPECT_EQ(calls, 13);
    // Centre: w = 0.5, so 255 halves to 127.5, rounded to 128.
    EXPECT_EQ(b.at(4, 4), forms::RGB(255, 128, 128));
    // One off the centre: w = (1 - 1/5) * 0.5 = 0.4; 255 * 0.6 = 153.
    EXPECT_EQ(b.at(5, 4), forms::RGB(255, 153, 153));
    EXPECT_EQ(b.at(6, 5), kWhite);
    SprayBrushDot(b.pic, 4, 4, 4, 100, int32_t(kRed));
    EXPECT_EQ(b.at(4, 4), forms::RGB(255, 64, 64));
}

TEST(BrushTool, BlurAndSharpenWeighTheCentre)
{
    // A 200 centre among 100s; the neighbour right of it sees the 200 once.
    struct Case { bool sharpen; int pressure; int centre, neighbour; } cases[] = {
        {false, 0, 171, 107},   // w 10: 2400 / 14, 1500 / 14
        {false, 50, 156, 111},  // w 5: 1400 / 9 = 155.6, 1000 / 9
        {false, 100, 100, 125}, // w 0: the four neighbours only
        {true, 100, 255, 0},    // w 5: (1000 - 400) / 1 = 600 clamps; (500 - 500) / 1
        {true, 0, 236, 91},     // w 15: 2600 / 11 = 236.4, 1000 / 11 = 90.9
    };
    for (const Case &c : cases) {
        Buffer src(7, 7, grey(100));
        src.set(3, 3, grey(200));
        Buffer dst(7, 7, grey(100));
        if (c.sharpen)
            SharpenBrushDot(src.pic, dst.pic, 3, 3, 3, c.pressure);
        else
            BlurBrushDot(src.pic, dst.pic, 3, 3, 3, c.pressure);
        EXPECT_EQ(dst.at(3, 3), grey(c.centre)) << c.sharpen << "/" << c.pressure;
        EXPECT_EQ(dst.at(4, 3), grey(c.neighbour)) << c.sharpen << "/" << c.pressure;
    }
}

TEST(BrushTool, BlurAndSharpenNeverTouchTheOuterRing)
{
    for (bool sharpen : {false, true}) {
        Buffer src(6, 6, kBlack);
        for (int i = 0; i < 6; ++i)
            src.set(i, i, kWhite);
        Buffer dst(6, 6, kRed);
        if (sharpen)
            SharpenBrushDot(src.pic, dst.pic, 0, 0, 25, 50);
        else
            BlurBrushDot(src.pic, dst.pic, 0, 0, 25, 50);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(dst.at(i, 0), kRed);
            EXPECT_EQ(dst.at(0, i), kRed);
            EXPECT_EQ(dst.at(i, 5), kRed);
            EXPECT_EQ(dst.at(5, i), kRed);
        }
        EXPECT_NE(dst.at(1, 1), kRed);
        EXPECT_NE(dst.at(4, 4), kRed);
    }
}

TEST(BrushTool, BlurFromTheSnapshotDoesNotCompound)
{
    Buffer snap(9, 9, grey(0));
    snap.set(4, 4, grey(250));
    Buffer work(9, 9, grey(0));
    work.set(4, 4, grey(250));
    BlurBrushDot(snap.pic, work.pic, 4, 4, 5, 50);
    const gdi::COLORREF once = work.at(4, 4);
    BlurBrushDot(snap.pic, work.pic, 4, 4, 5, 50);
    EXPECT_EQ(work.at(4, 4), once);
    // In place the result builds on itself.
    BlurBrushDot(work.pic, work.pic, 4, 4, 5, 50);
    EXPECT_NE(work.at(4, 4), once);
    // In place, rows above are already blurred when they are read: the
    // centre reads its new upper neighbour.
    Buffer a(9, 9, grey(0)), b(9, 9, grey(0));
    a.set(4, 3, grey(90));
    b.set(4, 3, grey(90));
    Buffer out(9, 9, grey(0));
    BlurBrushDot(a.pic, out.pic, 4, 4, 3, 50);
    BlurBrushDot(b.pic, b.pic, 4, 4, 3, 50);
    EXPECT_EQ(out.at(4, 4), grey(10)); // 90 / 9
    // Upper neighbour became 90 * 5 / 9 = 50 first; then (50) / 9 = 5.6 -> 6.
    EXPECT_EQ(b.at(4, 4), grey(6));
}
