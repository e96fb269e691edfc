#include "platform/codecs/Resample.h"

#include <QImage>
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
