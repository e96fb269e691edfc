// The fast paths (vector kernels at every processor level, rows kept instead
// of whole copies, exact divisions by multiplication) against the plain rules
// on random pictures.
#include "tests/engine/filters/FilterFixture.h"
#include "tests/support/CpuLevels.h"

#include "platform/forms/Random.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

using namespace filtertest;
using testsupport::cpuLevelName;
using testsupport::cpuLevels;
using testsupport::ForcedCpuLevel;

namespace {

// Pixels as plain bytes: b[(y * w + x) * 4 + c].
struct Bytes {
    // Width and height in pixels; b holds four bytes per pixel in row order, and the rules here
    // only ever write channels 0 to 2, so channel 3 (the reserved byte) keeps whatever bytesOf
    // copied.
    int w, h;
    std::vector<uint8_t> b;
    // The row index is widened to size_t before the multiplication, so the offset is computed in
    // size_t and not in int.
    uint8_t &at(int x, int y, int c) { return b[(size_t(y) * w + x) * 4 + c]; }
};

// The same size and seed always give the same bytes, because each pixel takes three consecutive
// draws from a freshly seeded mt19937, truncated to bytes. The tests rely on this: they rebuild
// the picture with the same seed to get an untouched copy for each filter run.
Pic randomPic(int w, int h, unsigned seed)
{
    std::mt19937 gen(seed);
    return Pic(w, h, [&](int, int) {
        return std::array<uint8_t, 3>{uint8_t(gen()), uint8_t(gen()), uint8_t(gen())};
    });
}

// The copy is Width * Height * 4 bytes taken straight from the bits, so rows are assumed to follow
// one another with no padding. Comparing the whole vector also compares the reserved bytes.
Bytes bytesOf(Pic &p)
{
    PixelView v = BuildBitsArray(p.dib);
    Bytes out{v.Width, v.Height, {}};
    const uint8_t *raw = reinterpret_cast<const uint8_t *>(v.bits);
    out.b.assign(raw, raw + size_t(v.Width) * v.Height * 4);
    return out;
}

// Applies a 3 x 3 rule to the interior of a copy, reading the original.
Bytes interior(Bytes src, const std::function<int(Bytes &, int x, int y, int c)> &rule)
{
    // The rule reads from this untouched copy. Without it, a pixel would see neighbours that were
    // already rewritten to its left and below. Loops start at 1 and stop one short of each edge,
    // so the outer ring is kept, and a picture under 3 pixels wide or high comes back unchanged.
    Bytes orig = src;
    for (int y = 1; y < src.h - 1; ++y)
        for (int x = 1; x < src.w - 1; ++x)
            for (int c = 0; c < 3; ++c)
                src.at(x, y, c) = uint8_t(rule(orig, x, y, c));
    return src;
}

// Sums the eight neighbours and leaves the centre out, so the result lies in 0..2040. Blur and
// Sharpen add or subtract the weighted centre themselves.
int sum8(Bytes &o, int x, int y, int c)
{
    int s = 0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
            if (i || j)
                s += o.at(x + i, y + j, c);
    return s;
}

} // namespace

TEST(Reference, SmoothingAndSharpeningAtEveryLevel)
{
    // Widths around the vector length, with odd tails.
    for (int w : {1, 3, 4, 6, 7, 9, 21, 37}) {
        // The reference pictures come from this picture, which is five rows high, so rows 1 to 3
        // are filtered. Every filter run below rebuilds the same picture from the same seed.
        Pic base = randomPic(w, 5, unsigned(w));
        const Bytes src = bytesOf(base);
        for (int level = 1; level <= 100; ++level) {
            // Level 100 gives wb 1, so Blur is the plain 3 x 3 mean (sum of nine over 9). Level 1
            // gives wb 100 and a divisor of 108. Sharpen's divisor ws - 8 runs from 1 at level 100
            // to 100 at level 1.
            const int wb = 101 - level, ws = 109 - level;
            const Bytes blur = interior(src, [&](Bytes &o, int x, int y, int c) {
                // Integer division truncates. For example, at level 100, centre 10 among 0 gives
                // (10 + 0) / 9 = 1.
                return (wb * o.at(x, y, c) + sum8(o, x, y, c)) / (wb + 8);
            });
            const Bytes soften = interior(src, [&](Bytes &o, int x, int y, int c) {
                return (wb * o.at(x, y, c) + o.at(x - 1, y, c) + o.at(x + 1, y, c) + o.at(x, y - 1, c) +
                        o.at(x, y + 1, c)) /
                       (wb + 4);
            });
            const Bytes sharpen = interior(src, [&](Bytes &o, int x, int y, int c) {
                // C++ division truncates toward zero before the clamp. At level 100 (ws 9), a
                // centre of 0 among 255 gives -2040 / 1, which is clamped to 0.
                return std::clamp((ws * o.at(x, y, c) - sum8(o, x, y, c)) / (ws - 8), 0, 255);
            });
            // The forced level holds until the end of each iteration, so the three filters run
            // with that kernel. The pictures are rebuilt each time because every filter works in
            // place.
            for (const gdi::CpuLevel cpu : cpuLevels()) {
                ForcedCpuLevel forced(cpu);
                SCOPED_TRACE(cpuLevelName(cpu));
                cDIBFilter f;
                // There are three separate copies because Blur, Soften and Sharpen each overwrite
                // the picture they are given.
                Pic a = randomPic(w, 5, unsigned(w)), b = randomPic(w, 5, unsigned(w)),
                    s = randomPic(w, 5, unsigned(w));
                f.Blur(a.dib, level);
                f.Soften(b.dib, level);
                f.Sharpen(s.dib, level);
                // ASSERT stops at the first mismatch. This keeps one wrong kernel from flooding
                // the log across 100 levels, eight widths and every processor level.
                ASSERT_EQ(bytesOf(a).b, blur.b) << "Blur " << level << " width " << w;
                ASSERT_EQ(bytesOf(b).b, soften.b) << "Soften " << level << " width " << w;
                ASSERT_EQ(bytesOf(s).b, sharpen.b) << "Sharpen " << level << " width " << w;
            }
        }
    }
}

TEST(Reference, ContourAndRank)
{
    for (int w : {1, 3, 5, 8, 13, 22, 37}) {
        Pic base = randomPic(w, 6, unsigned(100 + w));
        const Bytes src = bytesOf(base);
        // M includes the centre, so M is at least the centre and the result stays in 0..255. A
        // flat area gives 255; a 100 next to a 200 gives 255 - 100 = 155.
        const Bytes contour = interior(src, [](Bytes &o, int x, int y, int c) {
            int M = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    M = std::max(M, int(o.at(x + i, y + j, c)));
            return 255 - (M - o.at(x, y, c));
        });
        // Builds the rule for the five-pixel plus shape (the centre and its four edge neighbours),
        // taking the largest or the smallest value depending on `maximum`.
        auto plus = [](bool maximum) {
            return [maximum](Bytes &o, int x, int y, int c) {
                const int v[5] = {o.at(x, y - 1, c), o.at(x - 1, y, c), o.at(x, y, c), o.at(x + 1, y, c),
                                  o.at(x, y + 1, c)};
                return maximum ? *std::max_element(v, v + 5) : *std::min_element(v, v + 5);
            };
        };
        const Bytes mx = interior(src, plus(true)), mn = interior(src, plus(false));
        for (const gdi::CpuLevel cpu : cpuLevels()) {
            ForcedCpuLevel forced(cpu);
            cDIBFilter f;
            Pic a = randomPic(w, 6, unsigned(100 + w)), b = randomPic(w, 6, unsigned(100 + w)),
                c = randomPic(w, 6, unsigned(100 + w));
            f.Contour(a.dib);
            f.RankFilterMaximum(b.dib);
            f.RankFilterMinimum(c.dib);
            EXPECT_EQ(bytesOf(a).b, contour.b) << w << " " << cpuLevelName(cpu);
            EXPECT_EQ(bytesOf(b).b, mx.b) << w << " " << cpuLevelName(cpu);
            EXPECT_EQ(bytesOf(c).b, mn.b) << w << " " << cpuLevelName(cpu);
        }
    }
}

TEST(Reference, PixelizeEverySize)
{
    // P = 1 makes each block a single pixel, so the expected picture equals the original.
    for (int P = 1; P <= 9; ++P) {
        Pic p = randomPic(11, 8, unsigned(P));
        Bytes o = bytesOf(p);
        Bytes e = o;
        for (int y = 0; y < o.h; ++y)
            for (int x = 0; x < o.w; ++x) {
                // Blocks start at multiples of P from byte column 0 and byte row 0. With width 11
                // and P 4, the last block covers columns 8 to 10 only, and its mean divides by 3
                // per row.
                const int bx = (x / P) * P, by = (y / P) * P;
                for (int c = 0; c < 3; ++c) {
                    int sum = 0, count = 0;
                    for (int i = bx; i < bx + P && i < o.w; ++i)
                        for (int j = by; j < by + P && j < o.h; ++j) {
                            sum += o.at(i, j, c);
                            ++count;
                        }
                    // The mean is truncated by integer division, and every pixel of a block gets
                    // the same value.
                    e.at(x, y, c) = uint8_t(sum / count);
                }
            }
        cDIBFilter f;
        f.Pixelize(p.dib, P);
        EXPECT_EQ(bytesOf(p).b, e.b) << P;
    }
}

TEST(Reference, DiffuseReadsTheUnchangedPicture)
{
    struct Case {
        int xRange, yRange, step;
    } cases[] = {{1, 1, 1}, {2, 3, 1}, {3, 2, 2}, {0, 5, 3}, {4, -2, 1}, {1, 40, 1}, {2, 7, 4}};
    for (const auto &c : cases) {
        // The same random values for the filter and for the rule.
        std::vector<float> draws;
        std::mt19937 gen(unsigned(c.xRange * 100 + c.yRange * 10 + c.step));
        // 2 * 13 * 9 draws is two per pixel at step 1, the most any case visits. Values run from 0
        // to 0.999 in steps of 0.001.
        for (int i = 0; i < 2 * 13 * 9; ++i)
            draws.push_back(float(gen() % 1000) / 1000.0f);
        Pic p = randomPic(13, 9, 7);
        Bytes o = bytesOf(p);
        Bytes e = o;
        size_t k = 0;
        // Only pixels whose x and y are multiples of the step change. Each reads its source from
        // o, the untouched picture, so a pixel moved earlier never feeds a later one.
        for (int y = 0; y < o.h; y += c.step)
            for (int x = 0; x < o.w; x += c.step) {
                const double u1 = draws[k++], u2 = draws[k++];
                // nearbyint under the default rounding mode rounds half to even. For xRange 2 at x
                // 5 with u1 0.125, 0.5 + 5 - 2 = 3.5 gives column 4. The clamp keeps the source
                // inside 0..w-1.
                const int sx = std::clamp(int(std::nearbyint(u1 * (2.0 * c.xRange) + x - c.xRange)), 0, o.w - 1);
                const int sy = std::clamp(int(std::nearbyint(u2 * (2.0 * c.yRange) + y - c.yRange)), 0, o.h - 1);
                for (int ch = 0; ch < 3; ++ch)
                    e.at(x, y, ch) = o.at(sx, sy, ch);
            }
        size_t next = 0;
        // The filter draws from the same list. The counter `next` must end equal to k, which shows
        // exactly two draws per visited pixel in the rule's order. The empty source is restored
        // right after the run.
        forms::setRandomSource([&] { return draws[next++]; });
        cDIBFilter f;
        f.Diffuse(p.dib, c.xRange, c.yRange, c.step);
        forms::setRandomSource({});
        EXPECT_EQ(next, k);
        EXPECT_EQ(bytesOf(p).b, e.b) << c.xRange << " " << c.yRange << " " << c.step;
    }
}

TEST(Reference, Relieve)
{
    // 0 and below follow the same formula with factors above 10.
    for (int level : {1, 30, 75, 99, 100, 0, -1, -250, -100000, INT32_MIN}) {
        // 101.0 is a double, so 101.0 - INT32_MIN does not overflow. The factor passes through
        // float as the filter's does; level 100 gives 0.1 and level 1 gives 10.
        const double f = double(float((101.0 - level) / 10.0));
        Pic base = randomPic(9, 6, unsigned(level));
        const Bytes e = interior(bytesOf(base), [&](Bytes &o, int x, int y, int c) {
            // Flat 123 at level 100: 123 * 0.1 rounds to 12, S is 0 because three added and three
            // subtracted neighbours cancel, and 12 / 0.1 gives 120.
            const double t = std::nearbyint(double(float(o.at(x, y, c))) * f);
            const int S = o.at(x, y - 1, c) + o.at(x + 1, y - 1, c) + o.at(x + 1, y, c) - o.at(x - 1, y, c) -
                          o.at(x - 1, y + 1, c) - o.at(x, y + 1, c);
            return std::clamp(int(std::nearbyint((t + S) / f)), 0, 255);
        });
        cDIBFilter filter;
        filter.Relieve(base.dib, level);
        EXPECT_EQ(bytesOf(base).b, e.b) << level;
    }
}

TEST(Reference, SaltAndPepperWithASeparateCopy)
{
    for (int threshold : {0, 5, 40, 120})
        for (int w : {1, 4, 10, 13}) {
            Pic base = randomPic(w, 8, unsigned(threshold + w));
            Bytes pic = bytesOf(base), copy = pic;
            // Windows are 2 x 2 blocks with their top-left corner at (x, y), for x and y from 1 to
            // size - 3. Each is framed by the twelve other pixels of the 4 x 4 square around it.
            // Pictures under 4 pixels wide get no window.
            for (int y = 1; y <= pic.h - 3; ++y)
                for (int x = 1; x <= pic.w - 3; ++x) {
                    int ring[3] = {0, 0, 0};
                    for (int j = y - 1; j <= y + 2; ++j)
                        for (int i = x - 1; i <= x + 2; ++i)
                            if (!((j == y || j == y + 1) && (i == x || i == x + 1)))
                                for (int c = 0; c < 3; ++c)
                                    ring[c] += copy.at(i, j, c);
                    const int inner[4][2] = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
                    for (const auto &q : inner) {
                        bool repair = false;
                        for (int c = 0; c < 3; ++c)
                            repair |= std::abs(ring[c] / 12 - copy.at(q[0], q[1], c)) > threshold;
                        if (repair)
                            for (int c = 0; c < 3; ++c)
                                pic.at(q[0], q[1], c) = copy.at(q[0], q[1], c) = uint8_t(ring[c] / 12);
                    }
                }
            for (const gdi::CpuLevel cpu : cpuLevels()) {
                ForcedCpuLevel forced(cpu);
                Pic p = randomPic(w, 8, unsigned(threshold + w));
                cDIBFilter f;
                f.SaltAndPepperRemoval(p.dib, threshold);
                EXPECT_EQ(bytesOf(p).b, pic.b) << threshold << " width " << w << " " << cpuLevelName(cpu);
            }
        }
}

// Despeckle's row kernels against the plain rule: four passes in place, each
// pixel against two neighbours, the rows and pixels in order.
TEST(Reference, DespeckleInPlaceInOrder)
{
    // Each row holds two neighbour offsets (dx1, dy1, dx2, dy2): vertical, horizontal, then the
    // two diagonals, applied in that order.
    static const int passes[4][4] = {{0, -1, 0, 1}, {-1, 0, 1, 0}, {-1, -1, 1, 1}, {-1, 1, 1, -1}};
    // Few distinct values, so that the steps of one apart come up often; 21
    // rows, sixteen of them at once in the left-right pass, then the rest.
    auto picture = [](int w) {
        // The generator is owned by the mutable lambda and seeded by the width, so each call of
        // picture(w) gives the same bytes. Blue and green take only the values 100 to 104.
        return Pic(w, 21, [gen = std::mt19937(unsigned(w))](int, int) mutable {
            return std::array<uint8_t, 3>{uint8_t(100 + gen() % 5), uint8_t(100 + gen() % 5), uint8_t(gen() % 256)};
        });
    };
    for (const bool more : {false, true})
        for (const int w : {1, 3, 4, 5, 17, 23, 40}) {
            Pic base = picture(w);
            Bytes want = bytesOf(base);
            for (const auto &p : passes)
                for (int y = 1; y < want.h - 1; ++y)
                    for (int x = 1; x < want.w - 1; ++x)
                        for (int c = 0; c < 3; ++c) {
                            int v = want.at(x, y, c);
                            const int a = want.at(x + p[0], y + p[1], c), b = want.at(x + p[2], y + p[3], c);
                            // The plain rule moves v at most two down, then at most two up, and
                            // only toward neighbours more than one away. For v 100 with a 97 and b
                            // 103: down to 99, then up to 100.
                            if (!more) {
                                if (a < v - 1) --v;
                                if (b < v - 1) --v;
                                if (a > v + 1) ++v;
                                if (b > v + 1) ++v;
                            } else {
                                if (a < v - 1) --v;
                                if (a < v && b <= v) --v;
                                if (b < v && a <= v) --v;
                                if (b < v - 1) --v;
                                if (a > v + 1) ++v;
                                if (a > v && b >= v) ++v;
                                if (b > v && a >= v) ++v;
                                if (b > v + 1) ++v;
                            }
                            // Writing back into `want` at once makes later pixels and passes read
                            // the updated values, which the filter's row kernels must reproduce.
                            want.at(x, y, c) = uint8_t(v);
                        }
            for (const gdi::CpuLevel cpu : cpuLevels()) {
                ForcedCpuLevel forced(cpu);
                Pic pic = picture(w);
                cDIBFilter f;
                more ? f.DespeckleMore(pic.dib) : f.Despeckle(pic.dib);
                EXPECT_EQ(bytesOf(pic).b, want.b) << "more " << more << " width " << w << " " << cpuLevelName(cpu);
            }
        }
}

// Greys against the rule as doubles (0.707 G + 0.071 B + 0.222 R from the
// tables, rounded half to even) on a picture holding every colour once; the
// reserved bytes stay.
TEST(Reference, GreysOfEveryColour)
{
    Pic p(4096, 4096, [](int x, int y) {
        // 4096 * 4096 is 2^24 pixels, so c runs through every 24-bit value once, spread over three
        // bytes.
        const int c = y * 4096 + x;
        return std::array<uint8_t, 3>{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)};
    });
    Bytes e = bytesOf(p);
    for (size_t i = 0; i < e.b.size(); i += 4) {
        // Byte i + 1 is weighted as green, i as blue and i + 2 as red. Pure green 255 gives
        // 180.285, so 180; pure red gives 57; pure blue gives 18. Byte i + 3 is not touched.
        const double v = 0.707 * e.b[i + 1] + 0.071 * e.b[i] + 0.222 * e.b[i + 2];
        e.b[i] = e.b[i + 1] = e.b[i + 2] = uint8_t(std::nearbyint(v));
    }
    cDIBFilter f;
    f.Greys(p.dib);
    EXPECT_EQ(bytesOf(p).b, e.b);
}

// Every filter with a vector path gives, at each processor level, the bytes
// of its plain path (reserved bytes too), on sizes around the vector lengths
// and single rows, columns and pixels. Half the channels are extremes, so
// that Contrast hands over and Salt and pepper repairs.
TEST(Reference, EveryLevelGivesThePlainPathsBytes)
{
    struct Case {
        const char *what;
        std::function<void(cDIBFilter &, cDIB &)> run;
    };
    const Case cases[] = {
        {"Blur 1", [](cDIBFilter &f, cDIB &d) { f.Blur(d, 1); }},
        {"Blur 100", [](cDIBFilter &f, cDIB &d) { f.Blur(d, 100); }},
        {"Soften 60", [](cDIBFilter &f, cDIB &d) { f.Soften(d, 60); }},
        {"Sharpen 1", [](cDIBFilter &f, cDIB &d) { f.Sharpen(d, 1); }},
        {"Sharpen 100", [](cDIBFilter &f, cDIB &d) { f.Sharpen(d, 100); }},
        {"Contour", [](cDIBFilter &f, cDIB &d) { f.Contour(d); }},
        {"Outline", [](cDIBFilter &f, cDIB &d) { f.Outline(d, 70, 10); }},
        {"Rank maximum", [](cDIBFilter &f, cDIB &d) { f.RankFilterMaximum(d); }},
        {"Rank minimum", [](cDIBFilter &f, cDIB &d) { f.RankFilterMinimum(d); }},
        {"Despeckle", [](cDIBFilter &f, cDIB &d) { f.Despeckle(d); }},
        {"Despeckle more", [](cDIBFilter &f, cDIB &d) { f.DespeckleMore(d); }},
        {"Contrast -60", [](cDIBFilter &f, cDIB &d) { f.Contrast(d, -60); }},
        {"Contrast 100", [](cDIBFilter &f, cDIB &d) { f.Contrast(d, 100); }},
        {"Contrast 5000", [](cDIBFilter &f, cDIB &d) { f.Contrast(d, 5000); }},
        {"Shift", [](cDIBFilter &f, cDIB &d) { f.Shift(d, 0x4080C0, 30, 60); }},
        {"Replace HS", [](cDIBFilter &f, cDIB &d) { f.ReplaceHS(d, 0x4080C0, 0x00FF00, 70, 40, 60); }},
        {"Replace L", [](cDIBFilter &f, cDIB &d) { f.ReplaceL(d, 0x4080C0, 0x00FF00, 70, 40); }},
        {"Noise 50", [](cDIBFilter &f, cDIB &d) { f.Noise(d, 50, 1); }},
        {"Noise 300, step 3", [](cDIBFilter &f, cDIB &d) { f.Noise(d, 300, 3); }},
        {"Salt and pepper 0", [](cDIBFilter &f, cDIB &d) { f.SaltAndPepperRemoval(d, 0); }},
        {"Salt and pepper 40", [](cDIBFilter &f, cDIB &d) { f.SaltAndPepperRemoval(d, 40); }},
    };
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 7}, {9, 1}, {2, 2}, {7, 3}, {13, 19}, {37, 18}, {67, 5}, {100, 17}};
    // Each channel flips a coin: either a random byte, or a value within 8 of 0 or of 255.
    auto picture = [](int w, int h) {
        std::mt19937 gen(unsigned(w * 101 + h));
        return Pic(w, h, [&](int, int) {
            std::array<uint8_t, 3> c;
            for (uint8_t &v : c)
                v = gen() % 2 ? uint8_t(gen()) : uint8_t(gen() % 2 ? 255 - gen() % 8 : gen() % 8);
            return c;
        });
    };
    auto run = [&](const Case &c, int w, int h) {
        Pic p = picture(w, h);
        // The random source is reset with an empty function before every run, because Noise's
        // output is compared across processor levels.
        forms::setRandomSource({});
        cDIBFilter f;
        c.run(f, p.dib);
        return bytesOf(p).b;
    };
    for (const Case &c : cases)
        for (const auto &[w, h] : sizes) {
            std::vector<uint8_t> plain;
            {
                // The plain result is taken inside its own scope, so the forced level ends before
                // the levels being compared are forced.
                ForcedCpuLevel forced(gdi::CpuLevel::Plain);
                plain = run(c, w, h);
            }
            for (const gdi::CpuLevel cpu : cpuLevels()) {
                ForcedCpuLevel forced(cpu);
                EXPECT_EQ(run(c, w, h), plain) << c.what << " " << w << "x" << h << " " << cpuLevelName(cpu);
            }
        }
    // Leaves the random source reset with an empty function for the tests that follow.
    forms::setRandomSource({});
}
