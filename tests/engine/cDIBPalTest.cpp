/*
 * Tests the palette class: the fixed builders, the system palette handle kept beside the colour
 * table, resizing and clearing, nearest-colour lookup, and the two ways of building a palette from
 * a picture. Each test fills a picture through the fx helpers or calls a builder, then reads
 * entries back with entry(), which reads one index through the three channel getters. Table-driven
 * tests store the builder as a member-function pointer, so every builder goes through the same
 * checks. The optimal-palette tests pass a palette size, a depth of 8 and three per-channel
 * weights, and check which colours come first and how many entries result.
 */
#include "tests/engine/EngineFixtures.h"
#include "engine/cDIBPal.h"
#include "platform/forms/Error.h"

#include <gtest/gtest.h>
#include <set>
#include <tuple>

namespace {

// A colour triple compared member by member, so EXPECT_EQ can compare whole entries; the
// operator<< below lets gtest print a mismatch as "(r, g, b)".
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Rgb &c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Casts the index to uint8_t before each getter, so only 0..255 reach the palette; an index at or
// past Count() throws forms::Error, as InitializePaletteAndClear expects.
Rgb entry(const cDIBPal &pal, int i)
{
    return {pal.rgbR(uint8_t(i)), pal.rgbG(uint8_t(i)), pal.rgbB(uint8_t(i))};
}

} // namespace

TEST(cDIBPal, FixedBuilders)
{
    struct Case {
        const char *name;
        // Called as (pal.*c.build)() so one loop body serves every builder.
        void (cDIBPal::*build)();
        int count;
        bool grey;
        // Spot checks only: pairs of an index and its expected colour; entries not listed are not
        // compared.
        std::vector<std::pair<int, Rgb>> entries;
    } cases[] = {
        {"black and white", &cDIBPal::CreateBlackAndWhite, 2, true, {{0, {0, 0, 0}}, {1, {255, 255, 255}}}},
        {"EGA", &cDIBPal::CreateEGA, 16, false,
         {{0, {0, 0, 0}}, {1, {128, 0, 0}}, {7, {192, 192, 192}}, {8, {128, 128, 128}}, {9, {255, 0, 0}},
          {14, {0, 255, 255}}, {15, {255, 255, 255}}}},
        {"halftone", &cDIBPal::CreateHalftone, 256, false,
         {{0, {0, 0, 0}}, {4, {255, 0, 0}}, {5, {0, 64, 0}}, {124, {255, 255, 255}}, {125, {0, 0, 0}},
          {255, {0, 0, 0}}}},
        {"websafe", &cDIBPal::CreateWebsafe, 256, false,
         {{0, {0, 0, 0}}, {7, {192, 192, 192}}, {8, {51, 0, 0}}, {215, {204, 255, 255}}, {216, {0, 0, 0}},
          {217, {8, 8, 8}}, {247, {248, 248, 248}}, {248, {128, 128, 128}}, {255, {255, 255, 255}}}},
        {"16 greys", &cDIBPal::CreateGreys_016, 16, true, {{0, {0, 0, 0}}, {1, {17, 17, 17}}, {15, {255, 255, 255}}}},
        {"256 greys", &cDIBPal::CreateGreys_256, 256, true, {{0, {0, 0, 0}}, {100, {100, 100, 100}}, {255, {255, 255, 255}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cDIBPal pal;
        (pal.*c.build)();
        EXPECT_EQ(pal.Count(), c.count);
        EXPECT_EQ(pal.IsGreyScale(), c.grey);
        // ASSERT rather than EXPECT, because the next line dereferences the handle.
        ASSERT_NE(pal.hPal(), nullptr);
        EXPECT_EQ(pal.hPal()->entries.size(), size_t(c.count));
        for (const auto &[i, rgb] : c.entries)
            EXPECT_EQ(entry(pal, i), rgb) << "entry " << i;
        // The fixed builders leave every reserved byte at 0; CreateFastOptimal_* behaves
        // differently and copies the pixel's top byte.
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(pal.PalettePtr()[i].rgbReserved, 0);
    }
}

TEST(cDIBPal, HandleHoldsEntriesWithRedAndBlueExchanged)
{
    cDIBPal pal;
    pal.CreateEGA();
    // Entry 9 of the colour table is pure red, yet the handle's entry has peRed 0 and peBlue 255:
    // the handle stores the channels in the opposite order to the table.
    const PALETTEENTRY &e = pal.hPal()->entries[9]; // (255, 0, 0)
    EXPECT_EQ(e.peRed, 0);
    EXPECT_EQ(e.peBlue, 255);
}

TEST(cDIBPal, InitializePaletteAndClear)
{
    cDIBPal pal;
    EXPECT_EQ(pal.Count(), 0);
    EXPECT_EQ(pal.hPal(), nullptr);
    EXPECT_FALSE(pal.IsGreyScale());
    pal.CreateEGA();
    const HPALETTE before = pal.hPal();
    // Resizes the table to four all-black entries and returns the same pointer PalettePtr() gives,
    // but leaves the EGA handle as it was.
    RGBQUAD *p = pal.InitializePalette(4);
    EXPECT_EQ(p, pal.PalettePtr());
    EXPECT_EQ(pal.Count(), 4);
    EXPECT_EQ(pal.hPal(), before); // untouched
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(entry(pal, i), (Rgb{0, 0, 0}));
    // Index 4 is one past the new Count of 4, so the getter throws.
    EXPECT_THROW(pal.rgbR(4), forms::Error);
    // Clear drops the table and the handle, so even index 0 throws afterwards.
    pal.Clear();
    EXPECT_EQ(pal.Count(), 0);
    EXPECT_EQ(pal.hPal(), nullptr);
    EXPECT_THROW(pal.rgbB(0), forms::Error);
}

TEST(cDIBPal, ClosestColor)
{
    struct Case {
        void (cDIBPal::*build)();
        int r, g, b;
        int index;
        Rgb colour;
    } cases[] = {
        {&cDIBPal::CreateEGA, 250, 10, 10, 9, {255, 0, 0}},
        {&cDIBPal::CreateEGA, 10, 10, 250, 12, {0, 0, 255}},
        {&cDIBPal::CreateEGA, 130, 0, 0, 1, {128, 0, 0}},
        {&cDIBPal::CreateBlackAndWhite, 127, 127, 127, 0, {0, 0, 0}},
        {&cDIBPal::CreateBlackAndWhite, 128, 128, 128, 1, {255, 255, 255}},
        {&cDIBPal::CreateGreys_016, 25, 26, 27, 2, {34, 34, 34}},
    };
    for (const Case &c : cases) {
        cDIBPal pal;
        (pal.*c.build)();
        uint8_t r = 0, g = 0, b = 0, i = 0;
        pal.ClosestColor(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), r, g, b, i);
        EXPECT_EQ(i, c.index) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ((Rgb{r, g, b}), c.colour);
    }
    // Without a handle there is nothing to match.
    cDIBPal empty;
    empty.InitializePalette(3);
    uint8_t r = 9, g = 9, b = 9, i = 9;
    empty.ClosestColor(1, 2, 3, r, g, b, i);
    EXPECT_EQ(i, 0);
}

TEST(cDIBPal, FastOptimalTakesStoredPixels)
{
    cDIB dib;
    // Red is x * 30, green y * 30, blue 7, and every pixel has 0x5A in its top byte, which the
    // fast builders carry into rgbReserved.
    fx::fill(dib, 8, 8, [](int x, int y) { return fx::bgrx(x * 30, y * 30, 7) | 0x5A000000u; });
    cDIBPal p16, p256;
    p16.CreateFastOptimal_016(dib);
    ASSERT_EQ(p16.Count(), 16);
    // Entry 0 is the bottom-left pixel; the reserved byte comes with it.
    EXPECT_EQ(entry(p16, 0), (Rgb{0, 7 * 30 - 30, 7}));
    EXPECT_EQ(p16.PalettePtr()[0].rgbReserved, 0x5A);
    // (60, 180, 7) is the pixel at x 2, y 6 in top-down coordinates.
    EXPECT_EQ(entry(p16, 1), (Rgb{60, 180, 7}));
    p256.CreateFastOptimal_256(dib);
    ASSERT_EQ(p256.Count(), 256);
    // The top-right pixel is x 7, y 0, giving red 210 and green 0.
    EXPECT_EQ(entry(p256, 255), (Rgb{210, 0, 7})); // top-right
}

TEST(cDIBPal, OptimalOrdersByCount)
{
    // 5 black, 3 white and 1 pure red pixel.
    cDIB dib;
    fx::fill(dib, 9, 1, [](int x, int) {
        return x < 5 ? fx::bgrx(0, 0, 0) : x < 8 ? fx::bgrx(255, 255, 255) : fx::bgrx(255, 0, 0);
    });
    cDIBPal pal;
    // Nine pixels fill a sixteen-entry palette: the three colours come first, most frequent first,
    // and the other 13 entries stay black.
    pal.CreateOptimal(dib, 16, 8, 1, 1, 1);
    ASSERT_EQ(pal.Count(), 16);
    EXPECT_EQ(entry(pal, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(entry(pal, 1), (Rgb{255, 255, 255}));
    EXPECT_EQ(entry(pal, 2), (Rgb{255, 0, 0}));
    for (int i = 3; i < 16; ++i)
        EXPECT_EQ(entry(pal, i), (Rgb{0, 0, 0}));
}

TEST(cDIBPal, OptimalSplitsAtTheMiddleAndAveragesNeighbours)
{
    struct Case {
        const char *name;
        std::vector<uint32_t> pixels;
        int palSize;
        std::vector<Rgb> want; // leading entries
    } cases[] = {
        // 0 and 1 share a leaf at depth 8 and are averaged (0.5 -> 0; 1.5 -> 2).
        {"neighbours", {fx::bgrx(0, 0, 0), fx::bgrx(1, 1, 1)}, 16, {{0, 0, 0}}},
        {"neighbours weighted", {fx::bgrx(0, 0, 0), fx::bgrx(1, 1, 1), fx::bgrx(1, 1, 1)}, 16, {{1, 1, 1}}},
        // 1 and 2 part at the last level (the middle of 0 to 2 is 1).
        {"last level", {fx::bgrx(2, 2, 2), fx::bgrx(2, 2, 2), fx::bgrx(1, 1, 1)}, 16, {{2, 2, 2}, {1, 1, 1}}},
        // 128 is not above the middle 128, 129 is: separate leaves.
        {"middle", {fx::bgrx(128, 0, 0), fx::bgrx(129, 0, 0), fx::bgrx(129, 0, 0)}, 16, {{129, 0, 0}, {128, 0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cDIB dib;
        fx::fill(dib, int(c.pixels.size()), 1, [&](int x, int) { return c.pixels[size_t(x)]; });
        cDIBPal pal;
        pal.CreateOptimal(dib, c.palSize, 8, 1, 1, 1);
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_EQ(entry(pal, int(i)), c.want[i]) << i;
    }
}

TEST(cDIBPal, OptimalMergesDownToPalSize)
{
    // A smooth picture with many colours, reduced to each palette size.
    cDIB dib;
    // 64 x 64 pixels with red x * 4, green y * 4 and blue (x * y) & 255, giving far more colours
    // than any tested palette size.
    fx::fill(dib, 64, 64, [](int x, int y) { return fx::bgrx(x * 4, y * 4, (x * y) & 255); });
    // 3 and 20 are not powers of two, yet Count must match exactly after the leaves are merged
    // down.
    for (int size : {2, 3, 16, 20, 256}) {
        SCOPED_TRACE(size);
        cDIBPal pal;
        pal.CreateOptimal(dib, size, 8, 1, 1, 1);
        EXPECT_EQ(pal.Count(), size);
        ASSERT_NE(pal.hPal(), nullptr);
        EXPECT_EQ(pal.hPal()->entries.size(), size_t(size)); // never more entries than there are
    }
    // The editor's 16-colour weights still give 16 distinct colours here.
    cDIBPal pal;
    pal.CreateOptimal(dib, 16, 8, 0.36f, 0.436f, 0.341f);
    std::set<std::tuple<int, int, int>> seen;
    for (int i = 0; i < 16; ++i) {
        const Rgb c = entry(pal, i);
        seen.insert({c.r, c.g, c.b});
    }
    // At least 9 of the 16 entries must differ.
    EXPECT_GT(seen.size(), 8u);
}

TEST(cDIBPal, CopiesAreIndependent)
{
    cDIBPal a;
    a.CreateEGA();
    // The copy must own its own table and handle: clearing a afterwards leaves b with all 16 EGA
    // entries and a non-null handle.
    cDIBPal b(a);
    a.Clear();
    EXPECT_EQ(b.Count(), 16);
    ASSERT_NE(b.hPal(), nullptr);
    EXPECT_EQ(entry(b, 9), (Rgb{255, 0, 0}));
}
