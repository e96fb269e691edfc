/*
 * Checks the picture codecs end to end: format detection from names and content, decoding of files
 * written by ImageMagick, encoding to every writable format, the 256-colour reduction, and refusal
 * of damaged or oversized input. Most tests build bytes with the helpers in the anonymous
 * namespace, write them into a QTemporaryDir, read them back through readPictureFile,
 * decodePicture or loadPicture, and compare pixels with maxDifference. ImageMagick acts both as an
 * independent writer and as a reference decoder; magickBytes calls initMagick before it touches
 * Magick++. Some tests check effects on the whole process: peak memory after refused files,
 * Magick's time limit, and reading a good TIFF after damaged ones.
 */
#include <QBuffer>
#include "platform/codecs/ColorReduce.h"
#include "platform/codecs/MagickIo.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/codecs/PictureFormat.h"
#include "platform/codecs/PictureLoader.h"
#include "tests/support/TestSupport.h"

#include <Magick++.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace codecs;

namespace {

// A small picture with distinct pixels: red rises to the right, green
// downwards, blue a checker.
QImage testPicture(int w = 7, int h = 5)
{
    // Format_RGB32 keeps every pixel opaque. std::max(1, w - 1) avoids dividing by zero for a
    // width or height of 1 and makes the last column and row reach 255. Blue stays below 255
    // because x + y is at most w + h - 2; for 7x5 the corner gets (6 + 4) * 255 / 12 = 212.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), (x + y) * 255 / (w + h)));
    return img;
}

// Random pixels, alpha too, in the given format.
QImage noisy(int w, int h, QImage::Format format, uint32_t seed = 99)
{
    // The pixels are drawn in ARGB32 so that the whole 32-bit seed, top byte included, becomes
    // alpha and colour. The final conversion then shows how each target format treats alpha and
    // depth. The same seed always gives the same picture.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Multiplier and increment of the common C library rand generator; unsigned overflow
            // wraps, so the seed fixes the whole sequence.
            seed = seed * 1103515245u + 12345u;
            img.setPixel(x, y, seed);
        }
    return img.convertToFormat(format);
}

QByteArray readAll(const QString &path)
{
    // If the file cannot be opened, the result is an empty array, which the callers' comparisons
    // then reject.
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // In a void helper, ASSERT_TRUE returns only from this helper on failure; the calling test
    // goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Bytes of a picture written by ImageMagick itself, for formats we only read.
QByteArray magickBytes(const QImage &src, const char *coder)
{
    initMagick();
    // The conversion gives every input, whatever its format, the same 4-byte pixel with no row
    // padding, so constBits is one contiguous block.
    const QImage img = src.convertToFormat(QImage::Format_RGB32);
    Magick::Image m;
    // "BGRP" matches the byte order of an RGB32 word on a little-endian host, and P skips the
    // unused top byte.
    m.read(size_t(img.width()), size_t(img.height()), "BGRP", Magick::CharPixel, img.constBits());
    // Asks for direct colour rather than a palette or grey encoding, so the writers store the
    // colours as given.
    m.type(Magick::TrueColorType);
    // Without an orientation Magick's TGA writer stores the top row first
    // yet marks the rows bottom-up.
    m.orientation(Magick::TopLeftOrientation);
    // The coder name alone picks the output format, and the blob's bytes are copied into the
    // returned array.
    m.magick(coder);
    Magick::Blob blob;
    m.write(&blob);
    return QByteArray(static_cast<const char *>(blob.data()), qsizetype(blob.length()));
}

int maxDifference(const QImage &a, const QImage &b)
{
    // Different sizes give 1000, more than any channel difference of 255 can reach, so every
    // tolerance used here fails.
    if (a.size() != b.size())
        return 1000;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // Only red, green and blue are compared and alpha is ignored, so an ARGB32 result can
            // match an RGB32 source.
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace

// A name matches only when it ends in a known extension. Case is ignored, the dot in the folder
// "x.y" does not count, and a bracket suffix, a pipe, a "prefix:" or a missing extension all give
// Unknown, as does SVG.
TEST(PictureFormat, ExtensionsAreMatchedWhole)
{
    const struct {
        const char *name;
        PictureFormat f;
    } cases[] = {
        {"a.JPG", PictureFormat::Jpeg}, {"a.jpeg", PictureFormat::Jpeg}, {"/x.y/b.Tif", PictureFormat::Tiff},
        {"c.tga", PictureFormat::Tga},  {"d.pcd", PictureFormat::Pcd},   {"e.webp", PictureFormat::Webp},
        {"x.jpg[1x1]", PictureFormat::Unknown}, {"|touch f", PictureFormat::Unknown},
        {"msl:a", PictureFormat::Unknown}, {"noext", PictureFormat::Unknown}, {"a.svg", PictureFormat::Unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatFromExtension(QString::fromUtf8(c.name)), c.f) << c.name;
}

// Each of these formats comes from ImageMagick's writer and must be recognised from its bytes
// alone, with no name hint.
TEST(PictureFormat, ContentDecidesAndWeakSignaturesNeedTheName)
{
    const QImage img = testPicture();
    const struct {
        PictureFormat written;
        const char *coder;
    } cases[] = {
        {PictureFormat::Png, "PNG"}, {PictureFormat::Jpeg, "JPEG"}, {PictureFormat::Gif, "GIF"},
        {PictureFormat::Bmp, "BMP3"}, {PictureFormat::Tiff, "TIFF"}, {PictureFormat::Psd, "PSD"},
        {PictureFormat::Webp, "WEBP"}, {PictureFormat::Ico, "ICO"},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = magickBytes(img, c.coder);
        EXPECT_EQ(formatFromContent(bytes), c.written) << c.coder;
    }
    // TGA and PCX are recognised only together with the name's hint: content alone gives Unknown,
    // and with the hint it gives the hinted format.
    const QByteArray tga = magickBytes(img, "TGA");
    EXPECT_EQ(formatFromContent(tga), PictureFormat::Unknown);
    EXPECT_EQ(formatFromContent(tga, PictureFormat::Tga), PictureFormat::Tga);
    const QByteArray pcx = magickBytes(img, "PCX");
    EXPECT_EQ(formatFromContent(pcx), PictureFormat::Unknown);
    EXPECT_EQ(formatFromContent(pcx, PictureFormat::Pcx), PictureFormat::Pcx);
    // A PNG is not taken for a TGA because the name says so.
    EXPECT_EQ(chooseFormat(magickBytes(img, "PNG"), PictureFormat::Tga), PictureFormat::Png);
}

// Every format the suite reads, from files written by another program.
TEST(PictureCodec, ReadsEveryFormatOfTheList)
{
    QTemporaryDir dir;
    const QImage img = testPicture(9, 6);
    // A tolerance of 0 is used for lossless formats; JPEG and WEBP are lossy and are allowed 40
    // and 160.
    const struct {
        const char *coder;
        const char *name;
        int tolerance;
    } cases[] = {
        {"PNG", "a.png", 0},   {"BMP3", "a.bmp", 0},  {"GIF", "a.gif", 0},
        {"JPEG", "a.jpg", 40}, {"TIFF", "a.tif", 0},  {"TGA", "a.tga", 0},
        {"PSD", "a.psd", 0},   {"PCX", "a.pcx", 0},   {"ICO", "a.ico", 0},
        {"WEBP", "a.webp", 160},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        writeBytes(path, magickBytes(img, c.coder));
        QString error;
        PictureFormat as = PictureFormat::Unknown;
        // as receives the format the reader settled on. Each file's content matches its name, so
        // the result must equal the extension's format.
        const QImage back = readPictureFile(path, &error, &as);
        ASSERT_FALSE(back.isNull()) << c.name << ": " << error.toStdString();
        EXPECT_EQ(as, formatFromExtension(path)) << c.name;
        EXPECT_LE(maxDifference(back, img), c.tolerance) << c.name;
    }
}

// ImageMagick writes 8-bit BMPs compressed with RLE8.
TEST(PictureCodec, ReadsRunLengthBmpFromAnotherProgram)
{
    initMagick();
    QTemporaryDir dir;
    const QImage img = testPicture(37, 23);
    Magick::Image m;
    m.read(size_t(img.width()), size_t(img.height()), "BGRP", Magick::CharPixel, img.convertToFormat(QImage::Format_RGB32).constBits());
    // Sixteen colours, no dithering and PaletteType give an 8-bit palette BMP, which
    // RLECompression then run-length encodes.
    m.quantizeColors(16);
    m.quantizeDither(false);
    m.quantize();
    m.type(Magick::PaletteType);
    m.compressType(Magick::RLECompression);
    m.magick("BMP3");
    Magick::Blob blob;
    m.write(&blob);
    const QByteArray bytes(static_cast<const char *>(blob.data()), qsizetype(blob.length()));
    // Byte 30 is the compression field of the BMP info header (the 14-byte file header plus 16). A
    // value of 1 means RLE8, so the test stops if Magick wrote anything else.
    ASSERT_EQ(uint8_t(bytes[30]), 1) << "not RLE8";
    const QString path = dir.filePath(QStringLiteral("rle.bmp"));
    writeBytes(path, bytes);
    QString error;
    const QImage back = readPictureFile(path, &error);
    ASSERT_FALSE(back.isNull()) << error.toStdString();
    // The expected pixels are ImageMagick's decode of the same bytes, not img, because quantizing
    // changed the colours; the match must be exact.
    Magick::Image ref;
    ref.read(Magick::Blob(bytes.constData(), size_t(bytes.size())));
    QImage expected(img.size(), QImage::Format_RGB32);
    ref.write(0, 0, size_t(img.width()), size_t(img.height()), "BGRP", Magick::CharPixel, expected.bits());
    EXPECT_EQ(maxDifference(back, expected), 0);
}

// ImageMagick's own decode of a file, frame `frame`, as RGB32.
QImage magickReference(const QByteArray &bytes, const char *coder, size_t frame)
{
    // subImage and subRange(1) make Magick decode only the requested frame. Converting to sRGB
    // puts the reference in the colour space of the pixels it is compared with. The rows are
    // written straight into the QImage's bits, in the same BGRP layout that magickBytes reads.
    Magick::Image ref;
    ref.magick(coder);
    ref.subImage(frame);
    ref.subRange(1);
    ref.read(Magick::Blob(bytes.constData(), size_t(bytes.size())));
    ref.colorSpace(Magick::sRGBColorspace);
    QImage out(int(ref.columns()), int(ref.rows()), QImage::Format_RGB32);
    ref.write(0, 0, ref.columns(), ref.rows(), "BGRP", Magick::CharPixel, out.bits());
    return out;
}

// A PhotoCD file gives its base picture, not the smallest of its sizes.
TEST(PictureCodec, PhotoCdGivesItsBasePicture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.pcd"));
    const QByteArray bytes = magickBytes(testPicture(768, 512), "PCD");
    writeBytes(path, bytes);
    QString error;
    const QImage back = readPictureFile(path, &error);
    ASSERT_FALSE(back.isNull()) << error.toStdString();
    // The result must keep the 768x512 size it was written at. It must also equal exactly the
    // frame ImageMagick yields at index 3 of the same bytes.
    EXPECT_EQ(back.size(), QSize(768, 512));
    EXPECT_EQ(maxDifference(back, magickReference(bytes, "PCD", 3)), 0);
}

// A photo-sized JPEG in both chroma layouts, decoded in place.
TEST(PictureCodec, LargeJpegDecodesWhole)
{
    initMagick();
    QTemporaryDir dir;
    const QImage img = testPicture(1280, 960);
    // The two sampling strings give chroma halved in both directions and chroma at full
    // resolution, so the decoder is checked with and without chroma upsampling.
    for (const char *sampling : {"2x2,1x1,1x1", "1x1,1x1,1x1"}) {
        SCOPED_TRACE(sampling);
        Magick::Image m;
        m.read(size_t(img.width()), size_t(img.height()), "BGRP", Magick::CharPixel, img.constBits());
        m.quality(90);
        m.defineValue("jpeg", "sampling-factor", sampling);
        m.magick("JPEG");
        Magick::Blob blob;
        m.write(&blob);
        const QByteArray bytes(static_cast<const char *>(blob.data()), qsizetype(blob.length()));
        const QString path = dir.filePath(QStringLiteral("big.jpg"));
        writeBytes(path, bytes);
        QString error;
        const QImage back = readPictureFile(path, &error);
        ASSERT_FALSE(back.isNull()) << error.toStdString();
        // The decode must stay within 2 of ImageMagick's decode of the same file, a small margin
        // between two JPEG decoders, and within 40 of the source, which covers the JPEG loss.
        EXPECT_LE(maxDifference(back, magickReference(bytes, "JPEG", 0)), 2);
        EXPECT_LE(maxDifference(back, img), 40);
        // The picture object the panes take: same pixels, reserved byte 0.
        const gdi::StdPicture pic = loadPicture(path, &error);
        ASSERT_FALSE(pic.isNull()) << error.toStdString();
        // Nine points cover the corners, the middle, and the last row and column. The pane picture
        // must hold the decoded colour with its top byte cleared.
        for (int y : {0, 479, 959})
            for (int x : {0, 640, 1279})
                ASSERT_EQ(pic.Handle()->pixel(x, y), back.pixel(x, y) & 0xFFFFFFu) << x << "," << y;
        // The stored word of the last pixel, at row 959 and column 1279, is read from scanLine, so
        // the check sees the reserved byte itself and not pixel()'s view of it.
        EXPECT_EQ(reinterpret_cast<const uint32_t *>(pic.Handle()->scanLine(959))[1279] >> 24, 0u);
    }
}

TEST(PictureCodec, WritesAndReadsBackEveryWritableFormat)
{
    QTemporaryDir dir;
    const QImage img = testPicture(20, 11);
    const struct {
        PictureFormat f;
        const char *name;
        int tolerance;
    } cases[] = {
        {PictureFormat::Bmp, "w.bmp", 0},   {PictureFormat::Png, "w.png", 0}, {PictureFormat::Tiff, "w.tif", 0},
        {PictureFormat::Tga, "w.tga", 0},   {PictureFormat::Ico, "w.ico", 0}, {PictureFormat::Gif, "w.gif", 0},
        {PictureFormat::Jpeg, "w.jpg", 40},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QString error;
        // Quality 90 affects only the JPEG case. The written bytes must then be recognised by
        // their content as the format that was requested.
        ASSERT_TRUE(writePictureFile(img, path, c.f, 90, &error)) << c.name << ": " << error.toStdString();
        const QByteArray bytes = readAll(path);
        EXPECT_EQ(chooseFormat(bytes, c.f), c.f) << c.name;
        // Read back by ImageMagick too: the files are what they claim to be.
        Magick::Image m;
        // Magick is given the coder from formatName, so a file that is not really that format
        // would not read back as a picture of img's width.
        m.magick(formatName(c.f).toStdString());
        m.read(Magick::Blob(bytes.constData(), size_t(bytes.size())));
        EXPECT_EQ(int(m.columns()), img.width()) << c.name;
        const QImage back = readPictureFile(path, &error);
        ASSERT_FALSE(back.isNull()) << c.name;
        EXPECT_LE(maxDifference(back, img), c.tolerance) << c.name;
    }
}

// A BMP file is made a band of rows at a time, yet every byte is what Qt's
// writer gives for the picture converted to 24 bits, whatever its format,
// width (row padding) and resolution.
TEST(PictureCodec, BmpFilesHaveTheBytesOfQtsWriter)
{
    // The reference is Qt's own BMP writer applied to an RGB888 copy, which gives 24-bit pixels.
    // Each case must match it byte for byte, both from encodePicture and from writePictureFile.
    const auto qtBmp = [](const QImage &img) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "bmp").write(img.convertToFormat(QImage::Format_RGB888));
        return out;
    };
    // The X and Y resolutions differ, so each of the two header fields has to come through on its
    // own.
    QImage resolution = noisy(6, 3, QImage::Format_RGB32);
    resolution.setDotsPerMeterX(3780);
    resolution.setDotsPerMeterY(1000);
    // Widths 1, 2, 3 and 4 give 24-bit rows of 3, 6, 9 and 12 bytes, padded by 1, 2, 3 and 0
    // bytes. So every amount of row padding is covered, along with source formats that carry
    // alpha, a palette, grey, 16 or 64 bits.
    const struct {
        QImage image;
        const char *what;
    } cases[] = {
        {noisy(1, 1, QImage::Format_RGB32), "1x1"},
        {noisy(2, 3, QImage::Format_RGB32), "2x3"},
        {noisy(3, 2, QImage::Format_RGB32), "3x2"},
        {noisy(5, 7, QImage::Format_RGB32), "5x7"},
        {noisy(4, 4, QImage::Format_ARGB32), "alpha"},
        {noisy(5, 3, QImage::Format_ARGB32_Premultiplied), "premultiplied"},
        {noisy(3, 3, QImage::Format_RGB888), "24-bit"},
        {noisy(9, 4, QImage::Format_Indexed8), "indexed"},
        {noisy(10, 3, QImage::Format_Mono), "mono"},
        {noisy(7, 2, QImage::Format_Grayscale8), "grey"},
        {noisy(5, 5, QImage::Format_RGB16), "16-bit"},
        {noisy(3, 3, QImage::Format_RGBA64), "64-bit"},
        {resolution, "resolution"},
        {noisy(1001, 700, QImage::Format_RGB32), "three bands"},
        {noisy(701, 1000, QImage::Format_ARGB32_Premultiplied), "three bands, converted"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.bmp"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray expected = qtBmp(c.image);
        // 54 bytes is the file header plus the info header, so a longer file has pixel data to
        // compare.
        ASSERT_GT(expected.size(), 54);
        EXPECT_TRUE(encodePicture(c.image, PictureFormat::Bmp) == expected);
        ASSERT_TRUE(writePictureFile(c.image, path, PictureFormat::Bmp));
        EXPECT_TRUE(readAll(path) == expected);
    }
}

TEST(PictureCodec, JpegQualityChangesTheFile)
{
    // The pattern changes sharply from pixel to pixel, so lowering the quality shrinks the JPEG a
    // lot; quality 90 must give more than twice the bytes of quality 10.
    QImage img(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7 + y * 3) & 255, (x * x + y) & 255, (y * 11) & 255));
    const QByteArray q90 = encodePicture(img, PictureFormat::Jpeg, 90);
    const QByteArray q10 = encodePicture(img, PictureFormat::Jpeg, 10);
    EXPECT_GT(q90.size(), q10.size() * 2);
    // PNG and GIF ignore the quality argument: both calls must give identical bytes.
    EXPECT_EQ(encodePicture(img, PictureFormat::Png, 90), encodePicture(img, PictureFormat::Png, 10));
    EXPECT_EQ(encodePicture(img, PictureFormat::Gif, 90), encodePicture(img, PictureFormat::Gif, 10));
}

// A picture with alpha is written as its colours, the alpha left out.
TEST(PictureCodec, JpegOfAPictureWithAlphaIsItsColours)
{
    // Converting ARGB32 to RGB32 keeps the stored colour channels and drops alpha. So the JPEG of
    // the alpha picture must equal, byte for byte, the JPEG of that conversion.
    const QImage img = noisy(37, 23, QImage::Format_ARGB32, 5);
    const QByteArray opaque = encodePicture(img.convertToFormat(QImage::Format_RGB32), PictureFormat::Jpeg, 90);
    ASSERT_FALSE(opaque.isEmpty());
    EXPECT_TRUE(encodePicture(img, PictureFormat::Jpeg, 90) == opaque);
}

TEST(PictureCodec, GifOfManyColoursStaysClose)
{
    // Red and green each step by 4 through 64 values, and blue follows from them, giving 4096
    // distinct colours; the reduction has to merge them.
    QImage img(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    const QImage indexed = reduceTo256Colors(img);
    ASSERT_EQ(indexed.format(), QImage::Format_Indexed8);
    EXPECT_LE(indexed.colorCount(), 256);
    // Mean error per channel stays small.
    int64_t total = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb p = img.pixel(x, y), q = indexed.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // The total covers three channels of 4096 pixels, so dividing by 64 * 64 * 3 gives the mean
    // error per channel, which must stay under 6.
    EXPECT_LT(double(total) / (64 * 64 * 3), 6.0);
}

// The 256-colour reduction (palette and dithered indices) over gradients,
// noise and a picture of few colours stays byte for byte what it was: each
// case's FNV-1a hash was taken before the dithering loop was rewritten.
TEST(PictureCodec, GifColourReductionStaysByteForByte)
{
    // kind selects the content: 0 a wrapping gradient, 1 noise, 2 a gradient with a little noise
    // in blue, 3 white or one of 128 nearby colours (129 in all, fewer than 256).
    struct Case {
        int w, h, kind;
        uint64_t hash;
    };
    const Case cases[] = {
        {1, 1, 0, 0x21f163ff37a012baull},    {2, 3, 1, 0x5b87fcd2006eb802ull},
        {64, 64, 0, 0xead92d1679c88383ull},  {301, 77, 1, 0x29cb4a306e7c33ceull},
        {97, 211, 2, 0xaf0bdbc652dabd76ull}, {640, 480, 3, 0xe778693d1c58a8b1ull},
        {1000, 3, 1, 0x1c88776d8620a087ull},
    };
    for (const Case &c : cases) {
        QImage img(c.w, c.h, QImage::Format_RGB32);
        // The seed depends on the size, so cases of the same kind still draw different noise.
        uint32_t seed = uint32_t(c.w * 977 + c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                seed = seed * 1103515245u + 12345u;
                // n takes the top byte of the seed, the best-mixed bits of this generator.
                const int n = int(seed >> 24);
                QRgb p = 0;
                switch (c.kind) {
                case 0: p = qRgb(x * 4 & 255, y * 4 & 255, (x + y) * 2 & 255); break;
                case 1: p = qRgb(n, int(seed >> 16) & 255, int(seed >> 8) & 255); break;
                case 2: p = qRgb((x * 255) / c.w, (y * 255) / c.h, ((x + y) & 255) ^ (n & 31)); break;
                default: p = (n & 3) == 0 ? qRgb(255, 255, 255) : qRgb(x & 15, 128 + (n & 7), 0); break;
                }
                img.setPixel(x, y, p);
            }
        const QImage out = reduceTo256Colors(img);
        ASSERT_EQ(out.format(), QImage::Format_Indexed8);
        // 64-bit FNV-1a: start from the offset basis, then for each byte XOR it in and multiply by
        // the FNV prime.
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
        };
        // The palette is hashed first, each entry as four bytes with the low byte first. Then
        // every index is hashed, widened to four bytes so three zero bytes follow it. Reading
        // through constScanLine keeps the row padding of Indexed8 out, for example 3 bytes on each
        // 301-pixel row.
        for (QRgb p : out.colorTable())
            mix(p);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                mix(out.constScanLine(y)[x]);
        EXPECT_EQ(h, c.hash) << c.w << "x" << c.h << " kind " << c.kind;
    }
}

// Names and contents that a careless decoder would interpret.
TEST(PictureCodec, HostileNamesAndContentsAreReadAsThemselvesOrRefused)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("f"));
    const QByteArray png = encodePicture(testPicture(), PictureFormat::Png);
    const QByteArray svg = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
                           "<rect width=\"4\" height=\"4\" fill=\"red\"/></svg>";
    const QByteArray msl = "<?xml version=\"1.0\"?><image><read filename=\"rose:\"/><write filename=\"" +
                           marker.toUtf8() + "\"/></image>";
    // Picture names holding SVG or MSL must be refused, as must an empty file, a PNG cut at 40
    // bytes, a file that starts like a JPEG but holds only filler, and the last TGA case.
    const struct {
        const char *name;
        QByteArray bytes;
        bool readable;
    } cases[] = {
        {"x.jpg[1x1]", png, true},  // a PNG named oddly: read as the PNG it is, at full size
        {"|touch f", png, true},
        {"msl:a", msl, false},
        {"svg.png", svg, false},
        {"script.gif", msl, false},
        {"empty.png", QByteArray(), false},
        {"cut.png", png.left(40), false},
        {"noise.jpg", QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(300, '\x5A'), false},
        {"huge.tga", QByteArray::fromHex("000002000000000000000000ffffffff2000") + QByteArray(64, 0), false},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        writeBytes(path, c.bytes);
        QString error;
        const QImage img = readPictureFile(path, &error);
        EXPECT_EQ(!img.isNull(), c.readable) << c.name;
        // The readable cases hold the 7x5 PNG, so a read must give exactly that size; every
        // refused case must leave an error message.
        if (c.readable)
            EXPECT_EQ(img.size(), QSize(7, 5)) << c.name;
        else
            EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    // The MSL script would write the marker in the temporary folder if it were run, and "|touch f"
    // would create f in the working folder if the name reached a shell; neither file may exist.
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("f"))));
    QString error;
    EXPECT_TRUE(readPictureFile(dir.filePath(QStringLiteral("missing.png")), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}

// Above 256 pixels an icon holds one PNG entry at the picture's own size.
TEST(PictureCodec, LargeIconsKeepTheirSize)
{
    QTemporaryDir dir;
    // 300x10 and 256x300 each have one side over 256, and 520x400 has both; the file must still
    // record the true size.
    for (const QSize size : {QSize(300, 10), QSize(256, 300), QSize(520, 400)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QImage img = testPicture(size.width(), size.height());
        const QString path = dir.filePath(QStringLiteral("big.ico"));
        QString error;
        ASSERT_TRUE(writePictureFile(img, path, PictureFormat::Ico, 90, &error)) << error.toStdString();
        const QByteArray bytes = readAll(path);
        EXPECT_EQ(formatFromContent(bytes), PictureFormat::Ico);
        // Offset 22 is the 6-byte icon header plus one 16-byte directory entry, where the image
        // data begins for a single entry; it must start with the PNG signature.
        EXPECT_EQ(bytes.mid(22, 8), QByteArray("\x89PNG\r\n\x1a\n", 8));
        Magick::Image m;
        m.magick("ICO");
        m.read(Magick::Blob(bytes.constData(), size_t(bytes.size())));
        EXPECT_EQ(QSize(int(m.columns()), int(m.rows())), size);
        const QImage back = readPictureFile(path, &error);
        ASSERT_FALSE(back.isNull()) << error.toStdString();
        EXPECT_EQ(maxDifference(back, img), 0);
    }
}

TEST(PictureCodec, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.ico"));
    // The file already exists, so the test can show that a refused write leaves it unchanged.
    writeBytes(path, "old contents");
    QString error;
    // No writer for these.
    for (PictureFormat f : {PictureFormat::Psd, PictureFormat::Unknown}) {
        EXPECT_FALSE(writePictureFile(testPicture(), path, f, 90, &error));
        EXPECT_EQ(readAll(path), QByteArray("old contents"));
    }
    // A folder that does not exist.
    EXPECT_FALSE(writePictureFile(testPicture(), dir.filePath(QStringLiteral("no/such.png")), PictureFormat::Png));
    // A good write replaces the file and leaves nothing else behind.
    ASSERT_TRUE(writePictureFile(testPicture(), path, PictureFormat::Ico));
    EXPECT_NE(readAll(path), QByteArray("old contents"));
    // Exactly one file remains in the folder: neither the good write nor the refused ones leave a
    // temporary or backup file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(PictureCodec, ExifOrientationIsNotApplied)
{
    QTemporaryDir dir;
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(qRgb(90, 90, 90));
    const QByteArray jpeg = encodePicture(img, PictureFormat::Jpeg, 90);
    // An EXIF block saying "turn a quarter clockwise to show" (orientation 6).
    const QByteArray exif = QByteArray::fromHex("FFE10022" "457869660000" "49492A0008000000"
                                                "0100" "120103000100000006000000" "00000000");
    const QString path = dir.filePath(QStringLiteral("turned.jpg"));
    // The APP1 block goes right after the two-byte start-of-image marker, where readers look for
    // EXIF.
    writeBytes(path, jpeg.left(2) + exif + jpeg.mid(2));
    // Qt's reader reports a 90-degree turn, which shows the block is well formed. The codec must
    // still return 40x20 rather than 20x40.
    ASSERT_EQ(QImageReader(path).transformation(), QImageIOHandler::TransformationRotate90);
    EXPECT_EQ(readPictureFile(path).size(), QSize(40, 20));
}

// A damaged TIFF and then a good one, in one process: no reader leaves the
// process unable to read the next (this once ended in an abort).
TEST(PictureCodec, DamagedThenValidTiffInOneProcess)
{
    QTemporaryDir dir;
    const QByteArray good = magickBytes(testPicture(9, 6), "TIFF");
    QByteArray damaged = good;
    // Every third byte from offset 8 onward is overwritten. The 8-byte TIFF header stays intact,
    // so the file is still taken for a TIFF while its directory and data are garbage.
    for (qsizetype i = 8; i < damaged.size(); i += 3)
        damaged[i] = char(0xEE);
    const QByteArray cut = good.left(40);
    // Three bad files are tried: scattered damage, a cut after 40 bytes, and the last literal.
    // After each, the good file must still decode exactly.
    for (const QByteArray &bad : {damaged, cut, QByteArray("II*\0\xff\xff\xff\x7f", 8)}) {
        const QString path = dir.filePath(QStringLiteral("bad.tif"));
        writeBytes(path, bad);
        QString error;
        (void)readPictureFile(path, &error);
        const QString ok = dir.filePath(QStringLiteral("good.tif"));
        writeBytes(ok, good);
        const QImage img = readPictureFile(ok, &error);
        ASSERT_FALSE(img.isNull()) << error.toStdString();
        EXPECT_EQ(maxDifference(img, testPicture(9, 6)), 0);
    }
}

// Tiny files that declare huge pictures are refused as damaged,
// before any pixel memory is taken.
TEST(PictureCodec, TinyFilesDeclaringHugePicturesAreRefused)
{
    QTemporaryDir dir;
    // A 35-byte GIF of 14000 x 14000: header, screen, image descriptor, a
    // few bytes of LZW data, trailer.
    QByteArray gif("GIF89a", 6);
    gif += QByteArray::fromHex("B036B036" "000000"); // screen 14000 x 14000, no table
    gif += QByteArray::fromHex("2C" "00000000" "B036B036" "00");
    gif += QByteArray::fromHex("08" "02" "4C01" "00" "3B");
    // A JPEG of 14000 x 14000: a real one's header with the size patched.
    QByteArray jpeg = encodePicture(testPicture(16, 16), PictureFormat::Jpeg, 50);
    // In the SOF0 segment, bytes 5-6 after the marker hold the height and bytes 7-8 the width,
    // both big-endian. Both are set to 0x36B0, the same value the GIF stores little-endian as B0
    // 36.
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    jpeg[sof + 5] = char(0x36);
    jpeg[sof + 6] = char(0xB0);
    jpeg[sof + 7] = char(0x36);
    jpeg[sof + 8] = char(0xB0);
    // A PNG of 30000 x 30000 with an empty data chunk.
    QByteArray png = encodePicture(testPicture(4, 4), PictureFormat::Png);
    // Bytes 16-19 and 20-23 are the IHDR width and height, after the 8-byte signature and the
    // chunk's length and type fields; 0x7530 is 30000.
    png[16] = 0; png[17] = 0; png[18] = char(0x75); png[19] = char(0x30);
    png[20] = 0; png[21] = 0; png[22] = char(0x75); png[23] = char(0x30);
    // ru_maxrss is the peak resident size, in kilobytes on Linux, and it never falls. Staying
    // under 64 * 1024 KB shows that no pixel buffer was taken, since one 14000x14000 RGB32 picture
    // alone needs 784,000,000 bytes.
    struct rusage before {};
    getrusage(RUSAGE_SELF, &before);
    // Each file goes through both readPictureFile and loadPicture, and both must refuse it with an
    // error.
    for (const auto &[name, bytes] : {std::pair{"bomb.gif", gif}, std::pair{"bomb.jpg", jpeg}, std::pair{"bomb.png", png}}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        writeBytes(path, bytes);
        QString error;
        EXPECT_TRUE(readPictureFile(path, &error).isNull()) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
        error.clear();
        EXPECT_TRUE(loadPicture(path, &error).isNull()) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
    struct rusage after {};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes more at the peak";
}

// Magick's time limit runs from the process's first decode and then ends the
// process: a program open for minutes would quit on its next picture.
TEST(PictureCodec, MagickHasNoProcessTimeLimit)
{
    initMagick();
    // 1 << 62 is far beyond any real run time, so only an effectively unlimited time resource
    // passes.
    EXPECT_GE(MagickCore::GetMagickResourceLimit(MagickCore::TimeResource), MagickCore::MagickSizeType(1) << 62);
}

// A chunk whose declared length runs past the end would make the PNG reader
// take that much memory first.
TEST(PictureCodec, PngChunkPastTheEndIsRefusedUnread)
{
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    // The plain 4x4 PNG must decode first, so a later failure can only come from the inserted
    // chunk.
    const QByteArray png = testsupport::encoded(img, "PNG");
    ASSERT_FALSE(png.isEmpty());
    ASSERT_FALSE(codecs::decodePicture(png, codecs::PictureFormat::Png).isNull());
    // A text chunk claiming about 2 GB, right after the header chunk.
    const QByteArray chunk = QByteArray::fromHex("7FFF0000") + "tEXt" + "Comment\0x";
    // 33 bytes is the 8-byte signature plus the whole IHDR chunk (length, type, 13 data bytes,
    // CRC), so the forged chunk becomes the second chunk; its length field reads big-endian as
    // 0x7FFF0000.
    QByteArray bad = png.left(33) + chunk + png.mid(33);
    QString error;
    EXPECT_TRUE(codecs::decodePicture(bad, codecs::PictureFormat::Png, &error).isNull());
    // The refusal must be reported as damage, with this exact opening, rather than as some other
    // error.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Damaged file"))) << error.toStdString();
}

// One largest side for every decoder: a picture that long is read, one
// pixel longer is refused, whichever decoder reads the format.
TEST(PictureCodec, EveryDecoderTakesTheSameLargestSide)
{
    // Qt's writers make the BMP, PNG and JPEG bytes, and encodePicture makes the EMF. A failed
    // save is recorded without stopping the test.
    const auto bytesOf = [](const QImage &img, const char *format) {
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        EXPECT_TRUE(img.save(&buf, format)) << format;
        return out;
    };
    // The pictures are side x 1, so only the long side is under test: at kMaxSide all four
    // decoders must read the picture, and at kMaxSide + 1 all four must refuse it.
    for (const int side : {kMaxSide, kMaxSide + 1}) {
        QImage img(side, 1, QImage::Format_RGB32);
        img.fill(Qt::green);
        const struct {
            const char *name;
            QByteArray bytes;
            PictureFormat format;
        } cases[] = {
            {"BMP, our reader", bytesOf(img, "BMP"), PictureFormat::Bmp},
            {"PNG", bytesOf(img, "PNG"), PictureFormat::Png},
            {"JPEG", bytesOf(img, "JPEG"), PictureFormat::Jpeg},
            {"EMF, our reader", encodePicture(img, PictureFormat::Emf), PictureFormat::Emf},
        };
        for (const auto &c : cases) {
            QString error;
            const QImage read = decodePicture(c.bytes, c.format, &error);
            EXPECT_EQ(read.isNull(), side > kMaxSide) << c.name << " " << side << ": " << error.toStdString();
        }
    }
}
