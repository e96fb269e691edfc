// Rank, noise, block and texture filters.
#include "tests/engine/filters/FilterFixture.h"
#include "tests/support/CpuLevels.h"

#include "platform/forms/Random.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <gtest/gtest.h>

using namespace filtertest;

namespace {
using BGR = std::array<uint8_t, 3>;

// Replaces the program-wide random source with a fixed list of values (then
// 0.5) and counts the draws; restores the built-in source afterwards.
struct ScriptedRandom {
    std::deque<float> values;
    int draws = 0;
    explicit ScriptedRandom(std::deque<float> v = {}) : values(std::move(v))
    {
        forms::setRandomSource([this] {
            ++draws;
            if (values.empty())
                return 0.5f;
            const float u = values.front();
            values.pop_front();
            return u;
        });
    }
    ~ScriptedRandom() { forms::setRandomSource({}); }
};

Pic numbered(int w, int h)
{
    return Pic(w, h, [](int x, int y) { return BGR{uint8_t(10 + x * 20), uint8_t(5 + y * 30), uint8_t(x * y * 9)}; });
}
} // namespace

TEST(Noise, SameAmountOnAllChannelsClamped)
{
    // u = 0 gives n = -5, u = 0.95 gives round(4.5) = 4, u = 0.99 gives 5.
    ScriptedRandom rnd({0.0f, 0.95f, 0.99f, 0.0f});
    Pic p(4, 1, [](int x, int) {
        static const BGR v[4] = {{100, 3, 200}, {100, 3, 200}, {253, 100, 0}, {2, 4, 6}};
        return v[x];
    });
    cDIBFilter f;
    f.Noise(p.dib, 5, 1);
    EXPECT_EQ(p.bgr(0, 0), (BGR{95, 0, 195}));
    EXPECT_EQ(p.bgr(1, 0), (BGR{104, 7, 204}));
    EXPECT_EQ(p.bgr(2, 0), (BGR{255, 105, 5}));
    EXPECT_EQ(p.bgr(3, 0), (BGR{0, 0, 1}));
    EXPECT_EQ(rnd.draws, 4);
}

// Noise against its rule at every processor level, with the built-in random
// numbers, over levels that stay inside and go past the clamp and widths with
// and without a tail: rows from the bottom every step rows, and on them every
// step-th pixel from the left, draw u in turn; the amount u x 2 level - level,
// rounded half to even, is added to each channel and held to 0 ... 255.
TEST(Noise, FollowsItsRuleAtEveryLevel)
{
    struct Case {
        int w, h, level, step;
    };
    const Case cases[] = {
        {1001, 7, 1, 1}, {1001, 7, 50, 1}, {333, 9, 255, 1}, {64, 64, 300, 1},
        {97, 13, 1000, 1}, {250, 11, 77, 3}, {1, 1, 40, 1}, {7, 2, 40, 2},
    };
    for (const gdi::CpuLevel cpu : testsupport::cpuLevels())
        for (const Case &c : cases) {
            testsupport::ForcedCpuLevel forced(cpu);
            auto picture = [&c] {
                return Pic(c.w, c.h, [](int x, int y) {
                    return BGR{uint8_t(x * 7 + y), uint8_t(255 - x * 3), uint8_t((x ^ y) * 5)};
                });
            };
            Pic want = picture();
            forms::setRandomSource({});
            for (int y = 0; y < c.h; y += c.step)
                for (int x = 0; x < c.w; x += c.step) {
                    const double n = std::nearbyint(double(forms::Rnd()) * 2.0 * c.level - c.level);
                    const BGR v = want.bgr(x, y);
                    auto add = [n](uint8_t ch) { return uint8_t(std::clamp(double(ch) + n, 0.0, 255.0)); };
                    want.set(x, y, add(v[0]), add(v[1]), add(v[2]));
                }
            Pic p = picture();
            forms::setRandomSource({});
            cDIBFilter f;
            f.Noise(p.dib, c.level, c.step);
            EXPECT_EQ(p.pixels(), want.pixels())
                << c.w << "x" << c.h << " level " << c.level << " step " << c.step << " "
                << testsupport::cpuLevelName(cpu);
        }
    forms::setRandomSource({});
}

TEST(Noise, LevelZeroStillDrawsOncePerVisitedPixel)
{
    for (auto [step, draws] : {std::pair{1, 35}, {2, 12}, {3, 6}, {0, 35}, {-4, 35}}) {
        ScriptedRandom rnd;
        Pic p = numbered(7, 5);
        const auto before = p.pixels();
        cDIBFilter f;
        Events ev(f);
        f.Noise(p.dib, 0, step); // a step below 1 acts as 1 instead of looping for ever
        EXPECT_EQ(p.pixels(), before);
        EXPECT_EQ(rnd.draws, draws) << step;
        EXPECT_EQ(ev.progress(), rows(0, 4, std::max(step, 1)));
        EXPECT_EQ(ev.ends(), 1);
    }
}

TEST(Noise, StepLeavesPixelsBetweenUnchanged)
{
    ScriptedRandom rnd({0.0f, 0.0f, 0.0f, 0.0f});
    Pic p(3, 3, [](int, int) { return grey(100); });
    cDIBFilter f;
    f.Noise(p.dib, 10, 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(p.bgr(x, y), grey(x % 2 == 0 && y % 2 == 0 ? 90 : 100)) << x << "," << y;
}

TEST(Diffuse, TakesClampedSourcesFromTheUnchangedCopy)
{
    // Pixel (0,0): u1 0, u2 0 -> source (-1, -1) clamped to (0, 0).
    // Pixel (1,0): u1 1-, u2 0.5 -> source (2, 0).
    // Pixel (2,0): u1 0, u2 0.99 -> source (1, 1) of the copy, not the changed picture.
    ScriptedRandom rnd({0.0f, 0.0f, 0.9999f, 0.5f, 0.0f, 0.99f});
    Pic p = numbered(3, 2);
    Pic orig = numbered(3, 2);
    cDIBFilter f;
    f.Diffuse(p.dib, 1, 1, 1);
    EXPECT_EQ(p.bgr(0, 0), orig.bgr(0, 0));
    EXPECT_EQ(p.bgr(1, 0), orig.bgr(2, 0));
    EXPECT_EQ(p.bgr(2, 0), orig.bgr(1, 1));
}

TEST(Diffuse, RangeZeroDrawsTwicePerVisitedPixelAndStepBelowOneIsOne)
{
    for (auto [step, draws, progress] :
         {std::tuple{1, 2 * 12, rows(0, 2)}, {0, 2 * 12, rows(0, 2)}, {-3, 2 * 12, rows(0, 2)},
          {2, 2 * 4, rows(0, 2, 2)}}) {
        ScriptedRandom rnd;
        Pic p = numbered(4, 3);
        const auto before = p.pixels();
        cDIBFilter f;
        Events ev(f);
        f.Diffuse(p.dib, 0, 0, step);
        EXPECT_EQ(p.pixels(), before);
        EXPECT_EQ(rnd.draws, draws);
        EXPECT_EQ(ev.progress(), progress);
    }
}

TEST(Pixelize, Blocks)
{
    Pic p(3, 3, [](int x, int y) { return grey(uint8_t(x * 10 + y * 100)); });
    cDIBFilter f;
    f.Pixelize(p.dib, 2);
    // Bottom-left block: 0, 10, 100, 110 -> 55; right column of rows 0-1:
    // 20, 120 -> 70; columns 0-1 of row 2: 200, 210 -> 205; top right alone.
    const uint8_t expected[3][3] = {{55, 55, 70}, {55, 55, 70}, {205, 205, 220}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(p.bgr(x, y), grey(expected[y][x])) << x << "," << y;

    // Averages drop the fraction per channel.
    Pic q(2, 1, [](int x, int) { return BGR{uint8_t(x), uint8_t(3 * x), 255}; });
    f.Pixelize(q.dib, 2);
    EXPECT_EQ(q.bgr(0, 0), (BGR{0, 1, 255}));
    EXPECT_EQ(q.bgr(1, 0), (BGR{0, 1, 255}));
}

TEST(Pixelize, SizeOneOrBelowLeavesThePicture)
{
    // A size of 0 would divide by zero.
    for (int size : {1, 0, -7}) {
        Pic p = numbered(5, 4);
        const auto before = p.pixels();
        cDIBFilter f;
        Events ev(f);
        f.Pixelize(p.dib, size);
        EXPECT_EQ(p.pixels(), before) << size;
        EXPECT_EQ(ev.progress(), rows(0, 3));
        EXPECT_EQ(ev.ends(), 1);
    }
    // A size beyond the picture averages everything.
    Pic p(3, 2, [](int x, int y) { return grey(uint8_t(x + 3 * y)); });
    cDIBFilter f;
    f.Pixelize(p.dib, INT32_MAX);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(p.bgr(x, y), grey(2)); // 15 \ 6
}

TEST(Rank, SinglePixelGrowsOrVanishes)
{
    for (bool maximum : {true, false}) {
        Pic p(7, 7, [](int x, int y) { return grey(x == 3 && y == 3 ? 255 : 0); });
        cDIBFilter f;
        maximum ? f.RankFilterMaximum(p.dib) : f.RankFilterMinimum(p.dib);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool plus = (x == 3 && std::abs(y - 3) <= 1) || (y == 3 && std::abs(x - 3) <= 1);
                EXPECT_EQ(p.bgr(x, y), grey(maximum && plus ? 255 : 0)) << x << "," << y;
            }
    }
}

TEST(Rank, ChannelsRankedIndependently)
{
    // Below holds the largest blue, left the largest green, above the smallest red.
    Pic p(3, 3, [](int x, int y) {
        if (x == 1 && y == 0)
            return BGR{200, 10, 100};
        if (x == 0 && y == 1)
            return BGR{20, 220, 100};
        if (x == 1 && y == 2)
            return BGR{20, 10, 5};
        return BGR{50, 50, 100};
    });
    Pic q(3, 3, [&](int x, int y) { return p.bgr(x, y); });
    cDIBFilter f;
    f.RankFilterMaximum(p.dib);
    f.RankFilterMinimum(q.dib);
    EXPECT_EQ(p.bgr(1, 1), (BGR{200, 220, 100}));
    EXPECT_EQ(q.bgr(1, 1), (BGR{20, 10, 5}));
}

TEST(Rank, SmallPicturesUnchanged)
{
    for (auto [w, h] : {std::pair{2, 5}, {5, 2}, {1, 1}}) {
        for (bool maximum : {true, false}) {
            Pic p = numbered(w, h);
            const auto before = p.pixels();
            cDIBFilter f;
            maximum ? f.RankFilterMaximum(p.dib) : f.RankFilterMinimum(p.dib);
            EXPECT_EQ(p.pixels(), before);
        }
    }
}

TEST(SaltAndPepper, Spike)
{
    auto field = [] { return Pic(6, 6, [](int x, int y) { return grey(x == 2 && y == 3 ? 255 : 100); }); };
    cDIBFilter f;
    Pic p = field();
    f.SaltAndPepperRemoval(p.dib, 50);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(p.bgr(x, y), grey(100)) << x << "," << y;

    Pic q = field();
    const auto before = q.pixels();
    f.SaltAndPepperRemoval(q.dib, 255);
    EXPECT_EQ(q.pixels(), before);

    // A small threshold pulls the spike's neighbours toward ring averages
    // that include it: window (1,1) has the spike in its ring and moves its
    // four inner pixels to 1355 \ 12 = 112 before the spike is tested.
    Pic r = field();
    f.SaltAndPepperRemoval(r.dib, 5);
    EXPECT_EQ(r.bgr(1, 1), grey(112));
    EXPECT_NE(r.bgr(2, 3), grey(255));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(r.bgr(i, 0), grey(100));
        EXPECT_EQ(r.bgr(0, i), grey(100));
        EXPECT_EQ(r.bgr(i, 5), grey(100));
        EXPECT_EQ(r.bgr(5, i), grey(100));
    }
}

TEST(SaltAndPepper, SmallPicturesUnchanged)
{
    for (auto [w, h] : {std::pair{3, 6}, {6, 3}}) {
        Pic p(w, h, [](int x, int y) { return grey(x == 1 && y == 1 ? 255 : 0); });
        const auto before = p.pixels();
        cDIBFilter f;
        Events ev(f);
        f.SaltAndPepperRemoval(p.dib, 0);
        EXPECT_EQ(p.pixels(), before);
        EXPECT_EQ(ev.ends(), 1);
    }
}

// ---------------------------------------------------------------------------

TEST(Texturize, Values)
{
    struct Case {
        BGR texel;
        std::vector<uint8_t> in, out;
    } cases[] = {
        {grey(128), {0, 1, 64, 127, 200, 255}, {0, 1, 64, 127, 200, 255}},
        {grey(0), {0, 64, 255}, {0, 0, 0}},
        {grey(255), {0, 64, 65, 200}, {127, 254, 255, 255}},
        {grey(64), {255, 128, 100}, {64, 0, 0}},
        {BGR{0, 0, 255}, {200, 128}, {0, 0}}, // only blue counts
        {BGR{255, 0, 0}, {0}, {127}},
    };
    for (const auto &c : cases) {
        Pic tex(1, 1, [&](int, int) { return c.texel; });
        Pic p(int(c.in.size()), 1, [&](int x, int) { return grey(c.in[size_t(x)]); });
        cDIBFilter f;
        f.Texturize(p.dib, tex.dib);
        for (size_t x = 0; x < c.in.size(); ++x)
            EXPECT_EQ(p.bgr(int(x), 0), grey(c.out[x])) << int(c.texel[0]) << " on " << int(c.in[x]);
    }
}

TEST(Texturize, TilesFromTheBottomLeft)
{
    // 2 x 2 texture: blue 0 at (0,0), 128 elsewhere; the picture is 5 x 3.
    Pic tex(2, 2, [](int x, int y) { return grey(x == 0 && y == 0 ? 0 : 128); });
    Pic p(5, 3, [](int, int) { return grey(90); });
    cDIBFilter f;
    Events ev(f);
    f.Texturize(p.dib, tex.dib);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(p.bgr(x, y), grey(x % 2 == 0 && y % 2 == 0 ? 0 : 90)) << x << "," << y;
    EXPECT_EQ(ev.seen, (std::vector<int>{0, 2, Events::kEnd}));
}

TEST(Texturize, ProgressPerTileRow)
{
    Pic one(1, 1, [](int, int) { return grey(128); });
    Pic big(9, 9, [](int, int) { return grey(128); });
    Pic p = numbered(4, 3);
    cDIBFilter f;
    Events ev(f);
    f.Texturize(p.dib, one.dib);
    EXPECT_EQ(ev.progress(), rows(0, 2));
    Events ev2(f);
    f.Texturize(p.dib, big.dib);
    EXPECT_EQ(ev2.seen, (std::vector<int>{0, Events::kEnd}));
}

TEST(Texturize, NoTextureDoesNothing)
{
    // A texture without a bitmap (never created, or of 0 x 0) has no pixels to read.
    cDIB none;
    cDIB empty;
    EXPECT_FALSE(empty.Create(0, 0, 0));
    for (cDIB *tex : {&none, &empty}) {
        Pic p = numbered(4, 3);
        const auto before = p.pixels();
        cDIBFilter f;
        Events ev(f);
        f.Texturize(p.dib, *tex);
        EXPECT_EQ(p.pixels(), before);
        EXPECT_TRUE(ev.seen.empty());
    }
}
