// The frame every filter follows, and the smoothing, sharpening, relief and
// edge filters.
#include "tests/engine/filters/FilterFixture.h"

#include "platform/forms/Random.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

using namespace filtertest;

namespace filtertest {
// Expected progress when a filter reports rowCount row visits spread over `passes` passes: k /
// passes rounded half to even. sweep(2, 8) gives 0, 1, 2, 2, 2, 3, 4, 4.
std::vector<int> sweep(int passes, int rowCount)
{
    std::vector<int> r;
    for (int k = 1; k <= rowCount; ++k)
        r.push_back(int(std::nearbyint(double(k) / passes)));
    return r;
}
} // namespace filtertest

namespace {

// Interior filters must leave the one-pixel outer ring untouched; Whole filters may change any
// pixel.
enum class Region { Interior, Whole };

// One filter under the frame tests: a name that is also the test name, the call, the region it may
// change, and its expected progress values.
struct FrameCase {
    std::string name;
    std::function<void(cDIBFilter &, cDIB &)> run;
    Region region;
    // Progress values for a 7 x 6 picture.
    std::vector<int> progress;
};

// Lets GoogleTest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const FrameCase &c, std::ostream *os)
{
    *os << c.name;
}

// Static, so the texture is built on first use and lives on after every Texturize case. Its greys
// run from 100 to 145.
cDIB &texture3x4()
{
    static Pic t(3, 4, [](int x, int y) { return grey(uint8_t(100 + 10 * x + 5 * y)); });
    return t.dib;
}

std::vector<FrameCase> frameCases()
{
    // H matches the six rows of busy(). For example, sweep(2, 2 * H) expects two passes over all
    // six rows, and sweep(4, 4 * (H - 2)) expects four passes over the four inner rows.
    const int H = 6;
    const auto interior = rows(1, H - 2);
    const auto whole = rows(0, H - 1);
    return {
        {"Blur", [](cDIBFilter &f, cDIB &d) { f.Blur(d, 100); }, Region::Interior, interior},
        {"Contour", [](cDIBFilter &f, cDIB &d) { f.Contour(d); }, Region::Interior, interior},
        {"Contrast", [](cDIBFilter &f, cDIB &d) { f.Contrast(d, 80); }, Region::Whole, sweep(2, 2 * H)},
        {"Colorize", [](cDIBFilter &f, cDIB &d) { f.Colorize(d, 0.5f, 0.25f, 1.0f); }, Region::Whole, whole},
        {"Despeckle", [](cDIBFilter &f, cDIB &d) { f.Despeckle(d); }, Region::Interior, sweep(4, 4 * (H - 2))},
        {"DespeckleMore", [](cDIBFilter &f, cDIB &d) { f.DespeckleMore(d); }, Region::Interior,
         sweep(4, 4 * (H - 2))},
        {"Diffuse", [](cDIBFilter &f, cDIB &d) { f.Diffuse(d, 3, 3, 2); }, Region::Whole, rows(0, H - 1, 2)},
        {"Emboss", [](cDIBFilter &f, cDIB &d) { f.Emboss(d, 100, true); }, Region::Whole, sweep(2, 2 * H)},
        {"EmbossOpenMargins", [](cDIBFilter &f, cDIB &d) { f.Emboss(d, 100, false); }, Region::Whole,
         sweep(2, 2 * H - 1)},
        {"Engrave", [](cDIBFilter &f, cDIB &d) { f.Engrave(d, 150, true); }, Region::Whole, sweep(2, 2 * H)},
        {"Greys", [](cDIBFilter &f, cDIB &d) { f.Greys(d); }, Region::Whole, whole},
        {"Negative", [](cDIBFilter &f, cDIB &d) { f.Negative(d); }, Region::Whole, whole},
        {"Noise", [](cDIBFilter &f, cDIB &d) { f.Noise(d, 50, 2); }, Region::Whole, rows(0, H - 1, 2)},
        {"Outline", [](cDIBFilter &f, cDIB &d) { f.Outline(d, -50, 5); }, Region::Interior, sweep(2, 2 * (H - 2))},
        {"Pixelize", [](cDIBFilter &f, cDIB &d) { f.Pixelize(d, 2); }, Region::Whole, whole},
        {"RankFilterMaximum", [](cDIBFilter &f, cDIB &d) { f.RankFilterMaximum(d); }, Region::Interior, interior},
        {"RankFilterMinimum", [](cDIBFilter &f, cDIB &d) { f.RankFilterMinimum(d); }, Region::Interior, interior},
        {"Relieve", [](cDIBFilter &f, cDIB &d) { f.Relieve(d, 75); }, Region::Interior, interior},
        {"ReplaceHS", [](cDIBFilter &f, cDIB &d) { f.ReplaceHS(d, 0x808080, 0xFF, 100, 100, 100); }, Region::Whole,
         whole},
        {"ReplaceL", [](cDIBFilter &f, cDIB &d) { f.ReplaceL(d, 0x808080, 0xFF, 100, 100); }, Region::Whole, whole},
        {"SaltAndPepperRemoval", [](cDIBFilter &f, cDIB &d) { f.SaltAndPepperRemoval(d, 5); }, Region::Interior,
         rows(1, H - 3)},
        {"Saturation", [](cDIBFilter &f, cDIB &d) { f.Saturation(d, 150); }, Region::Whole, whole},
        {"ScanLines", [](cDIBFilter &f, cDIB &d) { f.ScanLines(d, 20, 20); }, Region::Whole, rows(0, H - 2, 2)},
        {"Sharpen", [](cDIBFilter &f, cDIB &d) { f.Sharpen(d, 85); }, Region::Interior, interior},
        {"Shift", [](cDIBFilter &f, cDIB &d) { f.Shift(d, 0x808080, 40, 200); }, Region::Whole, whole},
        {"ShiftRGB", [](cDIBFilter &f, cDIB &d) { f.ShiftRGB(d, 10, -20, 30); }, Region::Whole, whole},
        {"Soften", [](cDIBFilter &f, cDIB &d) { f.Soften(d, 95); }, Region::Interior, interior},
        {"Texturize", [](cDIBFilter &f, cDIB &d) { f.Texturize(d, texture3x4()); }, Region::Whole, {0, 4}},
    };
}

// A busy 7 x 6 picture: every filter changes something in it.
Pic busy()
{
    // The three channels differ from one another (v, 255 - v and 3v mod 256), so every filter in
    // the list changes something.
    return Pic(7, 6, [](int x, int y) {
        const int v = (x * 37 + y * 91 + (x * y) * 53) % 256;
        return std::array<uint8_t, 3>{uint8_t(v), uint8_t(255 - v), uint8_t((v * 3) % 256)};
    });
}

} // namespace

class Frame : public ::testing::TestWithParam<FrameCase> {};

// An empty cDIB must not raise any event, and running the filter must leave it without a bitmap
// handle.
TEST_P(Frame, NoBitmapRaisesNothing)
{
    cDIBFilter f;
    Events ev(f);
    cDIB none;
    GetParam().run(f, none);
    EXPECT_TRUE(ev.seen.empty());
    EXPECT_EQ(none.hDIB(), nullptr);
}

// Progress values must come in the case's order, followed by exactly one end event as the last
// event.
TEST_P(Frame, ProgressSequenceThenOneProgressEnd)
{
    cDIBFilter f;
    Events ev(f);
    Pic p = busy();
    GetParam().run(f, p.dib);
    ASSERT_FALSE(ev.seen.empty());
    EXPECT_EQ(ev.seen.back(), Events::kEnd);
    EXPECT_EQ(ev.ends(), 1);
    EXPECT_EQ(ev.progress(), GetParam().progress);
}

TEST_P(Frame, ReservedByteNeverWrittenAndRingKeptByInteriorFilters)
{
    cDIBFilter f;
    Pic p = busy();
    const auto before = p.pixels();
    GetParam().run(f, p.dib);
    const auto after = p.pixels();
    bool changed = false;
    for (size_t i = 0; i < before.size(); ++i) {
        // The top byte of each 32-bit pixel is the reserved byte, which no filter may change.
        ASSERT_EQ(after[i] >> 24, before[i] >> 24) << "pixel " << i;
        changed |= after[i] != before[i];
        // The index is split with the width of 7 from busy(), so pixels() is read in row order.
        const int x = int(i % 7), y = int(i / 7);
        const bool ring = x == 0 || y == 0 || x == 6 || y == 5;
        if (GetParam().region == Region::Interior && ring) {
            ASSERT_EQ(after[i], before[i]) << "ring pixel " << x << "," << y;
        }
    }
    // A filter that leaves busy() unchanged fails here; the case list relies on every filter
    // changing something.
    EXPECT_TRUE(changed);
}

// Test names come from the case names, and GoogleTest accepts only letters, digits and underscores
// in them, so names carry no spaces.
INSTANTIATE_TEST_SUITE_P(AllFilters, Frame, ::testing::ValuesIn(frameCases()),
                         [](const auto &info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Smoothing and sharpening

namespace {
// A 3 x 3 picture: centre value c among neighbours n, all channels.
Pic centred(uint8_t c, uint8_t n)
{
    // All channels share one value, so grey() is enough to state each expected result.
    return Pic(3, 3, [=](int x, int y) { return grey(x == 1 && y == 1 ? c : n); });
}
} // namespace

TEST(Smoothing, CentreAmongNeighbours)
{
    struct Case {
        const char *what;
        std::function<void(cDIBFilter &, cDIB &)> run;
        uint8_t centre, neighbours, expected;
    } cases[] = {
        {"Blur 100, 10 among 0", [](cDIBFilter &f, cDIB &d) { f.Blur(d, 100); }, 10, 0, 1},
        {"Blur 100, 0 among 8", [](cDIBFilter &f, cDIB &d) { f.Blur(d, 100); }, 0, 8, 7},
        {"Blur 1, 200 among 0", [](cDIBFilter &f, cDIB &d) { f.Blur(d, 1); }, 200, 0, 185},
        {"Blur 255 among 255", [](cDIBFilter &f, cDIB &d) { f.Blur(d, 100); }, 255, 255, 255},
        {"Soften 95, 200 among 0", [](cDIBFilter &f, cDIB &d) { f.Soften(d, 95); }, 200, 0, 120},
        {"Soften 100, 0 among 9", [](cDIBFilter &f, cDIB &d) { f.Soften(d, 100); }, 0, 9, 7},
        {"Sharpen 85, white among black", [](cDIBFilter &f, cDIB &d) { f.Sharpen(d, 85); }, 255, 0, 255},
        {"Sharpen 85, black among white", [](cDIBFilter &f, cDIB &d) { f.Sharpen(d, 85); }, 0, 255, 0},
        {"Sharpen 85, 100 among 90", [](cDIBFilter &f, cDIB &d) { f.Sharpen(d, 85); }, 100, 90, 105},
        {"Sharpen 85, 91 among 100 (quotient truncated)", [](cDIBFilter &f, cDIB &d) { f.Sharpen(d, 85); },
         91, 100, 86},
        {"Sharpen 100, 255 among 255", [](cDIBFilter &f, cDIB &d) { f.Sharpen(d, 100); }, 255, 255, 255},
        {"Sharpen 1, 101 among 100", [](cDIBFilter &f, cDIB &d) { f.Sharpen(d, 1); }, 101, 100, 101},
    };
    for (const auto &c : cases) {
        cDIBFilter f;
        Pic p = centred(c.centre, c.neighbours);
        c.run(f, p.dib);
        EXPECT_EQ(p.bgr(1, 1), grey(c.expected)) << c.what;
        // The corner is on the ring and must keep its original value.
        EXPECT_EQ(p.bgr(0, 0), grey(c.neighbours)) << c.what;
    }
}

TEST(Smoothing, LevelsOutsideTheRangeActAsTheNearestEnd)
{
    // Beyond 100 the centre weight would turn negative or the divisor 0.
    for (int level : {101, 105, 109, 200, 1000}) {
        // All three filters take (cDIB &, int), so one pointer-to-member type covers them.
        for (auto run : {&cDIBFilter::Blur, &cDIBFilter::Soften, &cDIBFilter::Sharpen}) {
            cDIBFilter f;
            Pic a = busy(), b = busy();
            (f.*run)(a.dib, level);
            (f.*run)(b.dib, 100);
            EXPECT_EQ(a.pixels(), b.pixels()) << level;
        }
    }
    cDIBFilter f;
    Pic a = busy(), b = busy();
    // A negative level for Blur must act as level 1.
    f.Blur(a.dib, -50);
    f.Blur(b.dib, 1);
    EXPECT_EQ(a.pixels(), b.pixels());
}

// For one colour v, Blur gives (wb·v + 8v) / (wb + 8) = v and Sharpen gives (ws·v - 8v) / (ws - 8)
// = v. Despeckle sees no neighbour that differs. So every level must keep the bytes.
TEST(Smoothing, OneColourIsKeptAtEveryLevel)
{
    for (int level : {1, 50, 76, 95, 100}) {
        const std::function<void(cDIBFilter &, cDIB &)> runs[] = {
            [=](cDIBFilter &f, cDIB &d) { f.Blur(d, level); },
            [=](cDIBFilter &f, cDIB &d) { f.Soften(d, level); },
            [=](cDIBFilter &f, cDIB &d) { f.Sharpen(d, level); },
            [](cDIBFilter &f, cDIB &d) { f.Despeckle(d); },
            [](cDIBFilter &f, cDIB &d) { f.DespeckleMore(d); },
        };
        for (const auto &run : runs) {
            cDIBFilter f;
            Pic p(6, 5, [](int, int) { return std::array<uint8_t, 3>{17, 200, 99}; });
            const auto before = p.pixels();
            run(f, p.dib);
            EXPECT_EQ(p.pixels(), before) << level;
        }
    }
}

TEST(Smoothing, NarrowOrLowPictures)
{
    const std::function<void(cDIBFilter &, cDIB &)> runs[] = {
        [](cDIBFilter &f, cDIB &d) { f.Blur(d, 100); },
        [](cDIBFilter &f, cDIB &d) { f.Soften(d, 95); },
        [](cDIBFilter &f, cDIB &d) { f.Sharpen(d, 85); },
        [](cDIBFilter &f, cDIB &d) { f.Despeckle(d); },
        [](cDIBFilter &f, cDIB &d) { f.DespeckleMore(d); },
    };
    for (const auto &run : runs) {
        // Each of these shapes has no interior pixel, so nothing may change, and exactly one end
        // event must still arrive.
        for (auto [w, h] : {std::pair{5, 1}, {5, 2}, {1, 5}, {2, 5}}) {
            cDIBFilter f;
            Events ev(f);
            Pic p(w, h, [](int x, int y) { return grey(uint8_t(x * 90 + y * 40)); });
            const auto before = p.pixels();
            run(f, p.dib);
            EXPECT_EQ(p.pixels(), before);
            EXPECT_EQ(ev.ends(), 1);
            if (h < 3) {
                EXPECT_TRUE(ev.progress().empty());
            }
        }
    }
    cDIBFilter f;
    Events ev(f);
    Pic p(2, 5);
    // Two columns leave no interior pixel, yet Blur still reports the three inner rows 1 to 3
    // before its end.
    f.Blur(p.dib, 100);
    EXPECT_EQ(ev.seen, (std::vector<int>{1, 2, 3, Events::kEnd}));
}

TEST(Smoothing, DespeckleSpike)
{
    // Plain Despeckle lowers the 200 by two per pass over four passes, giving 192. DespeckleMore
    // lowers it by four per pass (four decrement steps), giving 184.
    for (auto [more, expected] : {std::pair{false, 192}, {true, 184}}) {
        cDIBFilter f;
        Pic p(7, 7, [](int x, int y) { return std::array<uint8_t, 3>{0, uint8_t(x == 3 && y == 3 ? 200 : 0), 0}; });
        more ? f.DespeckleMore(p.dib) : f.Despeckle(p.dib);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool centre = x == 3 && y == 3;
                const bool near = std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1;
                // -1 marks a pixel whose green this test does not compare to an exact value.
                const int g = centre ? expected : (near && !more ? 1 : -1);
                if (g >= 0) {
                    EXPECT_EQ(p.at(x, y).G, g) << more << " " << x << "," << y;
                } else if (!near && !more) { // DespeckleMore spreads further
                    EXPECT_EQ(p.at(x, y).G, 0) << more << " " << x << "," << y;
                }
                EXPECT_EQ(p.at(x, y).B, 0);
                EXPECT_EQ(p.at(x, y).R, 0);
            }
    }
}

TEST(Smoothing, DespeckleProgressOnSixRows)
{
    cDIBFilter f;
    Events ev(f);
    Pic p(5, 6);
    f.Despeckle(p.dib);
    // Four passes over the four inner rows of six: sweep(4, 16), that is k / 4 rounded half to
    // even.
    EXPECT_EQ(ev.seen,
              (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, Events::kEnd}));
}

// ---------------------------------------------------------------------------
// Relief and edges

namespace {
// A 2 x 2 picture: pixel (1, 0) is `pixel`, the rest (its upper-left
// neighbour (0, 1) among them) is `rest`.
Pic reliefPair(std::array<uint8_t, 3> pixel, std::array<uint8_t, 3> rest)
{
    // Only (1, 0) differs, so the relief of that one pixel is what each case reads.
    return Pic(2, 2, [=](int x, int y) { return x == 1 && y == 0 ? pixel : rest; });
}
} // namespace

TEST(Relief, EmbossAndEngraveValues)
{
    struct Case {
        const char *what;
        bool engrave;
        int level;
        std::array<uint8_t, 3> pixel, rest;
        uint8_t expected;
    } cases[] = {
        {"Emboss 100, +50", false, 100, grey(150), grey(100), 178},
        {"Engrave 100, +50", true, 100, grey(150), grey(100), 78},
        {"Emboss 50, +1 (128.5 to even)", false, 50, grey(101), grey(100), 128},
        {"Emboss 50, +3 (129.5 to even)", false, 50, grey(103), grey(100), 130},
        {"Emboss 200, -100 reflected", false, 200, grey(100), grey(200), 72},
        {"Emboss 200, +100 saturates", false, 200, grey(200), grey(100), 255},
        {"Emboss 0 is flat", false, 0, grey(250), grey(3), 128},
        {"grey of relief G 255", false, 100, {0, 255, 0}, {128, 128, 128}, 180},
        {"grey of relief R 255", false, 100, {0, 0, 255}, {128, 128, 128}, 57},
        {"grey of relief B 255", false, 100, {255, 0, 0}, {128, 128, 128}, 18},
    };
    for (const auto &c : cases) {
        cDIBFilter f;
        Pic p = reliefPair(c.pixel, c.rest);
        c.engrave ? f.Engrave(p.dib, c.level, true) : f.Emboss(p.dib, c.level, true);
        EXPECT_EQ(p.bgr(1, 0), grey(c.expected)) << c.what;
    }
}

TEST(Relief, EmbossFlatAndAllGrey)
{
    // Level 0 is included: a flat picture must come out 128 whatever the level, and Engrave must
    // always give equal channels.
    for (int level : {0, 37, 100, 200}) {
        cDIBFilter f;
        Pic flat(5, 4, [](int, int) { return std::array<uint8_t, 3>{10, 20, 30}; });
        f.Emboss(flat.dib, level, true);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(flat.bgr(x, y), grey(128)) << level;
        Pic b = busy();
        f.Engrave(b.dib, level, true);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 7; ++x) {
                const auto c = b.bgr(x, y);
                ASSERT_TRUE(c[0] == c[1] && c[1] == c[2]);
            }
    }
}

TEST(Relief, EmbossOneRowComparesWithLeftNeighbour)
{
    cDIBFilter f;
    // One row of 100, 150, 200. The first pixel has no left neighbour and gives 128; each of the
    // others is 50 above its left neighbour, so 178.
    Pic p(3, 1, [](int x, int) { return grey(uint8_t(100 + 50 * x)); });
    f.Emboss(p.dib, 100, true);
    EXPECT_EQ(p.bgr(0, 0), grey(128));
    EXPECT_EQ(p.bgr(1, 0), grey(178));
    EXPECT_EQ(p.bgr(2, 0), grey(178));
}

TEST(Relief, EmbossTopRowJoinsBottomRowWithConnectedMargins)
{
    // Top row (y 2) is compared with the bottom row (y 0).
    cDIBFilter f;
    Pic p(2, 3, [](int x, int y) { return grey(y == 2 && x == 1 ? 160 : (y == 0 ? 100 : 10)); });
    f.Emboss(p.dib, 100, true);
    // 160 against the 100 of the bottom row gives 128 + 60 = 188.
    EXPECT_EQ(p.bgr(1, 2), grey(188));
    // Open margins: last column and top row are only greyed.
    Pic q(3, 3, [](int x, int y) { return std::array<uint8_t, 3>{0, 0, uint8_t(x == 2 || y == 2 ? 255 : 10)}; });
    f.Emboss(q.dib, 100, false);
    // Red 255 alone greys to 0.222 * 255 = 56.61, so 57.
    EXPECT_EQ(q.bgr(2, 0), grey(57));
    EXPECT_EQ(q.bgr(0, 2), grey(57));
    EXPECT_EQ(q.bgr(1, 1), grey(128));
}

TEST(Relief, EmbossProgressOnFourRows)
{
    cDIBFilter f;
    Events ev(f);
    Pic p(3, 4);
    f.Emboss(p.dib, 100, true);
    // Two passes over four rows: sweep(2, 8).
    EXPECT_EQ(ev.seen, (std::vector<int>{0, 1, 2, 2, 2, 3, 4, 4, Events::kEnd}));
}

TEST(Relief, RelieveContourOutline)
{
    struct Case {
        const char *what;
        std::function<void(cDIBFilter &, cDIB &)> run;
        std::function<std::array<uint8_t, 3>(int, int)> picture;
        std::array<uint8_t, 3> centre;
    } cases[] = {
        {"Relieve 1 flat", [](cDIBFilter &f, cDIB &d) { f.Relieve(d, 1); }, [](int, int) { return grey(123); },
         grey(123)},
        {"Relieve 75 flat", [](cDIBFilter &f, cDIB &d) { f.Relieve(d, 75); }, [](int, int) { return grey(123); },
         grey(123)},
        {"Relieve 100 flat quantised", [](cDIBFilter &f, cDIB &d) { f.Relieve(d, 100); },
         [](int, int) { return grey(123); }, grey(120)},
        {"Relieve 101 acts as 100", [](cDIBFilter &f, cDIB &d) { f.Relieve(d, 101); },
         [](int, int) { return grey(123); }, grey(120)},
        {"Relieve 75, brighter below", [](cDIBFilter &f, cDIB &d) { f.Relieve(d, 75); },
         [](int, int y) { return grey(y == 0 ? 126 : 100); }, grey(120)}, // (260 + 52) / 2.6
        {"Contour flat", [](cDIBFilter &f, cDIB &d) { f.Contour(d); }, [](int, int) { return grey(40); },
         grey(255)},
        {"Contour 100 next to 200", [](cDIBFilter &f, cDIB &d) { f.Contour(d); },
         [](int x, int y) { return grey(x == 2 && y == 1 ? 200 : 100); }, grey(155)},
        {"Outline flat, shift 5", [](cDIBFilter &f, cDIB &d) { f.Outline(d, -50, 5); },
         [](int, int) { return grey(100); }, grey(105)},
    };
    for (auto &c : cases) {
        cDIBFilter f;
        Pic p(3, 3, c.picture);
        const auto before = p.pixels();
        c.run(f, p.dib);
        EXPECT_EQ(p.bgr(1, 1), c.centre) << c.what;
        const auto after = p.pixels();
        for (size_t i = 0; i < after.size(); ++i)
            if (i != 4) {
                EXPECT_EQ(after[i], before[i]) << c.what;
            }
    }
}

TEST(Relief, OutlineUsesSmoothedCopy)
{
    // 5 x 5 grey 100 with a 200 at (2, 2); one channel is enough to follow.
    cDIBFilter f;
    Pic p(5, 5, [](int x, int y) { return grey(x == 2 && y == 2 ? 200 : 100); });
    // A shift of 0, so the result comes only from the original A, the smoothed value s and the
    // maximum M.
    f.Outline(p.dib, -50, 0);
    // Smoothed copy (in place, bottom-up, left to right):
    // (1,1) 100; (2,1) 120; (3,1) 104; (1,2) 120; (2,2) 128; (3,2) 106;
    // (1,3) 104; (2,3) 106; (3,3) 102. Result = A - (M - s).
    EXPECT_EQ(p.at(2, 2).G, 200); // M 128 = s
    // 100 - (128 - 100) = 72.
    EXPECT_EQ(p.at(1, 1).G, 72);  // M 128, s 100
    EXPECT_EQ(p.at(3, 3).G, 74);  // M 128, s 102
    EXPECT_EQ(p.at(1, 3).G, 76);  // M 128, s 104
}
