#include "platform/codecs/Resample.h"

#include "tests/support/CpuLevels.h"

#include <QImage>
#include <cstdint>
#include <gtest/gtest.h>

using namespace codecs;

namespace {

PixelRect cview(const QImage &img) { return {img.constBits(), img.width(), img.height(), int(img.bytesPerLine())}; }
MutablePixelRect mview(QImage &img) { return {img.bits(), img.width(), img.height(), int(img.bytesPerLine())}; }

QImage distinct(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x, y, (x * 3 + y) & 255));
    return img;
}

// Noise of mostly extremes, so the taps overshoot both ways.
QImage overshooting(int w, int h)
{
    QImage src(w, h, QImage::Format_RGB32);
    uint32_t seed = uint32_t(w * 131 + h);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(src.scanLine(y));
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            row[x] = (seed >> 8) & 0x80 ? seed ^ 0x00FF00FFu : seed;
        }
    }
    return src;
}

// Every byte of the picture's rows, the fourth byte of each pixel too.
QByteArray bytesOf(const QImage &img)
{
    QByteArray out;
    for (int y = 0; y < img.height(); ++y)
        out.append(reinterpret_cast<const char *>(img.constScanLine(y)), qsizetype(img.width()) * 4);
    return out;
}

} // namespace

TEST(Resample, NearestTakesThePixelUnderEachCentre)
{
    const QImage src = distinct(100, 50);
    QImage dst(50, 25, QImage::Format_RGB32);
    resampleNearest(cview(src), mview(dst));
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(dst.pixel(x, y), src.pixel(2 * x + 1, 2 * y + 1)) << x << "," << y;
    QImage up(300, 150, QImage::Format_RGB32);
    resampleNearest(cview(src), mview(up));
    EXPECT_EQ(up.pixel(0, 0), src.pixel(0, 0));
    EXPECT_EQ(up.pixel(299, 149), src.pixel(99, 49));
    EXPECT_EQ(up.pixel(4, 4), src.pixel(1, 1));
}

TEST(Resample, BicubicKeepsFlatAreasAndRamps)
{
    const struct {
        int sw, sh, dw, dh;
    } sizes[] = {{100, 50, 50, 25}, {100, 50, 37, 91}, {3, 2, 40, 40}, {1, 1, 5, 3}, {640, 480, 7, 5}, {5, 5, 1, 1}};
    for (const auto &s : sizes) {
        QImage flat(s.sw, s.sh, QImage::Format_RGB32);
        flat.fill(qRgb(200, 17, 90));
        QImage dst(s.dw, s.dh, QImage::Format_RGB32);
        ASSERT_TRUE(resampleBicubic(cview(flat), mview(dst)));
        for (int y = 0; y < s.dh; ++y)
            for (int x = 0; x < s.dw; ++x)
                ASSERT_EQ(dst.pixel(x, y), qRgb(200, 17, 90)) << s.sw << "x" << s.sh << "->" << s.dw << "x" << s.dh;
    }
    // A horizontal ramp halves to the means of pixel pairs (away from the edges).
    QImage ramp(200, 4, QImage::Format_RGB32);
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 4; ++y)
            ramp.setPixel(x, y, qRgb(x, x, x));
    QImage half(100, 2, QImage::Format_RGB32);
    ASSERT_TRUE(resampleBicubic(cview(ramp), mview(half)));
    for (int x = 2; x < 98; ++x)
        EXPECT_NEAR(qRed(half.pixel(x, 0)), 2 * x + 0.5, 1.0) << x;
}

TEST(Resample, BicubicInterpolatesBetweenPixels)
{
    // Two columns, black and white: enlarged, the middle takes grey, not
    // only the two source values.
    QImage src(2, 1, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(0, 0, 0));
    src.setPixel(1, 0, qRgb(255, 255, 255));
    QImage dst(8, 1, QImage::Format_RGB32);
    ASSERT_TRUE(resampleBicubic(cview(src), mview(dst)));
    int greys = 0;
    for (int x = 0; x < 8; ++x) {
        const int v = qRed(dst.pixel(x, 0));
        greys += v > 10 && v < 245;
        if (x > 0) {
            EXPECT_GE(v, qRed(dst.pixel(x - 1, 0)));
        }
    }
    EXPECT_GE(greys, 2);
}

// The plain path's bicubic bytes over shrinking, enlarging and mixed sizes,
// on noise that overshoots at every edge, stay what they were: each case's
// FNV-1a hash pins the taps' weights, their rounding to 14 bits and the clamp
// of the sums to 0 ... 255.
TEST(Resample, BicubicPlainOutputsStayByteForByte)
{
    testsupport::ForcedCpuLevel plain(gdi::CpuLevel::Plain);
    struct Case {
        int sw, sh, dw, dh;
        uint64_t hash;
    };
    const Case cases[] = {
        {64, 48, 32, 24, 0xd92038415c2700d2ull},
        {67, 45, 33, 22, 0x0ecd5a7f3b896521ull},
        {40, 30, 97, 71, 0x7c50b7677e5c0248ull},
        {5, 3, 2, 1, 0x409068a65edbd4ecull},
        {300, 7, 13, 50, 0xc328f3fe70b39d1full},
        {17, 17, 17, 17, 0x14925e4566677aa6ull},
        {3001, 4, 1500, 2, 0x421961d40bafc898ull},
        {9, 600, 31, 61, 0x1573d9b20500c6efull},
    };
    for (const Case &c : cases) {
        const QImage src = overshooting(c.sw, c.sh);
        QImage dst(c.dw, c.dh, QImage::Format_RGB32);
        ASSERT_TRUE(resampleBicubic(cview(src), mview(dst)));
        uint64_t h = 1469598103934665603ull;
        for (int y = 0; y < c.dh; ++y)
            for (int i = 0; i < c.dw * 4; ++i)
                h = (h ^ dst.constScanLine(y)[i]) * 1099511628211ull;
        EXPECT_EQ(h, c.hash) << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
    }
}

// At every processor level the bicubic bytes are the plain path's, on sizes
// around the vector lengths, odd taps and single pixels.
TEST(Resample, BicubicAtEveryLevelGivesThePlainBytes)
{
    const int sizes[][4] = {{64, 48, 32, 24}, {67, 45, 33, 22}, {40, 30, 97, 71}, {5, 3, 2, 1},  {1, 1, 1, 1},
                            {1, 1, 7, 3},     {7, 3, 1, 1},     {3, 1, 5, 1},     {300, 7, 13, 50}, {9, 600, 31, 61}};
    for (const auto &c : sizes) {
        const QImage src = overshooting(c[0], c[1]);
        QImage plain(c[2], c[3], QImage::Format_RGB32);
        {
            testsupport::ForcedCpuLevel forced(gdi::CpuLevel::Plain);
            ASSERT_TRUE(resampleBicubic(cview(src), mview(plain)));
        }
        for (const gdi::CpuLevel cpu : testsupport::cpuLevels()) {
            testsupport::ForcedCpuLevel forced(cpu);
            QImage dst(c[2], c[3], QImage::Format_RGB32);
            ASSERT_TRUE(resampleBicubic(cview(src), mview(dst)));
            EXPECT_EQ(bytesOf(dst), bytesOf(plain)) << c[0] << "x" << c[1] << " -> " << c[2] << "x" << c[3] << " "
                                  << testsupport::cpuLevelName(cpu);
        }
    }
}
