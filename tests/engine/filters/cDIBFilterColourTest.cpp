// Filters that compute each pixel from its own colour.
#include "tests/engine/filters/FilterFixture.h"
#include "tests/support/CpuLevels.h"

#include "engine/mHSL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace filtertest;

namespace {
using BGR = std::array<uint8_t, 3>;

// One row of pixels in, one row out.
std::vector<BGR> runRow(const std::vector<BGR> &in, const std::function<void(cDIBFilter &, cDIB &)> &run)
{
    Pic p(int(in.size()), 1, [&](int x, int) { return in[size_t(x)]; });
    cDIBFilter f;
    run(f, p.dib);
    std::vector<BGR> out;
    for (int x = 0; x < int(in.size()); ++x)
        out.push_back(p.bgr(x, 0));
    return out;
}
} // namespace

TEST(ColourFilters, Values)
{
    struct Case {
        const char *what;
        std::function<void(cDIBFilter &, cDIB &)> run;
        std::vector<BGR> in, out;
    } cases[] = {
        {"Greys", [](cDIBFilter &f, cDIB &d) { f.Greys(d); },
         {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}, {0, 0, 0}},
         {{57, 57, 57}, {180, 180, 180}, {18, 18, 18}, {255, 255, 255}, {0, 0, 0}}},
        {"Negative", [](cDIBFilter &f, cDIB &d) { f.Negative(d); }, {{0, 100, 255}}, {{255, 155, 0}}},
        {"Contrast 100, black and 254", [](cDIBFilter &f, cDIB &d) { f.Contrast(d, 100); },
         {{0, 0, 0}, {254, 254, 254}}, {{0, 0, 0}, {255, 255, 255}}},
        {"Contrast 100, spill", [](cDIBFilter &f, cDIB &d) { f.Contrast(d, 100); }, {{200, 100, 0}}, {{216, 83, 0}}},
        {"Contrast -100 gives the mean grey", [](cDIBFilter &f, cDIB &d) { f.Contrast(d, -100); },
         {{0, 0, 0}, {200, 100, 30}, {255, 255, 255}}, {{121, 121, 121}, {121, 121, 121}, {121, 121, 121}}}, // (0 + 110 + 255) \ 3
        {"Contrast 0", [](cDIBFilter &f, cDIB &d) { f.Contrast(d, 0); }, {{1, 2, 3}, {250, 9, 77}},
         {{1, 2, 3}, {250, 9, 77}}},
        {"Saturation 100", [](cDIBFilter &f, cDIB &d) { f.Saturation(d, 100); }, {{50, 100, 150}}, {{0, 100, 200}}},
        {"Saturation -100", [](cDIBFilter &f, cDIB &d) { f.Saturation(d, -100); }, {{50, 100, 150}},
         {{100, 100, 100}}},
        {"Saturation 0", [](cDIBFilter &f, cDIB &d) { f.Saturation(d, 0); }, {{50, 101, 150}}, {{50, 101, 150}}},
        {"Saturation 50 (halves to even)", [](cDIBFilter &f, cDIB &d) { f.Saturation(d, 50); }, {{99, 100, 102}},
         {{98, 100, 103}}}, // grey 100: 98.5 -> 98, 100, 103
        {"ShiftRGB white", [](cDIBFilter &f, cDIB &d) { f.ShiftRGB(d, 255, 255, 255); }, {{0, 7, 200}},
         {{255, 255, 255}}},
        {"ShiftRGB 0", [](cDIBFilter &f, cDIB &d) { f.ShiftRGB(d, 0, 0, 0); }, {{0, 7, 200}}, {{0, 7, 200}}},
        {"ShiftRGB per channel", [](cDIBFilter &f, cDIB &d) { f.ShiftRGB(d, 10, -20, 30); }, {{230, 10, 100}},
         {{255, 0, 110}}},
        {"ShiftRGB extreme", [](cDIBFilter &f, cDIB &d) { f.ShiftRGB(d, INT32_MAX, INT32_MIN, 1); }, {{1, 2, 3}},
         {{2, 0, 255}}},
        {"Sepia", [](cDIBFilter &f, cDIB &d) { f.Colorize(d, 0.5f, 0.25f, 1.0f); },
         {{0, 0, 0}, {255, 255, 255}, {128, 128, 128}}, {{0, 0, 0}, {255, 255, 255}, {96, 128, 160}}},
        {"Colorize luminosity above 1 clamps", [](cDIBFilter &f, cDIB &d) { f.Colorize(d, 0.5f, 0.0f, 2.0f); },
         {{255, 255, 255}, {64, 64, 64}}, {{255, 255, 255}, {128, 128, 128}}},
        {"Shift tolerance 0", [](cDIBFilter &f, cDIB &d) { f.Shift(d, 0x010203, 100, 0); },
         {{1, 2, 3}, {1, 2, 4}, {200, 2, 3}}, {{101, 102, 103}, {1, 2, 4}, {200, 2, 3}}},
        {"Shift weighted", [](cDIBFilter &f, cDIB &d) { f.Shift(d, 0x646464, -50, 10); },
         // maxd = round(12.75^2 + 1) = 164; distance 100 gives w = 1 - 100/164
         {{110, 100, 100}, {100, 100, 100}, {113, 100, 100}},
         {{90, 80, 80}, {50, 50, 50}, {113, 100, 100}}},
        {"ReplaceHS tolerance 0", [](cDIBFilter &f, cDIB &d) { f.ReplaceHS(d, 0x102030, 0xFF0000, 0, 0, 0); },
         {{0x10, 0x20, 0x30}, {0x10, 0x20, 0x31}}, {{255, 0, 0}, {0x10, 0x20, 0x31}}},
        {"ReplaceL tolerance 0", [](cDIBFilter &f, cDIB &d) { f.ReplaceL(d, 0x102030, 0x0000FF, 0, 0); },
         {{0x10, 0x20, 0x30}, {0x11, 0x20, 0x30}}, {{0, 0, 255}, {0x11, 0x20, 0x30}}},
        {"ReplaceHS hue out of tolerance", [](cDIBFilter &f, cDIB &d) { f.ReplaceHS(d, 0xFF, 0xFF00, 100, 0, 100); },
         // pure red is the reference; an orange within reach differs in hue
         {{0, 0, 255}, {0, 10, 255}}, {{0, 255, 0}, {0, 10, 255}}},
        {"ReplaceL lightness out of tolerance", [](cDIBFilter &f, cDIB &d) { f.ReplaceL(d, 0x808080, 0, 100, 1); },
         // within the reach, but lightness differs by 9/765 > 0.01
         {{128, 128, 128}, {131, 131, 131}, {125, 125, 125}, {125, 125, 124}},
         {{0, 0, 0}, {131, 131, 131}, {125, 125, 125}, {125, 125, 124}}},
        {"ReplaceL weighted", [](cDIBFilter &f, cDIB &d) { f.ReplaceL(d, 0x646464, 0, 10, 100); },
         // maxd 164, distance 100: w = 1 - 100/164 in single precision
         {{110, 100, 100}, {100, 100, 100}}, {{67, 61, 61}, {0, 0, 0}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(runRow(c.in, c.run), c.out) << c.what;
}

TEST(ColourFilters, ReplaceHSNoHueWrapAcrossMagenta)
{
    // Hues -0.9 and 4.9 lie on either side of magenta but 5.8 apart.
    std::vector<BGR> in = {{255, 0, 230}, {230, 0, 255}};
    float h1, h2, s, l;
    mHSL::RGBToHSL(230, 0, 255, h1, s, l);
    mHSL::RGBToHSL(255, 0, 230, h2, s, l);
    ASSERT_GT(h1, 4.0f);
    ASSERT_LT(h2, 0.0f);
    // Reference at the first; the second is within reach but never matches.
    const auto out = runRow(in, [](cDIBFilter &f, cDIB &d) { f.ReplaceHS(d, 0xFF00E6, 0xFF00, 100, 100, 100); });
    EXPECT_EQ(out[1], in[1]);
}

TEST(ColourFilters, NegativeTwiceRestores)
{
    Pic p(9, 4, [](int x, int y) { return BGR{uint8_t(x * 29), uint8_t(y * 61), uint8_t(x * y * 7)}; });
    const auto before = p.pixels();
    cDIBFilter f;
    f.Negative(p.dib);
    EXPECT_NE(p.pixels(), before);
    f.Negative(p.dib);
    EXPECT_EQ(p.pixels(), before);
}

TEST(ColourFilters, ScanLines)
{
    // Rows 0 and 2 brightened, rows 1 and 3 darkened, row 4 (odd height) kept.
    Pic p(4, 5, [](int x, int) {
        static const uint8_t v[4] = {100, 212, 213, 255};
        return grey(v[x]);
    });
    cDIBFilter f;
    Events ev(f);
    f.ScanLines(p.dib, 20, 20);
    const uint8_t white[4] = {120, 254, 255, 255}, black[4] = {80, 170, 170, 204};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(p.bgr(x, 0), grey(white[x]));
        EXPECT_EQ(p.bgr(x, 2), grey(white[x]));
        EXPECT_EQ(p.bgr(x, 1), grey(black[x]));
        EXPECT_EQ(p.bgr(x, 3), grey(black[x]));
    }
    EXPECT_EQ(p.bgr(0, 4), grey(100));
    EXPECT_EQ(ev.seen, (std::vector<int>{0, 2, Events::kEnd}));

    Pic q(4, 3, [](int x, int y) { return grey(uint8_t(x * 60 + y)); });
    const auto before = q.pixels();
    f.ScanLines(q.dib, 0, 0);
    EXPECT_EQ(q.pixels(), before);

    Pic one(4, 1, [](int x, int) { return grey(uint8_t(x * 60)); });
    Events ev1(f);
    const auto b1 = one.pixels();
    f.ScanLines(one.dib, 50, 50);
    EXPECT_EQ(one.pixels(), b1);
    EXPECT_EQ(ev1.seen, std::vector<int>{Events::kEnd});
}

TEST(ColourFilters, ContrastZeroRaisesTwoProgressPerRow)
{
    Pic p(3, 5, [](int x, int y) { return grey(uint8_t(x * 50 + y * 9)); });
    const auto before = p.pixels();
    cDIBFilter f;
    Events ev(f);
    f.Contrast(p.dib, 0);
    EXPECT_EQ(p.pixels(), before);
    EXPECT_EQ(ev.progress(), sweep(2, 10));
}

// Contrast against its rule at every processor level, over levels that clip
// nothing, clip and hand over, and go past the reach of the 16-bit lanes, on
// widths with and without a tail: the mean grey is the whole-number mean of
// (B + G + R) \ 3; a channel c becomes f (c - mean) + mean rounded half to
// even, f = (level + 100) / 100 in single precision; then, while a channel
// lies outside 0 ... 255, all three at or below 0 become 0, all three at or
// above 255 become 255, and blue, green and red in turn each hand half of
// their excess (truncated) to the other two. Reserved bytes stay.
TEST(ColourFilters, ContrastFollowsItsRuleAtEveryLevel)
{
    struct Case {
        int w, h, level;
    };
    const Case cases[] = {
        {67, 5, -60}, {67, 5, 30}, {64, 8, 50}, {35, 9, 100}, {101, 3, 400}, {48, 4, 5000}, {1, 1, 250}, {7, 1, 900},
    };
    for (const gdi::CpuLevel cpu : testsupport::cpuLevels())
        for (const Case &c : cases) {
            testsupport::ForcedCpuLevel forced(cpu);
            uint32_t seed = uint32_t(c.w * 31 + c.level);
            Pic p(c.w, c.h, [&seed](int x, int y) {
                seed = seed * 1103515245u + 12345u;
                // Mostly extremes, so that channels clip both ways.
                const uint8_t n = uint8_t(seed >> 24);
                return BGR{uint8_t(n & 0x80 ? 255 - (n & 15) : n & 15), uint8_t(x * 9 + y), n};
            });
            std::vector<BGRX> want;
            int64_t sum = 0;
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    want.push_back(p.at(x, y));
                    sum += (want.back().B + want.back().G + want.back().R) / 3;
                }
            const int64_t mean = sum / (int64_t(c.w) * c.h);
            const double f = double(float(double(c.level + 100) / 100.0));
            for (BGRX &px : want) {
                int64_t v[3];
                const uint8_t in[3] = {px.B, px.G, px.R};
                for (int k = 0; k < 3; ++k)
                    v[k] = int64_t(std::nearbyint(f * double(in[k] - mean) + double(mean)));
                auto outside = [](int64_t a) { return a < 0 || a > 255; };
                while (outside(v[0]) || outside(v[1]) || outside(v[2])) {
                    if (v[0] <= 0 && v[1] <= 0 && v[2] <= 0)
                        v[0] = v[1] = v[2] = 0;
                    if (v[0] >= 255 && v[1] >= 255 && v[2] >= 255)
                        v[0] = v[1] = v[2] = 255;
                    for (int k = 0; k < 3; ++k) {
                        const int64_t kept = std::clamp<int64_t>(v[k], 0, 255);
                        const int64_t t = (v[k] - kept) / 2;
                        v[k] = kept;
                        v[(k + 1) % 3] += t;
                        v[(k + 2) % 3] += t;
                    }
                }
                px.B = uint8_t(v[0]);
                px.G = uint8_t(v[1]);
                px.R = uint8_t(v[2]);
            }
            cDIBFilter f2;
            f2.Contrast(p.dib, c.level);
            for (int y = 0, i = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x, ++i) {
                    const BGRX got = p.at(x, y), &w = want[size_t(i)];
                    ASSERT_TRUE(got.B == w.B && got.G == w.G && got.R == w.R && got.X == w.X)
                        << c.w << "x" << c.h << " level " << c.level << " at " << x << "," << y << " "
                        << testsupport::cpuLevelName(cpu);
                }
        }
}

TEST(ColourFilters, ContrastAtExtremeLevelsEnds)
{
    // The table saturates at the 32-bit range; the hand-over must not overflow.
    for (int level : {INT32_MAX, INT32_MIN, 1000000}) {
        Pic p(3, 1, [](int x, int) {
            static const std::array<uint8_t, 3> v[3] = {{250, 250, 0}, {0, 0, 255}, {9, 200, 100}};
            return v[x];
        });
        cDIBFilter f;
        Events ev(f);
        f.Contrast(p.dib, level);
        EXPECT_EQ(ev.ends(), 1);
        // Blue and green far above 255 hand enough to red: white.
        if (level > 0) {
            EXPECT_EQ(p.bgr(0, 0), (std::array<uint8_t, 3>{255, 255, 255}));
        }
    }
}

TEST(ColourFilters, ContrastMeanOfALargePictureDoesNotOverflow)
{
    // 3000 x 3000 pixels of grey 240: the grey sum passes 2^31.
    cDIB big;
    ASSERT_TRUE(big.Create(3000, 3000, 0xF0F0F0));
    cDIBFilter f;
    f.Contrast(big, 100);
    PixelView v = BuildBitsArray(big);
    EXPECT_EQ(v(0, 0) & 0xFFFFFF, 0xF0F0F0u);
    EXPECT_EQ(v(2999, 2999) & 0xFFFFFF, 0xF0F0F0u);
}
