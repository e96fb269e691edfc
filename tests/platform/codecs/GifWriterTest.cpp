/*
 * Tests a GIF encoder by encoding indexed pictures of varied sizes, palette sizes and pixel
 * patterns, then reading each result back through Qt's GIF reader and through magickDecode and
 * counting pixels whose colour differs from the source. indexedPicture builds each source from a
 * case's index function and a generated palette, and qtRead gives Qt's reading. Two further tests
 * check that an index past the palette reads as the palette's first colour, and that pictures
 * without a palette or in a non-indexed format come back empty with an error.
 */
#include "platform/codecs/GifWriter.h"
#include "platform/codecs/MagickIo.h"

#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

using namespace codecs;

namespace {

// One picture to encode: index(x, y) gives each pixel's palette index, and colours is the
// palette's length.
struct GifCase {
    const char *name;
    int width, height, colours;
    std::function<int(int x, int y)> index;
};

QImage indexedPicture(const GifCase &c)
{
    QImage img(c.width, c.height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < c.colours; ++i)
        table.push_back(qRgb((i * 37) & 255, (i * 91 + 13) & 255, 255 - i));
    img.setColorTable(table);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            img.scanLine(y)[x] = uchar(c.index(x, y));
    return img;
}

QImage qtRead(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "gif");
    return reader.read();
}

uint32_t noise(int x, int y)
{
    // A hash-like mix of both coordinates that gives the noise patterns no runs; the final shift
    // keeps the result below 65,536, and callers narrow it with & 255 or % 200.
    uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
    v ^= v >> 13;
    return v * 2246822519u >> 16;
}

} // namespace

// Every decoder we have reads back the same pixels, whatever the table size,
// the number of times the string table fills and starts again, and runs.
TEST(GifWriter, ReadsBackEveryPixel)
{
    const GifCase cases[] = {
        {"one pixel", 1, 1, 1, [](int, int) { return 0; }},
        {"two colours, narrow", 17, 3, 2, [](int x, int y) { return (x ^ y) & 1; }},
        {"five colours padded to eight", 33, 21, 5, [](int x, int y) { return (x * 3 + y) % 5; }},
        {"256 colours of noise", 301, 203, 256, [](int x, int y) { return int(noise(x, y) & 255); }},
        {"one colour, long strings", 1500, 900, 3, [](int, int) { return 2; }},
        {"stripes across rows", 7, 2000, 16, [](int x, int y) { return (x + y / 3) & 15; }},
        {"one column", 1, 5000, 200, [](int, int y) { return int(noise(0, y) % 200); }},
    };
    for (const GifCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage img = indexedPicture(c);
        QString error;
        const QByteArray gif = encodeGif(img, &error);
        ASSERT_FALSE(gif.isEmpty()) << qPrintable(error);
        EXPECT_TRUE(gif.startsWith("GIF89a"));
        EXPECT_EQ(gif.back(), char(0x3B));

        const QImage viaQt = qtRead(gif);
        const QImage viaMagick = magickDecode(gif, PictureFormat::Gif, &error);
        ASSERT_EQ(viaQt.size(), img.size());
        ASSERT_EQ(viaMagick.size(), img.size()) << qPrintable(error);
        int wrongQt = 0, wrongMagick = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // The alpha bits are masked off, so only the RGB values of the two readers are
                // compared.
                const QRgb want = img.pixel(x, y) & 0xFFFFFF;
                wrongQt += (viaQt.pixel(x, y) & 0xFFFFFF) != want;
                wrongMagick += (viaMagick.pixel(x, y) & 0xFFFFFF) != want;
            }
        EXPECT_EQ(wrongQt, 0);
        EXPECT_EQ(wrongMagick, 0);
    }
}

TEST(GifWriter, IndexPastTheTableIsTheFirstColour)
{
    // Pixel 3 holds index 200 against a palette of three colours.
    const GifCase c{"", 4, 1, 3, [](int x, int) { return x == 3 ? 200 : x; }};
    const QImage viaQt = qtRead(encodeGif(indexedPicture(c)));
    ASSERT_EQ(viaQt.width(), 4);
    EXPECT_EQ(viaQt.pixel(3, 0), viaQt.pixel(0, 0));
    EXPECT_NE(viaQt.pixel(1, 0), viaQt.pixel(0, 0));
}

TEST(GifWriter, RefusesWhatIsNotAnIndexedPicture)
{
    QString error;
    EXPECT_TRUE(encodeGif(QImage(4, 4, QImage::Format_RGB32), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    QImage noTable(4, 4, QImage::Format_Indexed8);
    error.clear();
    EXPECT_TRUE(encodeGif(noTable, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(encodeGif(QImage(), &error).isEmpty());
}
