#include "platform/gdi/Gdi.h"

#include "tests/support/CpuLevels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace gdi;

namespace {

// A surface of w x h whose pixel (x, y) holds x + 16 * y in its blue byte.
struct Surface {
    HDC dc;
    HBITMAP bmp;
    HBITMAP old;
    Surface(int w, int h, bool bottomUp = true)
    {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFOHEADER hdr;
        hdr.biWidth = w;
        hdr.biHeight = bottomUp ? h : -h;
        bmp = CreateDIBSection(dc, hdr, nullptr);
        old = SelectObject(dc, bmp);
    }
    ~Surface()
    {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    void numbered()
    {
        for (int y = 0; y < bmp->height(); ++y)
            for (int x = 0; x < bmp->width(); ++x)
                bmp->setPixel(x, y, uint32_t(x + 16 * y));
    }
    uint32_t at(int x, int y) const { return bmp->pixel(x, y); }
};

} // namespace

TEST(Gdi, RowsBottomUpAndTopDown)
{
    Surface up(3, 2, true), down(3, 2, false);
    RECT top{0, 0, 3, 1};
    HBRUSH red = CreateSolidBrush(0x0000FF);
    FillRect(up.dc, top, red);
    FillRect(down.dc, top, red);
    DeleteObject(red);
    const uint8_t redBytes[4] = {0, 0, 0xFF, 0};
    // Bottom-up: the top row is the last stored row.
    EXPECT_EQ(0, memcmp(up.bmp->bits() + 3 * 4, redBytes, 4));
    EXPECT_EQ(up.bmp->bits()[0], 0);
    EXPECT_EQ(0, memcmp(down.bmp->bits(), redBytes, 4));
}

TEST(Gdi, BitBltCopiesAndClips)
{
    Surface src(4, 4), dst(4, 4);
    src.numbered();
    ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 4, 4, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.at(0, 0), 0u);
    EXPECT_EQ(dst.at(1, 1), 0u);
    EXPECT_EQ(dst.at(3, 3), 2u + 32u);
    // Overlapping copy on one surface.
    src.numbered();
    ASSERT_TRUE(BitBlt(src.dc, 0, 1, 4, 3, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(src.at(2, 3), 2u + 32u);
    EXPECT_EQ(src.at(2, 1), 2u);
}

TEST(Gdi, StretchColorOnColorIsExactNearestPixel)
{
    Surface src(2, 2), dst(6, 6);
    src.numbered();
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 6, 6, src.dc, 0, 0, 2, 2, SRCCOPY));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(dst.at(x, y), uint32_t(x / 3 + 16 * (y / 3))) << x << "," << y;
    // Shrinking takes one source pixel, no average.
    Surface big(4, 1), small(2, 1);
    big.numbered();
    SetStretchBltMode(small.dc, COLORONCOLOR);
    StretchBlt(small.dc, 0, 0, 2, 1, big.dc, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(small.at(0, 0), 0u);
    EXPECT_EQ(small.at(1, 0), 2u);
}

TEST(Gdi, HalftoneAveragesWhenShrinkingAndRepeatsWhenEnlarging)
{
    Surface src(4, 2), dst(2, 1);
    src.numbered(); // row 0: 0 1 2 3, row 1: 16 17 18 19
    SetStretchBltMode(dst.dc, HALFTONE);
    StretchBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 2, SRCCOPY);
    EXPECT_EQ(dst.at(0, 0) & 0xFF, (0u + 1 + 16 + 17 + 2) / 4);
    EXPECT_EQ(dst.at(1, 0) & 0xFF, (2u + 3 + 18 + 19 + 2) / 4);
    Surface up(9, 6);
    SetStretchBltMode(up.dc, HALFTONE);
    StretchBlt(up.dc, 0, 0, 9, 6, src.dc, 0, 0, 3, 2, SRCCOPY);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(up.at(x, y), uint32_t(x / 3 + 16 * (y / 3)));
}

// HALFTONE against the plain rule: each target pixel is the rounded average
// of the source pixels its area covers that lie on the source (reserved byte
// 0); a pixel covering one source pixel copies it whole. Mirrors, clipping on
// either surface and a raster operation other than a copy take the same rule,
// at every processor level.
TEST(Gdi, HalftoneMatchesTheAverageOfTheCoveredArea)
{
    struct Case {
        int sw, sh;             // source surface
        int x, y, w, h;         // target rectangle
        int xs, ys, ws, hs;     // source rectangle
        uint32_t rop;
    };
    const Case cases[] = {
        {37, 23, 0, 0, 5, 4, 0, 0, 37, 23, SRCCOPY},     // shrinks both ways, uneven spans
        {37, 23, 1, 2, 7, 40, 3, 1, 30, 20, SRCCOPY},    // shrinks across, enlarges down
        {37, 23, 8, 0, -6, 5, 36, 22, -35, -21, SRCCOPY}, // mirrored on both sides
        {37, 23, -3, -2, 9, 6, 0, 0, 37, 23, SRCCOPY},   // partly off the target
        {37, 23, 0, 0, 6, 5, 20, 10, 30, 20, SRCCOPY},   // partly off the source
        {37, 23, 0, 0, 5, 4, 0, 0, 37, 23, SRCINVERT},
        {16, 16, 0, 0, 16, 16, 0, 0, 16, 16, SRCCOPY},   // one source pixel each
        {37, 23, -2, 3, 9, 6, 32, 19, 9, 6, SRCCOPY},     // one each, partly off both surfaces
        {37, 23, 1, 0, 10, 8, -4, -3, 10, 8, SRCCOPY},    // one each, from before the source's start
    };
    for (const gdi::CpuLevel cpu : testsupport::cpuLevels()) {
        testsupport::ForcedCpuLevel forced(cpu);
        SCOPED_TRACE(testsupport::cpuLevelName(cpu));
        for (const Case &c : cases) {
            Surface src(c.sw, c.sh), dst(10, 8);
            uint32_t seed = 7;
            for (int y = 0; y < c.sh; ++y)
                for (int x = 0; x < c.sw; ++x)
                    src.bmp->setPixel(x, y, seed = seed * 1103515245u + 12345u);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 10; ++x)
                    dst.bmp->setPixel(x, y, uint32_t(0x5A000000u | (x * 29 + y * 7)));
            std::vector<uint32_t> want(80);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 10; ++x)
                    want[size_t(y * 10 + x)] = dst.at(x, y);
            const int tw = std::abs(c.w), th = std::abs(c.h), aw = std::abs(c.ws), ah = std::abs(c.hs);
            auto first = [](int i, int t, int s) { return int(int64_t(i) * s / t); };
            auto count = [&](int i, int t, int s) { return s > t ? std::max(1, first(i + 1, t, s) - first(i, t, s)) : 1; };
            for (int j = 0; j < th; ++j)
                for (int i = 0; i < tw; ++i) {
                    const int tx = c.x + (c.w > 0 ? i : -i), ty = c.y + (c.h > 0 ? j : -j);
                    if (tx < 0 || tx >= 10 || ty < 0 || ty >= 8)
                        continue;
                    const int nx = count(i, tw, aw), ny = count(j, th, ah);
                    uint64_t sum[3] = {}, n = 0;
                    uint32_t only = 0;
                    for (int v = 0; v < ny; ++v)
                        for (int u = 0; u < nx; ++u) {
                            const int sx = c.xs + (c.ws > 0 ? 1 : -1) * (first(i, tw, aw) + u);
                            const int sy = c.ys + (c.hs > 0 ? 1 : -1) * (first(j, th, ah) + v);
                            if (sx < 0 || sx >= c.sw || sy < 0 || sy >= c.sh)
                                continue;
                            only = src.at(sx, sy);
                            for (int k = 0; k < 3; ++k)
                                sum[k] += (only >> (8 * k)) & 0xFF;
                            ++n;
                        }
                    if (n == 0)
                        continue;
                    uint32_t value = only;
                    if (nx * ny > 1) {
                        value = 0;
                        for (int k = 0; k < 3; ++k)
                            value |= uint32_t((sum[k] + n / 2) / n) << (8 * k);
                    }
                    uint32_t &d = want[size_t(ty * 10 + tx)];
                    d = c.rop == SRCCOPY ? value : value ^ d;
                }
            SetStretchBltMode(dst.dc, HALFTONE);
            ASSERT_TRUE(StretchBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.xs, c.ys, c.ws, c.hs, c.rop));
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 10; ++x)
                    ASSERT_EQ(dst.at(x, y), want[size_t(y * 10 + x)])
                        << c.sw << "x" << c.sh << " -> " << c.w << "x" << c.h << " at " << x << "," << y;
        }
    }
}

TEST(Gdi, NegativeExtentsMirrorAlsoOntoItself)
{
    const struct { bool bottomUp; } cases[] = {{true}, {false}};
    for (auto c : cases) {
        Surface s(3, 2, c.bottomUp);
        s.numbered();
        SetStretchBltMode(s.dc, COLORONCOLOR);
        // Left to right, onto itself.
        StretchBlt(s.dc, 2, 0, -3, 2, s.dc, 0, 0, 3, 2, SRCCOPY);
        EXPECT_EQ(s.at(0, 0), 2u);
        EXPECT_EQ(s.at(2, 0), 0u);
        EXPECT_EQ(s.at(1, 1), 17u);
        // Top to bottom, onto itself.
        s.numbered();
        StretchBlt(s.dc, 0, 1, 3, -2, s.dc, 0, 0, 3, 2, SRCCOPY);
        EXPECT_EQ(s.at(0, 0), 16u);
        EXPECT_EQ(s.at(2, 1), 2u);
        // Mirror through a negative source extent into another surface.
        Surface d(3, 2, c.bottomUp);
        s.numbered();
        StretchBlt(d.dc, 0, 0, 3, 2, s.dc, 2, 0, -3, 2, SRCCOPY);
        EXPECT_EQ(d.at(0, 0), 2u);
        EXPECT_EQ(d.at(2, 1), 16u);
    }
}

TEST(Gdi, RasterOperationsAndFill)
{
    Surface a(1, 1), b(1, 1);
    a.bmp->setPixel(0, 0, 0x0F0F0F);
    b.bmp->setPixel(0, 0, 0x00FF00);
    BitBlt(b.dc, 0, 0, 1, 1, a.dc, 0, 0, SRCAND);
    EXPECT_EQ(b.at(0, 0), 0x000F00u);
    BitBlt(b.dc, 0, 0, 1, 1, a.dc, 0, 0, SRCPAINT);
    EXPECT_EQ(b.at(0, 0), 0x0F0F0Fu);
    BitBlt(b.dc, 0, 0, 1, 1, a.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(b.at(0, 0), 0u);
    BitBlt(b.dc, 0, 0, 1, 1, nullptr, 0, 0, WHITENESS);
    EXPECT_EQ(b.at(0, 0), 0xFFFFFFFFu);
    HBRUSH brush = CreateSolidBrush(0x123456);
    FillRect(b.dc, RECT{-5, -5, 10, 10}, brush);
    DeleteObject(brush);
    EXPECT_EQ(GetPixel(b.dc, 0, 0), 0x123456u);
    EXPECT_EQ(GetPixel(b.dc, 1, 0), 0xFFFFFFFFu);
}

TEST(Gdi, TwentyFourBitSurfaces)
{
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFOHEADER h;
    h.biWidth = 3;
    h.biHeight = 2;
    h.biBitCount = 24;
    void *bits = nullptr;
    HBITMAP b = CreateDIBSection(dc, h, &bits);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->stride(), 12);
    HBITMAP old = SelectObject(dc, b);
    SetPixel(dc, 2, 0, 0x0000FF);
    EXPECT_EQ(GetPixel(dc, 2, 0), 0x0000FFu);
    EXPECT_EQ(static_cast<uint8_t *>(bits)[12 + 8], 0xFF);
    SelectObject(dc, old);
    DeleteObject(b);
    DeleteDC(dc);
}

TEST(Gdi, BadSizesMakeNoSurface)
{
    BITMAPINFOHEADER h;
    h.biWidth = 0;
    h.biHeight = 5;
    EXPECT_EQ(CreateDIBSection(nullptr, h, nullptr), nullptr);
    h.biWidth = -3;
    EXPECT_EQ(CreateDIBSection(nullptr, h, nullptr), nullptr);
}

TEST(Gdi, RowsTooLongForTheirByteCountMakeNoSurface)
{
    // Rows whose byte length passes the 32-bit range would get a wrapped
    // stride and too little memory.
    const struct {
        int32_t width;
        uint16_t bpp;
    } cases[] = {
        {1 << 30, 32},    // 4 GiB of row: the stride wraps to 0
        {1 << 29, 32},    // 2 GiB: the stride turns negative
        {715827883, 24},  // three bytes a pixel past 2 GiB
    };
    for (const auto &c : cases) {
        BITMAPINFOHEADER h;
        h.biWidth = c.width;
        h.biHeight = 1;
        h.biBitCount = c.bpp;
        HBITMAP b = CreateDIBSection(nullptr, h, nullptr);
        EXPECT_EQ(b, nullptr) << c.width << " x " << c.bpp;
        DeleteObject(b);
        if (c.bpp == 32) {
            HBITMAP cb = CreateCompatibleBitmap(nullptr, c.width, 1);
            EXPECT_EQ(cb, nullptr) << c.width;
            DeleteObject(cb);
        }
    }
}

TEST(Gdi, StretchPartlyOutsideTheTarget)
{
    const struct { int x, width; uint32_t expect[3]; } cases[] = {
        {-1, 4, {0, 1, 1}},  // columns 0 0 1 1 from x -1
        {2, -4, {1, 0, 0}},  // mirrored from x 2 leftwards
        {1, 4, {9, 0, 0}},   // column 0 untouched
    };
    for (auto c : cases) {
        Surface src(2, 1), dst(3, 1);
        src.numbered();
        dst.bmp->setPixel(0, 0, 9);
        SetStretchBltMode(dst.dc, COLORONCOLOR);
        StretchBlt(dst.dc, c.x, 0, c.width, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dst.at(i, 0), c.expect[i]) << c.x << " " << c.width << " column " << i;
    }
}

// A shared surface draws on the same memory as its source and keeps that
// memory after the source is gone; a copy stays apart.
TEST(Gdi, SharedSurfaceUsesItsSourcesMemory)
{
    auto *source = new Bitmap(3, 2, 32, false);
    source->setPixel(1, 1, 0x123456);
    HBITMAP shared = CreateSharedBitmap(source);
    ASSERT_NE(shared, nullptr);
    const Bitmap copy(*source);
    EXPECT_EQ(shared->bits(), source->bits());
    EXPECT_FALSE(shared->bottomUp());
    shared->setPixel(0, 0, 0xABCDEF);
    EXPECT_EQ(source->pixel(0, 0), 0xABCDEFu);
    EXPECT_EQ(copy.pixel(0, 0), 0u);
    DeleteObject(source);
    EXPECT_EQ(shared->pixel(1, 1), 0x123456u);
    EXPECT_EQ(shared->pixel(0, 0), 0xABCDEFu);
    DeleteObject(shared);
    EXPECT_EQ(CreateSharedBitmap(nullptr), nullptr);
}

// The level in use is the processor's, or the lower one VISTREL_CPU names;
// a forced level is held to what the processor runs.
TEST(Cpu, LevelFromTheEnvironmentAndForcedLevelsStayWithinTheProcessor)
{
    const char *named = std::getenv("VISTREL_CPU");
    CpuLevel want = processorCpuLevel();
    if (named && std::string(named) == "plain")
        want = CpuLevel::Plain;
    else if (named && std::string(named) == "sse2")
        want = std::min(want, CpuLevel::Sse2);
    EXPECT_EQ(cpuLevel(), want);
    {
        testsupport::ForcedCpuLevel forced(CpuLevel::Plain);
        EXPECT_FALSE(hasSse2());
        EXPECT_FALSE(hasAvx2());
    }
    EXPECT_EQ(cpuLevel(), want);
    const CpuLevel before = cpuLevel();
    EXPECT_EQ(forceCpuLevel(CpuLevel::Avx2), processorCpuLevel());
    EXPECT_EQ(hasAvx2(), processorCpuLevel() == CpuLevel::Avx2);
    forceCpuLevel(before);
}
