#include "codecs/ColorReduce.h"
#include "codecs/MagickIo.h"
#include "codecs/PictureCodec.h"
#include "codecs/PictureFormat.h"

#include <Magick++.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace codecs;

namespace {

// A small picture with distinct pixels: red rises to the right, green
// downwards, blue a checker.
QImage testPicture(int w = 7, int h = 5)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), (x + y) * 255 / (w + h)));
    return img;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Bytes of a picture written by ImageMagick itself, for formats we only read.
QByteArray magickBytes(const QImage &src, const char *coder)
{
    initMagick();
    const QImage img = src.convertToFormat(QImage::Format_RGB32);
    Magick::Image m;
    m.read(size_t(img.width()), size_t(img.height()), "BGRP", Magick::CharPixel, img.constBits());
    m.type(Magick::TrueColorType);
    m.magick(coder);
    Magick::Blob blob;
    m.write(&blob);
    return QByteArray(static_cast<const char *>(blob.data()), qsizetype(blob.length()));
}

int maxDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 1000;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace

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
    const struct {
        const char *coder;
        const char *name;
        int tolerance;
        bool sameSize;
    } cases[] = {
        {"PNG", "a.png", 0, true},   {"BMP3", "a.bmp", 0, true},  {"GIF", "a.gif", 0, true},
        {"JPEG", "a.jpg", 40, true}, {"TIFF", "a.tif", 0, true},  {"TGA", "a.tga", 0, true},
        {"PSD", "a.psd", 0, true},   {"PCX", "a.pcx", 0, true},   {"ICO", "a.ico", 0, true},
        {"WEBP", "a.webp", 160, true}, {"PCD", "a.pcd", 255, false},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        writeBytes(path, magickBytes(img, c.coder));
        QString error;
        PictureFormat as = PictureFormat::Unknown;
        const QImage back = readPictureFile(path, &error, &as);
        ASSERT_FALSE(back.isNull()) << c.name << ": " << error.toStdString();
        EXPECT_EQ(as, formatFromExtension(path)) << c.name;
        if (c.sameSize) {
            EXPECT_LE(maxDifference(back, img), c.tolerance) << c.name;
        } else {
            EXPECT_GT(back.width(), 0);
        }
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
        ASSERT_TRUE(writePictureFile(img, path, c.f, 90, &error)) << c.name << ": " << error.toStdString();
        const QByteArray bytes = readAll(path);
        EXPECT_EQ(chooseFormat(bytes, c.f), c.f) << c.name;
        // Read back by ImageMagick too: the files are what they claim to be.
        Magick::Image m;
        m.magick(magickReadCoder(c.f));
        m.read(Magick::Blob(bytes.constData(), size_t(bytes.size())));
        EXPECT_EQ(int(m.columns()), img.width()) << c.name;
        const QImage back = readPictureFile(path, &error);
        ASSERT_FALSE(back.isNull()) << c.name;
        EXPECT_LE(maxDifference(back, img), c.tolerance) << c.name;
    }
}

TEST(PictureCodec, JpegQualityChangesTheFile)
{
    QImage img(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7 + y * 3) & 255, (x * x + y) & 255, (y * 11) & 255));
    const QByteArray q90 = encodePicture(img, PictureFormat::Jpeg, 90);
    const QByteArray q10 = encodePicture(img, PictureFormat::Jpeg, 10);
    EXPECT_GT(q90.size(), q10.size() * 2);
    EXPECT_EQ(encodePicture(img, PictureFormat::Png, 90), encodePicture(img, PictureFormat::Png, 10));
    EXPECT_EQ(encodePicture(img, PictureFormat::Gif, 90), encodePicture(img, PictureFormat::Gif, 10));
}

TEST(PictureCodec, GifOfManyColoursStaysClose)
{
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
    EXPECT_LT(double(total) / (64 * 64 * 3), 6.0);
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
        if (c.readable)
            EXPECT_EQ(img.size(), QSize(7, 5)) << c.name;
        else
            EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("f"))));
    QString error;
    EXPECT_TRUE(readPictureFile(dir.filePath(QStringLiteral("missing.png")), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}

TEST(PictureCodec, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.ico"));
    writeBytes(path, "old contents");
    QString error;
    // Too large for an icon: nothing is written.
    EXPECT_FALSE(writePictureFile(testPicture(300, 10), path, PictureFormat::Ico, 90, &error));
    EXPECT_EQ(readAll(path), QByteArray("old contents"));
    // No writer for these.
    for (PictureFormat f : {PictureFormat::Emf, PictureFormat::Wmf, PictureFormat::Unknown}) {
        EXPECT_FALSE(writePictureFile(testPicture(), path, f, 90, &error));
        EXPECT_EQ(readAll(path), QByteArray("old contents"));
    }
    // A folder that does not exist.
    EXPECT_FALSE(writePictureFile(testPicture(), dir.filePath(QStringLiteral("no/such.png")), PictureFormat::Png));
    // A good write replaces the file and leaves nothing else behind.
    ASSERT_TRUE(writePictureFile(testPicture(), path, PictureFormat::Ico));
    EXPECT_NE(readAll(path), QByteArray("old contents"));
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
    writeBytes(path, jpeg.left(2) + exif + jpeg.mid(2));
    ASSERT_EQ(QImageReader(path).transformation(), QImageIOHandler::TransformationRotate90);
    EXPECT_EQ(readPictureFile(path).size(), QSize(40, 20));
}
