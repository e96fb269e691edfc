#include "tests/engine/EngineFixtures.h"
#include "engine/cDIBDither.h"
#include "engine/cDIBPal.h"
#include "platform/forms/Error.h"

#include <gtest/gtest.h>

using fx::at;
using fx::bgrx;

namespace {

struct Events {
    std::vector<int> progress;
    int ends = 0;
    explicit Events(cDIBDither &d)
    {
        QObject::connect(&d, &cDIBDither::Progress, [this](int v) { progress.push_back(v); });
        QObject::connect(&d, &cDIBDither::ProgressEnd, [this] { ++ends; });
    }
};

uint32_t grey(int g)
{
    return bgrx(g, g, g);
}

// Index of pixel x in stored row y of the buffer.
int indexAt(const cDIBDither &d, int x, int y)
{
    const uint8_t *row = d.PalIDPtr() + size_t(y) * d.PalIDStride();
    switch (d.PalIDBpp()) {
    case 8: return row[x];
    case 4: return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15;
    default: return (row[x / 8] >> (7 - x % 8)) & 1;
    }
}

} // namespace

TEST(cDIBDither, InitializePalIDPadsRowsToFourBytes)
{
    struct Case {
        int w, h, bpp, stride;
    } cases[] = {{10, 3, 1, 4}, {33, 2, 1, 8}, {3, 1, 4, 4}, {9, 2, 4, 8}, {5, 2, 8, 8}, {8, 1, 8, 8}};
    for (const Case &c : cases) {
        cDIBDither d;
        uint8_t *p = d.InitializePalID(c.w, c.h, uint8_t(c.bpp));
        EXPECT_EQ(p, d.PalIDPtr());
        EXPECT_EQ(d.PalIDStride(), c.stride);
        EXPECT_EQ(d.PalID(), std::vector<uint8_t>(size_t(c.stride * c.h), 0));
    }
}

TEST(cDIBDither, BlackAndWhiteExamples)
{
    // Black and white, weight 15: one row of 4 bytes, the first 0x40.
    cDIB dib;
    fx::fill(dib, 2, 1, [](int x, int) { return x ? grey(255) : grey(0); });
    cDIBDither d;
    Events ev(d);
    d.DitherToBlackAndWhite(dib, 15);
    EXPECT_EQ(d.PalID(), (std::vector<uint8_t>{0x40, 0, 0, 0}));
    EXPECT_EQ(at(dib, 0, 0), grey(0));
    EXPECT_EQ(at(dib, 1, 0), grey(255));
    EXPECT_EQ(ev.ends, 1);
    // Two passes of one row: the counter reads 0.5 then 1, rounded 0 and 1.
    EXPECT_EQ(ev.progress, (std::vector<int>{0, 1}));

    // Uniform grey 128: the first pixel is not below the mean and turns white;
    // its error darkens what follows.
    cDIB g;
    fx::fill(g, 6, 5, [](int, int) { return grey(128) | 0x77000000u; });
    d.DitherToBlackAndWhite(g, 15);
    const int H = 5;
    EXPECT_EQ(indexAt(d, 0, 0), 1);
    EXPECT_EQ(at(g, 0, H - 1), grey(255) | 0x77000000u); // reserved byte kept
    EXPECT_EQ(indexAt(d, 1, 0), 0);
}

TEST(cDIBDither, BlackAndWhiteProgressRoundsHalvesToEven)
{
    cDIB dib;
    fx::fill(dib, 3, 3, [](int x, int y) { return grey(40 * x + 30 * y); });
    cDIBDither d;
    Events ev(d);
    d.DitherToBlackAndWhite(dib, 15);
    // 0.5 1 1.5 2 2.5 3 -> 0 1 2 2 2 3
    EXPECT_EQ(ev.progress, (std::vector<int>{0, 1, 2, 2, 2, 3}));
}

TEST(cDIBDither, BlackAndWhiteStuckiSpread)
{
    // 6 x 5 of grey 100 except one pixel: compare one step by hand. The
    // mean is 100; pixel (0, 0) g = 100 -> white, e = -155.
    cDIB dib;
    fx::fill(dib, 6, 5, [](int, int) { return grey(100); });
    cDIBDither d;
    d.DitherToBlackAndWhite(dib, 42);
    // Pixel 1 of stored row 0: g = 100 + (-155 * 8 / 42 = -29) * 10 / 42 = 100 - 6 = 94 -> black.
    EXPECT_EQ(indexAt(d, 0, 0), 1);
    EXPECT_EQ(indexAt(d, 1, 0), 0);
}

TEST(cDIBDither, BlackAndWhiteOfAHugeWhitePictureSumsIn64Bits)
{
    // 6000 x 4000 white: the grey sum (6.1e9) overflows 32 bits.
    cDIB dib;
    ASSERT_TRUE(dib.Create(6000, 4000, 0xFFFFFF));
    cDIBDither d;
    d.DitherToBlackAndWhite(dib, 15);
    const std::vector<uint8_t> id = d.PalID();
    ASSERT_EQ(id.size(), size_t(752) * 4000);
    for (int y = 0; y < 4000; y += 999)
        for (int b = 0; b < 750; ++b)
            ASSERT_EQ(id[size_t(y) * 752 + b], 0xFF) << y << " " << b;
    EXPECT_EQ(at(dib, 5999, 3999), grey(255));
}

TEST(cDIBDither, BlackAndWhiteWeightZeroIsRefusedAfterTheMean)
{
    cDIB dib;
    fx::fill(dib, 2, 2, [](int x, int) { return grey(x * 200); });
    cDIBDither d;
    Events ev(d);
    EXPECT_THROW(d.DitherToBlackAndWhite(dib, 0), forms::Error);
    EXPECT_EQ(ev.progress.size(), 2u); // the first pass ran
    EXPECT_EQ(ev.ends, 0);
}

TEST(cDIBDither, GreyPaletteExamples)
{
    struct Case {
        const char *name;
        void (cDIBPal::*build)();
        bool diffuse;
        int in;
        int index;
        int out;
    } cases[] = {
        {"4 bit plain", &cDIBPal::CreateGreys_016, false, 100, 6, 100},
        {"4 bit diffused", &cDIBPal::CreateGreys_016, true, 110, 6, 102},
        {"8 bit", &cDIBPal::CreateGreys_256, false, 77, 77, 77},
        {"1 bit dark", &cDIBPal::CreateBlackAndWhite, true, 127, 0, 0},
        {"1 bit light", &cDIBPal::CreateBlackAndWhite, true, 128, 1, 255},
        {"1 bit plain keeps grey", &cDIBPal::CreateBlackAndWhite, false, 200, 1, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cDIB dib;
        fx::fill(dib, 1, 1, [&](int, int) { return grey(c.in); });
        cDIBPal pal;
        (pal.*c.build)();
        cDIBDither d;
        d.DitherToGreyPalette(dib, pal, c.diffuse);
        EXPECT_EQ(indexAt(d, 0, 0), c.index);
        EXPECT_EQ(at(dib, 0, 0), grey(c.out));
    }
}

TEST(cDIBDither, GreyWeightsAndFloydSteinbergNeighbours)
{
    // A colour pixel: g0 = 200 * 0.707 + 50 * 0.071 + 10 * 0.222 = 147.17 -> 147.
    cDIB c;
    fx::fill(c, 1, 1, [](int, int) { return bgrx(10, 200, 50); });
    cDIBPal p256;
    p256.CreateGreys_256();
    cDIBDither d;
    d.DitherToGreyPalette(c, p256, false);
    EXPECT_EQ(indexAt(d, 0, 0), 147);

    // Grey 110 at (1, 0) stored, inside a 3 x 2 picture of grey 0 (which
    // spreads nothing): e = 8 -> right +3, next row +2, next right +0, next left +1.
    cDIB dib;
    ASSERT_TRUE(dib.Create(3, 2, 0));
    PixelView v = BuildBitsArray(dib);
    v(1, 0) = grey(110);
    cDIBPal p16;
    p16.CreateGreys_016();
    d.DitherToGreyPalette(dib, p16, true);
    v = BuildBitsArray(dib);
    EXPECT_EQ(v(1, 0), grey(102));
    EXPECT_EQ(indexAt(d, 1, 0), 6);
    EXPECT_EQ(v(2, 0), grey(0)); // 3 became the palette's 0 with error 3, not spread
    EXPECT_EQ(v(1, 1), grey(0)); // likewise 2
    EXPECT_EQ(v(0, 1), grey(0));
    // The same with a brighter neighbourhood shows the amounts added.
    cDIB b;
    ASSERT_TRUE(b.Create(3, 2, 0));
    v = BuildBitsArray(b);
    v(1, 0) = grey(110);
    cDIBDither d2;
    Events ev(d2);
    // Stop after the first row by reading the picture at the first Progress.
    std::vector<uint32_t> seen;
    QObject::connect(&d2, &cDIBDither::Progress, [&](int y) {
        if (y == 0)
            for (int x = 0; x < 3; ++x)
                seen.push_back(v(x, 1));
    });
    d2.DitherToGreyPalette(b, p16, true);
    EXPECT_EQ(seen, (std::vector<uint32_t>{grey(1), grey(2), grey(0)}));
    EXPECT_EQ(ev.progress, (std::vector<int>{0, 1}));
    EXPECT_EQ(ev.ends, 1);
}

TEST(cDIBDither, PalettesOfOtherSizesAreRefusedBeforeAnyChange)
{
    cDIB dib;
    fx::fill(dib, 2, 2, fx::numbered);
    const std::vector<uint32_t> before = fx::pixels(dib);
    cDIBPal pal;
    pal.InitializePalette(8);
    cDIBDither d;
    d.InitializePalID(1, 1, 8);
    Events ev(d);
    EXPECT_THROW(d.DitherToGreyPalette(dib, pal, true), forms::Error);
    EXPECT_THROW(d.DitherToColorPalette(dib, pal, false), forms::Error);
    EXPECT_EQ(fx::pixels(dib), before);
    EXPECT_EQ(d.PalIDWidth(), 1);
    EXPECT_TRUE(ev.progress.empty());
}

TEST(cDIBDither, ColorPaletteExamples)
{
    struct Case {
        const char *name;
        void (cDIBPal::*build)();
        uint32_t in;
        int index;
        uint32_t out;
    } cases[] = {
        {"1 bit: 200 steps to 12, nearest white", &cDIBPal::CreateBlackAndWhite, grey(200), 1, grey(255)},
        {"1 bit: 120 steps to 7 (119), black", &cDIBPal::CreateBlackAndWhite, grey(120), 0, grey(0)},
        {"4 bit EGA red", &cDIBPal::CreateEGA, bgrx(250, 10, 10), 9, bgrx(255, 0, 0)},
        // Steps to (68, 136, 255): nearest levels 64, 128, 255.
        {"8 bit halftone", &cDIBPal::CreateHalftone, bgrx(70, 130, 250), 1 + 5 * 2 + 25 * 4, bgrx(64, 128, 255)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (bool diffuse : {false, true}) {
            cDIB dib;
            fx::fill(dib, 1, 1, [&](int, int) { return c.in | 0x33000000u; });
            cDIBPal pal;
            (pal.*c.build)();
            cDIBDither d;
            d.DitherToColorPalette(dib, pal, diffuse);
            EXPECT_EQ(indexAt(d, 0, 0), c.index);
            EXPECT_EQ(at(dib, 0, 0), c.out); // all four bytes of the entry
        }
    }
}

TEST(cDIBDither, ColorPaletteMatchesThePresentEntriesNotAStaleHandle)
{
    // Entries copied in (as from a loaded picture) with the handle of an
    // earlier palette: indices must follow the present entries.
    cDIBPal pal;
    pal.CreateGreys_016();
    RGBQUAD *e = pal.InitializePalette(2);
    e[0] = RGBQUAD{255, 255, 255, 0}; // white first
    cDIB dib;
    fx::fill(dib, 2, 1, [](int x, int) { return x ? grey(255) : grey(0); });
    cDIBDither d;
    d.DitherToColorPalette(dib, pal, false);
    EXPECT_EQ(indexAt(d, 0, 0), 1);
    EXPECT_EQ(indexAt(d, 1, 0), 0);
}

TEST(cDIBDither, ColorDiffusionSpreadsTheChannelErrors)
{
    // 2 x 1 of (100, 100, 100) against black and white: the first pixel
    // steps to black (error 100 each) and hands 7/16 = 43 on to the right.
    cDIB dib;
    fx::fill(dib, 2, 1, [](int, int) { return grey(100); });
    cDIBPal pal;
    pal.CreateBlackAndWhite();
    cDIBDither d;
    d.DitherToColorPalette(dib, pal, true);
    EXPECT_EQ(indexAt(d, 0, 0), 0);
    // 143 steps to 8 (136): nearest white. Without diffusion it stays black.
    EXPECT_EQ(indexAt(d, 1, 0), 1);
    fx::fill(dib, 2, 1, [](int, int) { return grey(100); });
    d.DitherToColorPalette(dib, pal, false);
    EXPECT_EQ(indexAt(d, 1, 0), 0);
}

TEST(cDIBDither, TrueColorReportsRowsOnly)
{
    cDIB dib;
    fx::fill(dib, 2, 5, fx::numbered);
    const auto before = fx::pixels(dib);
    cDIBDither d;
    Events ev(d);
    d.DitherToTrueColor(dib);
    EXPECT_EQ(ev.progress, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(ev.ends, 1);
    EXPECT_EQ(fx::pixels(dib), before);
    cDIB none;
    d.DitherToTrueColor(none);
    d.DitherToBlackAndWhite(none, 15);
    EXPECT_EQ(ev.ends, 1);
}

TEST(cDIBDither, CountColorsIsExact)
{
    cDIBDither d;
    cDIB none;
    EXPECT_EQ(d.CountColors(none), 0);
    struct Case {
        const char *name;
        int w, h;
        std::function<uint32_t(int, int)> f;
        int count;
    } cases[] = {
        {"one colour, reserved bytes differ", 4, 4, [](int x, int) { return grey(9) | uint32_t(x) << 24; }, 1},
        {"greens of one pair", 256, 1, [](int x, int) { return bgrx(5, x, 7); }, 256},
        // 65536 distinct (blue, red) pairs, well past 32767.
        {"many pairs", 256, 256, [](int x, int y) { return bgrx(x, 0, y); }, 65536},
        {"many pairs, two greens", 256, 512, [](int x, int y) { return bgrx(x, y / 256, y % 256); }, 131072},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cDIB dib;
        fx::fill(dib, c.w, c.h, c.f);
        Events ev(d);
        EXPECT_EQ(d.CountColors(dib), c.count);
        EXPECT_TRUE(ev.progress.empty());
        EXPECT_EQ(ev.ends, 0);
    }
}
