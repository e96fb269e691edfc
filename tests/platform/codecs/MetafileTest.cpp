#include "platform/codecs/BmpFile.h"
#include "platform/codecs/EmfFile.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/codecs/PictureLoader.h"
#include "tests/platform/codecs/CodecFixtures.h"

#include <Magick++.h>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <QDirIterator>
#include <bit>
#include <QTimer>
#include <atomic>
#include <ctime>
#include <functional>
#include <iostream>
#include <random>
#include <thread>

using namespace codecs;
using fixtures::emf;
using fixtures::points16;
using fixtures::rec;

namespace {

QImage testPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 7, y * 11, (x * 5 + y * 3) & 0xFF));
    return img;
}

uint32_t u32(const QByteArray &b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
int32_t i32(const QByteArray &b, int at) { return qFromLittleEndian<qint32>(b.constData() + at); }

// A packed 2 x 2 24-bit DIB: bottom row blue, green; top row red, white.
QByteArray dib2x2()
{
    QByteArray info(40, '\0');
    qToLittleEndian<quint32>(40, info.data());
    qToLittleEndian<qint32>(2, info.data() + 4);
    qToLittleEndian<qint32>(2, info.data() + 8);
    info[12] = 1;
    info[14] = 24;
    const QByteArray bits = QByteArray::fromHex("FF0000" "00FF00" "0000" "0000FF" "FFFFFF" "0000");
    return info + bits;
}

// A metafile with a red brush made in `slot` and selected, and a rectangle
// over (2, 2)-(10, 8) of a 20 x 20 picture; the header's handle field holds
// `handleField`. With `fileBytes`, a comment record pads the file to that size.
QByteArray redRectangleEmf(uint32_t handleField, int32_t slot, int fileBytes = 0)
{
    std::vector<QByteArray> records = {
        rec(39, {slot, 0, 0x0000FF, 0}), // solid red brush (0x00BBGGRR)
        rec(37, {slot}),
        rec(43, {2, 2, 10, 8}),
    };
    if (fileBytes) {
        const int pad = fileBytes - int(emf(20, 20, records).size()) - 12;
        records.push_back(rec(70, {pad}, QByteArray(pad, '\0'))); // comment
    }
    QByteArray b = emf(20, 20, records);
    qToLittleEndian<quint32>(handleField, b.data() + 56);
    return b;
}

QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// A packed DIB of w x h pixels at bpp bits (a grey palette up to 8 bits),
// rows top-down when topDown: pixel (x, y) from the top has value(x, y),
// an index or a 0xRRGGBB colour.
QByteArray patternDib(int w, int h, int bpp, bool topDown, const std::function<uint32_t(int, int)> &value)
{
    const int colours = bpp <= 8 ? 1 << bpp : 0;
    QByteArray info(40 + colours * 4, '\0');
    qToLittleEndian<quint32>(40, info.data());
    qToLittleEndian<qint32>(w, info.data() + 4);
    qToLittleEndian<qint32>(topDown ? -h : h, info.data() + 8);
    info[12] = 1;
    info[14] = char(bpp);
    for (int c = 0; c < colours; ++c)
        qToLittleEndian<quint32>(quint32(c * 255 / (colours - 1)) * 0x010101, info.data() + 40 + c * 4);
    const int stride = (w * bpp + 31) / 32 * 4;
    QByteArray bits(qsizetype(stride) * h, '\0');
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<uint8_t *>(bits.data()) + qsizetype(topDown ? y : h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            const uint32_t v = value(x, y);
            if (bpp < 8)
                row[x * bpp / 8] |= uint8_t((v & ((1u << bpp) - 1)) << (8 - bpp - x * bpp % 8));
            else
                for (int k = 0; k < bpp / 8; ++k)
                    row[x * bpp / 8 + k] = uint8_t(v >> (8 * k));
        }
    }
    return info + bits;
}

// STRETCHDIBITS of a packed DIB (40-byte header) onto target (x, y, w, h)
// from source (x, y, w, h), its rows counted as the record counts them.
QByteArray stretchDib(const QByteArray &dib, int bpp, const QRect &target, const QRect &source)
{
    const int info = 40 + (bpp <= 8 ? 4 << bpp : 0);
    return rec(81, {target.left(), target.top(), target.right(), target.bottom(), target.x(), target.y(), source.x(),
                    source.y(), source.width(), source.height(), 80, info, 80 + info, int32_t(dib.size() - info), 0,
                    0x00CC0020, target.width(), target.height()},
               dib);
}

qint64 processMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// The decode budget a test sets, given back to the programs' own after it.
struct BudgetForTest {
    explicit BudgetForTest(const DecodeBudget &budget) { setDecodeBudget(budget); }
    ~BudgetForTest() { setDecodeBudget(DecodeBudget{}); }
};

} // namespace

// Our EMF, field by field, and back through our reader unchanged.
TEST(Metafile, EmfRecordsAndRoundTrip)
{
    const QImage img = testPicture(37, 23);
    const QByteArray b = encodePicture(img, PictureFormat::Emf);
    ASSERT_GT(b.size(), 108);
    // Header: type, size, bounds, frame, signature, version, bytes, records, handles.
    EXPECT_EQ(u32(b, 0), 1u);
    const int head = int(u32(b, 4));
    EXPECT_EQ(head, 108);
    EXPECT_EQ(QList<int>({i32(b, 8), i32(b, 12), i32(b, 16), i32(b, 20)}), QList<int>({0, 0, 36, 22}));
    EXPECT_EQ(QList<int>({i32(b, 24), i32(b, 28), i32(b, 32), i32(b, 36)}), QList<int>({0, 0, 978, 608}));
    EXPECT_EQ(u32(b, 40), 0x464D4520u);
    EXPECT_EQ(u32(b, 44), 0x10000u);
    EXPECT_EQ(u32(b, 48), uint32_t(b.size()));
    EXPECT_EQ(u32(b, 52), 3u);
    EXPECT_EQ(formatFromContent(b), PictureFormat::Emf);
    // STRETCHDIBITS: bounds, target, source, DIB offsets, usage, raster op, target size.
    const int s = head;
    EXPECT_EQ(u32(b, s), 81u);
    const int stride = (37 * 3 + 3) / 4 * 4;
    EXPECT_EQ(u32(b, s + 4), uint32_t(80 + 40 + stride * 23));
    EXPECT_EQ(QList<int>({i32(b, s + 8), i32(b, s + 12), i32(b, s + 16), i32(b, s + 20)}), QList<int>({0, 0, 36, 22}));
    EXPECT_EQ(QList<int>({i32(b, s + 24), i32(b, s + 28), i32(b, s + 32), i32(b, s + 36), i32(b, s + 40), i32(b, s + 44)}),
              QList<int>({0, 0, 0, 0, 37, 23}));
    EXPECT_EQ(QList<uint32_t>({u32(b, s + 48), u32(b, s + 52), u32(b, s + 56), u32(b, s + 60)}),
              QList<uint32_t>({80, 40, 120, uint32_t(stride * 23)}));
    EXPECT_EQ(u32(b, s + 64), 0u);
    EXPECT_EQ(u32(b, s + 68), 0x00CC0020u);
    EXPECT_EQ(QList<int>({i32(b, s + 72), i32(b, s + 76)}), QList<int>({37, 23}));
    EXPECT_EQ(i32(b, s + 84), 37);  // the DIB's width
    EXPECT_EQ(i32(b, s + 88), 23);  // and height: rows bottom-up
    EXPECT_EQ(b[s + 94], char(24)); // 24 bits per pixel
    // EOF closes the file.
    const int e = s + int(u32(b, s + 4));
    EXPECT_EQ(u32(b, e), 14u);
    EXPECT_EQ(u32(b, e + 4), 20u);
    EXPECT_EQ(e + 20, b.size());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.emf"));
    QString error;
    ASSERT_TRUE(writePictureFile(img, path, PictureFormat::Emf, 90, &error)) << error.toStdString();
    PictureFormat as = PictureFormat::Unknown;
    const QImage back = readPictureFile(path, &error, &as);
    EXPECT_EQ(as, PictureFormat::Emf);
    EXPECT_EQ(back, img);
    // As a picture object it is a metafile with its bytes.
    const gdi::StdPicture pic = loadPicture(path, &error);
    EXPECT_EQ(pic.Type(), gdi::PictureType::Metafile);
    EXPECT_EQ(pic.metafileData(), b);
    EXPECT_EQ(pic.toImage().pixel(36, 22), img.pixel(36, 22));
}

// Our WMF as another program reads it.
TEST(Metafile, WmfIsReadByImageMagick)
{
    const QImage img = testPicture(37, 23);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.wmf"));
    QString error;
    ASSERT_TRUE(writePictureFile(img, path, PictureFormat::Wmf, 90, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(formatFromContent(bytes), PictureFormat::Wmf);
    if (tool("identify").isEmpty() || tool("convert").isEmpty())
        GTEST_SKIP() << "ImageMagick's tools are not installed";
    QProcess identify;
    identify.start(tool("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), path});
    ASSERT_TRUE(identify.waitForFinished(30000));
    EXPECT_EQ(identify.readAllStandardOutput().trimmed(), QByteArray("37 23"));
    const QString png = dir.filePath(QStringLiteral("a.png"));
    ASSERT_EQ(QProcess::execute(tool("convert"), {path, png}), 0);
    const QImage converted(png);
    ASSERT_EQ(converted.size(), img.size());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ASSERT_EQ(converted.pixel(x, y) & 0xFFFFFF, img.pixel(x, y) & 0xFFFFFF) << x << "," << y;
    // Too wide for the format's 16-bit sizes: refused, nothing written.
    EXPECT_FALSE(writePictureFile(QImage(40000, 1, QImage::Format_RGB32), dir.filePath(QStringLiteral("w.wmf")),
                                  PictureFormat::Wmf, 90, &error));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("w.wmf"))));
}

// Hand-made metafiles: what each draws, or the error it gives.
TEST(Metafile, EmfFixtures)
{
    const QRgb white = qRgb(255, 255, 255), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    const QByteArray dib = dib2x2();
    // STRETCHDIBITS of the 2 x 2 DIB onto 4 x 4 at (1, 1).
    const QByteArray stretch = rec(81, {1, 1, 4, 4, 1, 1, 0, 0, 2, 2, 80, 40, 120, int32_t(dib.size() - 40), 0,
                                        0x00CC0020, 4, 4},
                                   dib);
    const std::vector<QByteArray> shapes = {
        rec(39, {1, 0, 0x0000FF, 0}),    // brush 1: solid red (0x00BBGGRR)
        rec(37, {1}),
        rec(38, {2, 0, 1, 0, 0xFF0000}), // pen 2: solid blue, width 1
        rec(37, {2}),
        rec(43, {2, 2, 10, 8}),          // rectangle
        rec(27, {0, 12}),                // move to
        rec(54, {19, 12}),               // line to
        rec(87, {0, 0, 19, 19, 2}, QByteArray::fromHex("00000E00" "13000E00")), // POLYLINE16 (0,14)-(19,14)
    };
    const QByteArray text = rec(84, {0, 0, 39, 19, 1, 0, 0, 2, 2, 3, 76, 0, 0, 0, 39, 19, 0},
                                QByteArray::fromHex("570057005700"));
    const QByteArray unknown = rec(200, {1, 2, 3});
    const QByteArray good = emf(8, 8, {stretch});
    QByteArray pastEnd = emf(8, 8, {stretch});
    const int first = int(u32(good, 4)); // the record after the header
    qToLittleEndian<quint32>(quint32(pastEnd.size()), pastEnd.data() + first + 4); // larger than the file
    QByteArray oddSize = good;
    qToLittleEndian<quint32>(6, oddSize.data() + first + 4);
    QByteArray hugePolygon = emf(8, 8, {rec(3, {0, 0, 7, 7, 0x7FFFFFFF, 1, 1})});
    // A world transform multiplied past any number, then a polygon and a
    // bitmap too large to be read whole.
    const int32_t huge = std::bit_cast<int32_t>(3e38f);
    QByteArray pastAnyNumber = rec(35, {huge, 0, 0, huge, 0, 0});
    for (int i = 0; i < 9; ++i)
        pastAnyNumber += rec(36, {huge, 0, 0, huge, 0, 0, 2});
    const QByteArray largeDib = patternDib(2100, 2000, 1, false, [](int x, int) { return uint32_t(x & 1); });
    const QByteArray beyond = emf(8, 8, {pastAnyNumber, rec(86, {0, 0, 7, 7, 3}, points16({{0, 0}, {7, 0}, {0, 7}})),
                                         stretchDib(largeDib, 1, QRect(0, 0, 8, 8), QRect(0, 0, 2100, 2000))});

    struct Case {
        const char *name;
        QByteArray bytes;
        std::function<void(const QImage &)> check; // null: must fail
    } cases[] = {
        {"bitmap only", good,
         [&](const QImage &i) {
             ASSERT_EQ(i.size(), QSize(8, 8));
             EXPECT_EQ(i.pixel(0, 0), white);
             EXPECT_EQ(i.pixel(1, 1), red);           // top left of the DIB
             EXPECT_EQ(i.pixel(4, 2), white);         // top right
             EXPECT_EQ(i.pixel(2, 4), blue);          // bottom left
             EXPECT_EQ(i.pixel(4, 4), qRgb(0, 255, 0));
             EXPECT_EQ(i.pixel(5, 5), white);         // outside the target
         }},
        {"lines and a filled rectangle", emf(20, 20, shapes),
         [&](const QImage &i) {
             EXPECT_EQ(i.pixel(5, 5), red);  // inside
             EXPECT_EQ(i.pixel(2, 5), blue); // left edge
             EXPECT_EQ(i.pixel(12, 5), white);
             EXPECT_EQ(i.pixel(10, 12), blue); // the line
             EXPECT_EQ(i.pixel(10, 14), blue); // the polyline
             EXPECT_EQ(i.pixel(10, 17), white);
         }},
        {"text", emf(40, 20, {text}),
         [&](const QImage &i) {
             int dark = 0;
             for (int y = 0; y < 20; ++y)
                 for (int x = 0; x < 40; ++x)
                     dark += qGray(i.pixel(x, y)) < 128;
             EXPECT_GT(dark, 10);
         }},
        {"unknown record skipped", emf(8, 8, {unknown, stretch}),
         [&](const QImage &i) { EXPECT_EQ(i.pixel(1, 1), red); }},
        {"polygon counting more points than it has", hugePolygon,
         [&](const QImage &i) { EXPECT_EQ(i.pixel(3, 3), white); }},
        {"a transform past any number", beyond, [&](const QImage &i) { EXPECT_EQ(i.pixel(3, 3), white); }},
        {"truncated file", good.left(good.size() - 20), nullptr},
        {"cut inside a record", good.left(150), nullptr},
        {"record size past the end", pastEnd, nullptr},
        {"record size not a multiple of 4", oddSize, nullptr},
        {"not an EMF", QByteArray(200, 'x'), nullptr},
        {"bounds far too large", emf(60000, 60000, {}), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const QImage img = decodeEmf(c.bytes, &error);
        if (c.check) {
            ASSERT_FALSE(img.isNull()) << error.toStdString();
            c.check(img);
        } else {
            EXPECT_TRUE(img.isNull());
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

// The object slots come from the header's 16-bit handle count, whatever the
// file's size; a record naming a slot beyond it is skipped.
TEST(Metafile, ObjectSlotsComeFromTheHandleCount)
{
    const QRgb white = qRgb(255, 255, 255), red = qRgb(255, 0, 0);
    const struct {
        const char *name;
        QByteArray bytes;
        QRgb inside;
    } cases[] = {
        {"file of 65,536 bytes", redRectangleEmf(2, 1, 65536), red},
        {"file of 65,540 bytes", redRectangleEmf(2, 1, 65540), red},
        {"slot beyond the count", redRectangleEmf(2, 2), white},
        {"the field's upper half is no part of the count", redRectangleEmf(0x00030002, 2), white},
        {"the largest count", redRectangleEmf(0xFFFF, 0xFFFE), red},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("a.emf"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        QString error;
        const QImage img = readPictureFile(path, &error);
        ASSERT_FALSE(img.isNull()) << error.toStdString();
        EXPECT_EQ(img.pixel(5, 5), c.inside);
        EXPECT_EQ(img.pixel(15, 15), white);
    }
    EXPECT_EQ(redRectangleEmf(2, 1, 65536).size(), 65536);
}

// Metafiles of a few kilobytes that would draw for minutes, and a PSD the
// image library would page to disk, each loaded in a process of its own:
// refused or drawn within their processor time budget (a drawing's pixels
// counted once wherever they are kept, a decode's more, the more where the
// library keeps the picture in temporary files), in a few times the
// picture's memory, leaving no temporary file behind.
TEST(Metafile, HostileFilesAreBoundedInTimeMemoryAndDisk)
{
    const int side = 8192;
    std::vector<QByteArray> rectangles = {rec(39, {1, 0, 0x0000FF, 0}), rec(37, {1})};
    for (int i = 0; i < 1000; ++i)
        rectangles.push_back(rec(43, {0, 0, side - 1, side - 1}));
    const int32_t far = 0x7FFFFFF0;
    const QByteArray bezier = rec(2, {0, 0, 1023, 1023, 4, -far, -far, far, -far, -far, far, far, far});
    std::vector<QByteArray> ellipses = {rec(38, {1, 0, 4000, 0, 0x00FF00}), rec(37, {1})};
    for (int i = 0; i < 200; ++i)
        ellipses.push_back(rec(42, {i, i, side - 1 - i, side - 1 - i}));
    const QByteArray dib = dib2x2();
    std::vector<QByteArray> stretches;
    for (int i = 0; i < 500; ++i)
        stretches.push_back(rec(81, {0, 0, side - 1, side - 1, 0, 0, 0, 0, 2, 2, 80, 40, 120, int32_t(dib.size() - 40),
                                     0, 0x00CC0020, side, side},
                                dib));

    const struct {
        const char *name;
        QByteArray bytes;
        qint64 pixels; // of the declared picture
    } cases[] = {
        {"1,000 rectangles.emf", emf(side, side, rectangles), qint64(side) * side},
        {"far bezier.emf", emf(1024, 1024, {bezier}), qint64(1024) * 1024},
        {"wide-pen ellipses.emf", emf(side, side, ellipses), qint64(side) * side},
        {"500 stretched bitmaps.emf", emf(side, side, stretches), qint64(side) * side},
        {"4,000 rectangles.wmf", fixtures::fourThousandRectanglesWmf(), qint64(8000) * 8000},
        {"run-length.psd", fixtures::runLengthPsd(8192, 4096, 160 * 1024), qint64(8192) * 4096},
    };
    // A smaller budget than the programs', as a test may set it.
    constexpr DecodeBudget kBudget{1000, 32000};
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        // The probe's temporary folder, watched for the bytes in it.
        QTemporaryDir temp;
        std::atomic<bool> done{false};
        std::atomic<qint64> peakTemp{0};
        std::thread watch([&] {
            while (!done) {
                qint64 bytes = 0;
                for (QDirIterator it(temp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
                    bytes += it.nextFileInfo().size();
                peakTemp = std::max<qint64>(peakTemp, bytes);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        QTemporaryDir runtime; // Qt's runtime folder stays out of the one watched
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.remove(QStringLiteral("MAGICK_TEMPORARY_PATH"));
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(PICTURE_LOAD_PROBE), {QStringLiteral("--budget"), QString::number(kBudget.baseMilliseconds),
                                                          QString::number(kBudget.pixelsPerMillisecond), path});
        const bool finished = probe.waitForFinished(60000);
        done = true;
        watch.join();
        ASSERT_TRUE(finished);
        ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit) << probe.readAllStandardError().toStdString();
        const QStringList lines = QString::fromLocal8Bit(probe.readAllStandardOutput()).split(u'\n');
        ASSERT_GE(lines.size(), 5);
        const auto value = [&](int line) { return lines[line].section(u' ', 1).toLongLong(); };
        std::cout << c.name << ": " << lines[0].toStdString() << ", " << value(1) << " ms, " << value(4)
                  << " ms of processor time, " << value(2) / 1024 << " MB, child " << value(3) / 1024
                  << " MB, temporary files " << peakTemp / (1 << 20) << " MB\n";
        // Drawn whole, these took from 20 s to minutes of processor time;
        // the budget ends them, counted in processor time whatever else the
        // machine does (the kernel counts a process's in whole seconds).
        const qint64 factor = !QByteArray(c.name).endsWith(".psd") ? 1
                              : peakTemp > 0                         ? kOnDiskBudgetFactor
                                                                     : kDecodedBudgetFactor;
        const qint64 budget = kBudget.baseMilliseconds + factor * (c.pixels / kBudget.pixelsPerMillisecond);
        EXPECT_LT(value(4), budget + 2000) << "milliseconds of processor time";
        const qint64 pictureKb = c.pixels * 4 / 1024, slackKb = 64 * 1024;
        EXPECT_LT(value(2), 3 * pictureKb + slackKb) << "kB more at the peak";
        EXPECT_LT(value(3), 3 * pictureKb + slackKb) << "kB at the peak of a decode's process";
        EXPECT_LT(peakTemp, 3 * pictureKb * 1024) << "bytes of temporary files";
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
            << "temporary files left behind";
    }
}

// Whether the build runs under a sanitizer, whose checks and allocator make
// each call into the libraries slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Few records, each costly to draw, decoded on the interface thread as the
// programs decode them: each file is refused, or drawn, within its processor
// time budget and a small margin, whatever one record costs, while the
// interface thread's timers keep running.
TEST(Metafile, CostlyRecordsEndWithinTheBudgetWhileTheWindowAnswers)
{
    std::mt19937 random(70);
    std::vector<QPoint> scattered(1'000'000);
    for (QPoint &p : scattered)
        p = QPoint(int(random() % 100), int(random() % 100));
    const QByteArray million = points16(scattered);
    const auto shapes = [&](uint32_t type) {
        const QByteArray shape = rec(type, {0, 0, 99, 99, int32_t(scattered.size())}, million);
        return emf(100, 100, {shape, shape});
    };
    // 65,536 characters from many scripts, each run drawn four times.
    QByteArray chars(65536 * 2, '\0');
    for (int i = 0; i < 65536; ++i)
        qToLittleEndian<quint16>(quint16(0x100 + (i * 7919) % 0xCF00), chars.data() + i * 2);
    const QByteArray text = rec(84, {0, 0, 99, 99, 1, 0, 0, 0, 50, 65536, 76, 0, 0, 0, 99, 99, 0}, chars);
    const QByteArray manyScripts = emf(100, 100, {text, text, text, text});
    // A 1-bit bitmap of 8000 x 8000 pixels (black and white), its top half
    // black, drawn onto 100 x 100.
    QByteArray halves = patternDib(8, 8000, 1, false, [](int, int) { return 0u; }).left(48);
    qToLittleEndian<qint32>(8000, halves.data() + 4);
    halves += QByteArray(1000 * 4000, '\xFF') + QByteArray(1000 * 4000, '\0'); // rows bottom-up
    const QByteArray bitmap = stretchDib(halves, 1, QRect(0, 0, 100, 100), QRect(0, 0, 8000, 8000));

    enum Outcome { Refused, Drawn, Either };
    const struct {
        const char *name;
        QByteArray bytes;
        Outcome outcome;
    } cases[] = {
        {"polygons of a million points", shapes(86), Refused}, // more edges than the picture shows
        {"polylines of a million points", shapes(87), Refused},
        {"bezier curves of a million points", shapes(85), Refused},
        {"text in many scripts", manyScripts, Either},
        {"a bitmap of 64 million pixels drawn small", emf(100, 100, {bitmap}), Drawn},
    };
    const BudgetForTest budget(DecodeBudget{300, 8000});
    // The first text in many scripts loads the fallback fonts, once a
    // process, at a cost that depends on the machine's fonts and whether
    // their cache is current: loaded here before any clock starts.
    {
        QString error;
        decodePicture(manyScripts, PictureFormat::Emf, &error);
    }
    // A small margin: the longest a piece of drawing runs between two
    // readings of the clock (far longer under a sanitizer).
    const qint64 allowed = decodeMilliseconds(100 * 100) + (kSanitized ? 1200 : 400);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The interface thread's timer, and the longest time it did not run.
        QElapsedTimer clock;
        qint64 lastTick = 0, longestGap = 0;
        QTimer ping;
        ping.setInterval(10);
        QObject::connect(&ping, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, clock.elapsed() - lastTick);
            lastTick = clock.elapsed();
        });
        ping.start();
        clock.start();
        const qint64 cpuBefore = processMilliseconds();
        QString error;
        const QImage img = decodePicture(c.bytes, PictureFormat::Emf, &error);
        const qint64 cpu = processMilliseconds() - cpuBefore;
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        std::cout << c.name << ": " << (img.isNull() ? error.toStdString() : std::string("drawn")) << ", " << cpu
                  << " ms of processor time in " << clock.elapsed() << " ms, the timer waited at most "
                  << longestGap << " ms\n";
        EXPECT_LE(cpu, allowed) << "milliseconds of processor time";
        EXPECT_LE(longestGap, 250) << "milliseconds without the interface thread's timer";
        if (c.outcome == Refused) {
            EXPECT_EQ(error, QStringLiteral("Picture took too long to decode"));
        } else if (c.outcome == Drawn) {
            ASSERT_FALSE(img.isNull()) << error.toStdString();
            EXPECT_EQ(img.pixel(50, 10), qRgb(0, 0, 0));
            EXPECT_EQ(img.pixel(50, 90), qRgb(255, 255, 255));
        }
    }
}

// Large shapes and bitmaps of ordinary files draw as they always did: a
// filled circle of 200,000 points, a plot of a million samples, text longer
// than one piece, and bitmaps larger than their target, read only as far
// as they show, against Qt drawing the same whole.
TEST(Metafile, LargeShapesAndBitmapsDrawAsBefore)
{
    std::vector<QPoint> circle(200'000), plot(1'000'000);
    for (size_t i = 0; i < circle.size(); ++i) {
        const double a = 2 * M_PI * double(i) / double(circle.size());
        circle[i] = QPoint(int(std::lround(2000 + 1500 * std::cos(a))), int(std::lround(2000 + 1500 * std::sin(a))));
    }
    for (size_t i = 0; i < plot.size(); ++i)
        plot[i] = QPoint(int(i * 1000 / plot.size()), int(std::lround(150 + 100 * std::sin(double(i) / 20000))));
    // The circle's points in tenths of a device pixel.
    const QByteArray tenths = rec(17, {8}) + rec(9, {10, 10}) + rec(11, {1, 1});
    const QByteArray circleRecords = rec(39, {1, 0, 0x0000FF, 0}) + rec(37, {1}) + rec(38, {2, 0, 1, 0, 0xFF0000}) +
                                     rec(37, {2}) + tenths +
                                     rec(86, {0, 0, 399, 399, int32_t(circle.size())}, points16(circle));
    const QByteArray plotRecord = rec(87, {0, 0, 999, 299, int32_t(plot.size())}, points16(plot));
    QString digits;
    for (int i = 0; i < 600; ++i)
        digits += QChar(u'0' + i % 10);
    QByteArray wide(digits.size() * 2, '\0');
    std::memcpy(wide.data(), digits.utf16(), size_t(wide.size()));
    const QByteArray textRecord =
        rec(84, {0, 0, 999, 29, 1, 0, 0, 2, 2, int32_t(digits.size()), 76, 0, 0, 0, 999, 29, 0}, wide);
    const auto blocks = [](int x, int y) { return uint32_t(x / 20 * 7 + y / 20 * 13); };

    // What Qt draws of the same, whole.
    const auto reference = [](QSize size, const std::function<void(QPainter &)> &draw) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        draw(p);
        return img;
    };
    const auto polygonOf = [](const std::vector<QPoint> &points, double scale) {
        QPolygonF poly;
        for (const QPoint &p : points)
            poly << QPointF(p) * scale;
        return poly;
    };
    const auto bitmapCase = [&](int bpp, bool topDown, QRect source, QSize size) {
        const QByteArray dib = patternDib(3000, 2000, bpp, topDown, blocks);
        const int info = 40 + (bpp <= 8 ? 4 << bpp : 0);
        const QImage whole = readPackedDib(dib.left(info), dib.mid(info)).toImage();
        // The record counts a bottom-up bitmap's source rows from its bottom.
        const QRect counted =
            topDown ? source : QRect(source.x(), 2000 - source.bottom() - 1, source.width(), source.height());
        return std::make_pair(
            emf(size.width(), size.height(), {stretchDib(dib, bpp, QRect(QPoint(), size), counted)}),
            reference(size, [&](QPainter &p) { p.drawImage(QRectF(QPoint(), size), whole, source); }));
    };
    const struct {
        const char *name;
        std::pair<QByteArray, QImage> fileAndReference;
        int differing; // pixels, at most
    } cases[] = {
        {"filled circle of 200,000 points", {emf(400, 400, {circleRecords}), reference({400, 400}, [&](QPainter &p) {
             p.setBrush(Qt::red);
             p.setPen(QPen(Qt::blue, 0));
             p.drawPolygon(polygonOf(circle, 0.1));
         })},
         1000}, // the outline's pixels may move by one
        {"plot of a million samples", {emf(1000, 300, {plotRecord}), reference({1000, 300}, [&](QPainter &p) {
             p.setPen(QPen(Qt::black, 0));
             p.drawPolyline(polygonOf(plot, 1));
         })},
         3000},
        {"600 digits", {emf(1000, 30, {textRecord}), reference({1000, 30}, [&](QPainter &p) {
             const QFontMetricsF m(QFont(), p.device());
             p.fillRect(QRectF(2, 2, m.horizontalAdvance(digits), m.height()), Qt::white);
             p.drawText(QPointF(2, 2 + m.ascent()), digits);
         })},
         300},
        {"1-bit bitmap shrunk", bitmapCase(1, false, QRect(0, 0, 3000, 2000), {150, 100}), 0},
        {"4-bit bitmap, part of it", bitmapCase(4, true, QRect(400, 200, 2000, 1600), {100, 80}), 0},
        {"24-bit bitmap, part of it", bitmapCase(24, false, QRect(600, 400, 2000, 1200), {100, 60}), 0},
        {"32-bit bitmap, a small part enlarged", bitmapCase(32, true, QRect(1000, 600, 100, 100), {150, 100}), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const QImage img = decodeEmf(c.fileAndReference.first, &error);
        ASSERT_FALSE(img.isNull()) << error.toStdString();
        const QImage &want = c.fileAndReference.second;
        ASSERT_EQ(img.size(), want.size());
        int differing = 0, drawn = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                differing += img.pixel(x, y) != want.pixel(x, y);
                drawn += want.pixel(x, y) != qRgb(255, 255, 255);
            }
        EXPECT_GT(drawn, 100);
        EXPECT_LE(differing, c.differing);
    }
}
