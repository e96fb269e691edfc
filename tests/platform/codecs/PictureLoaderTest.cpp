#include "platform/codecs/BmpFile.h"
#include "platform/codecs/JpegFile.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/codecs/PictureLoader.h"
#include "platform/gdi/PixelMemory.h"

#include <Magick++.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstring>

#include <functional>
#include <sys/stat.h>

using namespace codecs;

namespace {

void put16(QByteArray &b, int v)
{
    const uint16_t u = uint16_t(v);
    b.append(char(u & 0xFF)).append(char(u >> 8));
}
void put32(QByteArray &b, uint32_t v)
{
    put16(b, int(v & 0xFFFF));
    put16(b, int(v >> 16));
}

// A placeable metafile: a red rectangle on a 100 x 100 unit frame.
QByteArray redRectangleWmf()
{
    QByteArray head;
    put32(head, 0x9AC6CDD7u);
    put16(head, 0);
    for (int v : {0, 0, 100, 100})
        put16(head, v);
    put16(head, 96); // units per inch
    put32(head, 0);
    uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= uint16_t(uint8_t(head[i]) | (uint8_t(head[i + 1]) << 8));
    put16(head, sum);

    QByteArray records;
    auto record = [&](int function, std::initializer_list<int> words) {
        put32(records, uint32_t(3 + words.size()));
        put16(records, function);
        for (int w : words)
            put16(records, w);
    };
    record(0x020B, {0, 0});          // window origin
    record(0x020C, {100, 100});      // window extent
    record(0x02FC, {0, 0x00FF, 0, 0}); // solid brush, colour 0x000000FF (red)
    record(0x012D, {0});             // select it
    record(0x041B, {80, 80, 20, 20}); // rectangle: bottom, right, top, left
    record(0x0000, {});              // end
    QByteArray meta;
    put16(meta, 1);
    put16(meta, 9);
    put16(meta, 0x0300);
    put32(meta, uint32_t((18 + records.size()) / 2));
    put16(meta, 1);
    put32(meta, 7);
    put16(meta, 0);
    return head + meta + records;
}

QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

TEST(PictureLoader, EachKindOfFileGivesItsKindOfPicture)
{
    QTemporaryDir dir;
    // An 8-bit BMP keeps its palette.
    QImage indexed(5, 3, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(10, 20, 30), qRgb(255, 0, 0)});
    indexed.fill(1);
    indexed.setPixel(4, 2, 2);
    const QString bmp = dir.filePath(QStringLiteral("p.bmp"));
    ASSERT_TRUE(indexed.save(bmp, "BMP"));
    gdi::StdPicture pic = loadPicture(bmp);
    ASSERT_FALSE(pic.isNull());
    EXPECT_EQ(pic.Type(), gdi::PictureType::Bitmap);
    EXPECT_LE(pic.sourceBpp(), 8);
    EXPECT_FALSE(pic.colorTable().empty());
    EXPECT_EQ(pic.toImage().pixel(4, 2), qRgb(255, 0, 0));

    // An icon stays an icon.
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(qRgba(0, 0, 255, 255));
    const QString ico = write(dir, QStringLiteral("i.ico"), encodePicture(icon, PictureFormat::Ico));
    pic = loadPicture(ico);
    EXPECT_EQ(pic.Type(), gdi::PictureType::Icon);
    EXPECT_EQ(pic.width(), 16);

    // A metafile: its bytes and a rendering with the red rectangle.
    const QByteArray wmfBytes = redRectangleWmf();
    const QString wmf = write(dir, QStringLiteral("m.wmf"), wmfBytes);
    QString error;
    pic = loadPicture(wmf, &error);
    ASSERT_FALSE(pic.isNull()) << error.toStdString();
    EXPECT_EQ(pic.Type(), gdi::PictureType::Metafile);
    EXPECT_EQ(pic.metafileData(), wmfBytes);
    const QImage shown = pic.toImage();
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2) & 0xFFFFFF, 0xFF0000u);

    // As a bitmap for the editor, every kind is a bitmap.
    for (const QString &path : {bmp, ico, wmf})
        EXPECT_EQ(loadBitmapPicture(path).Type(), gdi::PictureType::Bitmap) << path.toStdString();

    EXPECT_TRUE(loadPicture(dir.filePath(QStringLiteral("none.png")), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(loadPicture(write(dir, QStringLiteral("e.gif"), {})).isNull());
}

TEST(PictureLoader, FlattenOnBlackScalesByOpacity)
{
    QImage img(3, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(255, 255, 255, 0));
    img.setPixel(1, 0, qRgba(255, 128, 2, 255));
    img.setPixel(2, 0, qRgba(255, 101, 1, 51));
    const QImage flat = flattenOnBlack(img);
    EXPECT_EQ(flat.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(flat.pixel(1, 0), qRgb(255, 128, 2));
    EXPECT_EQ(flat.pixel(2, 0), qRgb(51, 20, 0)); // 101 * 51 / 255 = 20.2, 1 * 51 / 255 = 0.2
}

TEST(PictureLoader, WhatIsNoPlainFileIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.png"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString link = dir.filePath(QStringLiteral("zero.bmp"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), link));

    using Reader = std::function<bool(const QString &, QString *)>;
    const struct {
        const char *name;
        Reader read;
    } readers[] = {
        {"readPictureFile", [](const QString &p, QString *e) { return !readPictureFile(p, e).isNull(); }},
        {"loadPicture", [](const QString &p, QString *e) { return !loadPicture(p, e).isNull(); }},
        {"loadBitmapPicture", [](const QString &p, QString *e) { return !loadBitmapPicture(p, e).isNull(); }},
        {"loadBmpFile", [](const QString &p, QString *e) { return !loadBmpFile(p, e).isNull(); }},
    };
    for (const auto &r : readers)
        for (const QString &path : {fifo, folder, link, QStringLiteral("/dev/zero")}) {
            QString error;
            EXPECT_FALSE(r.read(path, &error)) << r.name << " " << path.toStdString();
            EXPECT_FALSE(error.isEmpty()) << r.name << " " << path.toStdString();
        }
}

// JPEGs are decoded into the picture's own surface: colour and grey ones
// come out with their pixels and the reserved bytes 0; a broken one is no
// picture.
TEST(PictureLoader, JpegIntoItsOwnSurface)
{
    QTemporaryDir dir;
    struct Case { const char *name; QImage::Format format; QRgb colour; };
    const Case cases[] = {
        {"colour.jpg", QImage::Format_RGB32, qRgb(200, 40, 90)},
        {"grey.jpg", QImage::Format_Grayscale8, qRgb(120, 120, 120)},
    };
    for (const Case &c : cases) {
        QImage img(37, 5, c.format); // odd width: rows not a power of two
        img.fill(c.colour);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(img.save(path, "JPEG", 100));
        const gdi::StdPicture pic = loadBitmapPicture(path);
        ASSERT_EQ(pic.Type(), gdi::PictureType::Bitmap) << c.name;
        ASSERT_EQ(pic.width(), 37);
        ASSERT_EQ(pic.height(), 5);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 37; ++x) {
                const uint32_t p = pic.Handle()->pixel(x, y);
                ASSERT_EQ(p >> 24, 0u) << c.name;
                EXPECT_NEAR(int((p >> 16) & 0xFF), qRed(c.colour), 3) << c.name;
                EXPECT_NEAR(int(p & 0xFF), qBlue(c.colour), 3) << c.name;
            }
        }
    }
    QByteArray broken("\xFF\xD8\xFF\xE0 not really", 15);
    EXPECT_TRUE(loadBitmapPicture(write(dir, QStringLiteral("broken.jpg"), broken)).isNull());
}

// A photo-sized JPEG (its surface faulted in beside the decode) comes out as
// Qt decodes it, in either row order; other formats stay top-down.
TEST(PictureLoader, LargeJpegInEitherRowOrderAsQtDecodesIt)
{
    QTemporaryDir dir;
    QImage img(1600, 1500, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7 + y) & 255, (y * 3) & 255, ((x ^ y) * 5) & 255));
    const QString jpeg = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(img.save(jpeg, "JPEG", 90));
    const QImage reference = QImage(jpeg).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(reference.size(), img.size());
    const QString png = dir.filePath(QStringLiteral("small.png"));
    ASSERT_TRUE(img.copy(0, 0, 40, 30).save(png, "PNG"));
    for (gdi::RowOrder rows : {gdi::RowOrder::TopDown, gdi::RowOrder::BottomUp}) {
        const bool bottomUp = rows == gdi::RowOrder::BottomUp;
        SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
        {
            // Memory of the picture's size let go full of other bytes: the
            // decode may take it back uncleared, and must write every byte.
            gdi::PixelMemory used(size_t(1600) * 1500 * 4);
            ASSERT_TRUE(used);
            std::memset(used.get(), 0xA5, used.size());
        }
        const gdi::StdPicture pic = loadPicture(jpeg, nullptr, rows);
        ASSERT_EQ(pic.Type(), gdi::PictureType::Bitmap);
        EXPECT_EQ(pic.Handle()->bottomUp(), bottomUp);
        ASSERT_EQ(pic.width(), 1600);
        ASSERT_EQ(pic.height(), 1500);
        int wrong = 0;
        for (int y = 0; y < 1500; ++y) {
            const QRgb *want = reinterpret_cast<const QRgb *>(reference.constScanLine(y));
            for (int x = 0; x < 1600; ++x)
                wrong += pic.Handle()->pixel(x, y) != (want[x] & 0x00FFFFFFu) ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0);
        const uint8_t *bytes = pic.Handle()->bits();
        int reserved = 0;
        for (size_t i = 3; i < pic.Handle()->byteSize(); i += 4)
            reserved += bytes[i] != 0 ? 1 : 0;
        EXPECT_EQ(reserved, 0);
        EXPECT_FALSE(loadPicture(png, nullptr, rows).Handle()->bottomUp());
    }
}

// A JPEG file is decoded as it is read, in chunks: the result is the one of
// the whole file in memory, also for a file cut short (the decoder fills in
// the rest); a CMYK file is rewound and left to the general reader.
TEST(PictureLoader, JpegDecodedAsTheFileIsRead)
{
    QTemporaryDir dir;
    QImage img(900, 700, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 13 + y) & 255, (y * 5 + x / 3) & 255, ((x * y) >> 4) & 255));
    QByteArray whole;
    {
        QBuffer buffer(&whole);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(img.save(&buffer, "JPEG", 95));
    }
    ASSERT_GT(whole.size(), 3 * 64 * 1024); // several chunks
    for (const QByteArray &bytes : {whole, whole.left(whole.size() / 2)}) {
        SCOPED_TRACE(bytes.size());
        gdi::StdPicture expected;
        ASSERT_EQ(readJpeg(bytes, &expected), JpegResult::Done);
        const gdi::StdPicture pic = loadPicture(write(dir, QStringLiteral("photo.jpg"), bytes));
        ASSERT_EQ(pic.width(), 900);
        ASSERT_EQ(pic.height(), 700);
        EXPECT_EQ(pic.toImage(), expected.toImage());
    }
    Magick::Image cmyk(Magick::Geometry(20, 10), Magick::Color("red"));
    cmyk.colorSpace(Magick::CMYKColorspace);
    cmyk.magick("JPEG");
    const QString cmykPath = dir.filePath(QStringLiteral("cmyk.jpg"));
    cmyk.write(cmykPath.toStdString());
    QFile cmykFile(cmykPath);
    ASSERT_TRUE(cmykFile.open(QIODevice::ReadOnly));
    gdi::StdPicture direct;
    ASSERT_EQ(readJpeg(cmykFile.readAll(), &direct), JpegResult::NotHandled);
    for (const gdi::StdPicture &pic : {loadPicture(cmykPath), loadBitmapPicture(cmykPath)}) {
        ASSERT_EQ(pic.Type(), gdi::PictureType::Bitmap);
        ASSERT_EQ(pic.width(), 20);
        const uint32_t p = pic.Handle()->pixel(5, 5);
        EXPECT_GT(int((p >> 16) & 0xFF), 200);
        EXPECT_LT(int(p & 0xFF), 60);
    }
}

// Hostile files, each loaded in a process of its own as the programs load
// them: the process ends normally, and a file our checks refuse is refused
// at once (in processor time), without the memory its parts declare.
TEST(PictureLoader, HostileFilesEndInARefusalOrAPicture)
{
    const struct {
        const char *file;
        bool refused; // else either way, without a fault
    } cases[] = {
        {"restoredc-lowest.emf", false},      // restores the state 2^31 saves back
        {"text-chunk-past-end.png", true},    // a text part of 1,952,791,077 bytes in a 296-byte file
        {"png-bomb-in-icon.ico", true},       // that PNG as the one entry of an icon
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QProcess probe;
        probe.start(QStringLiteral(PICTURE_LOAD_PROBE),
                    {QStringLiteral(VISTREL_SOURCE_DIR "/tests/platform/codecs/fixtures/") + c.file});
        ASSERT_TRUE(probe.waitForFinished(60000));
        ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit) << probe.readAllStandardError().toStdString();
        ASSERT_EQ(probe.exitCode(), 0);
        const QStringList lines = QString::fromLocal8Bit(probe.readAllStandardOutput()).split(u'\n');
        ASSERT_GE(lines.size(), 5);
        if (c.refused) {
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("refused "))) << lines[0].toStdString();
            EXPECT_LT(lines[4].section(u' ', 1).toLongLong(), 1000) << lines[4].toStdString();
            EXPECT_LT(lines[2].section(u' ', 1).toLongLong(), 64 * 1024) << lines[2].toStdString();
        }
    }
}
