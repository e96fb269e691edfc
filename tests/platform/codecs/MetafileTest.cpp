#include "platform/codecs/EmfFile.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/codecs/PictureLoader.h"
#include "tests/platform/codecs/CodecFixtures.h"

#include <Magick++.h>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <QDirIterator>
#include <atomic>
#include <functional>
#include <iostream>
#include <thread>

using namespace codecs;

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

// Builds records: type, then 32-bit values; the size is filled in.
QByteArray rec(uint32_t type, const std::vector<int32_t> &values, const QByteArray &tail = {})
{
    QByteArray r;
    auto put = [&r](int32_t v) {
        for (int i = 0; i < 4; ++i)
            r.append(char((uint32_t(v) >> (8 * i)) & 0xFF));
    };
    put(int32_t(type));
    put(0);
    for (int32_t v : values)
        put(v);
    r += tail;
    while (r.size() % 4)
        r.append('\0');
    qToLittleEndian<quint32>(quint32(r.size()), r.data() + 4);
    return r;
}

// A metafile of width x height device pixels holding `records`, then EOF.
QByteArray emf(int w, int h, const std::vector<QByteArray> &records, int handles = 4)
{
    QByteArray body;
    for (const QByteArray &r : records)
        body += r;
    body += rec(14, {0, 16, 20});
    QByteArray head = rec(1, {0, 0, w - 1, h - 1, 0, 0, w * 26, h * 26, 0x464D4520, 0x10000, 0,
                              int32_t(records.size() + 2), handles, 0, 0, 0, 960, 960, 254, 254});
    qToLittleEndian<quint32>(quint32(head.size() + body.size()), head.data() + 48);
    return head + body;
}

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
// refused or drawn within their processor time budget, in a few times the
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
    constexpr DecodeBudget kBudget{1000, 16000};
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
        const qint64 budget = kBudget.baseMilliseconds + c.pixels / kBudget.pixelsPerMillisecond;
        EXPECT_LT(value(4), budget + 2000) << "milliseconds of processor time";
        const qint64 pictureKb = c.pixels * 4 / 1024, slackKb = 64 * 1024;
        EXPECT_LT(value(2), 3 * pictureKb + slackKb) << "kB more at the peak";
        EXPECT_LT(value(3), 3 * pictureKb + slackKb) << "kB at the peak of a decode's process";
        EXPECT_LT(peakTemp, 3 * pictureKb * 1024) << "bytes of temporary files";
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
            << "temporary files left behind";
    }
}
