/*
 * Writes BMP files with cDIBSave and checks them three ways: byte by byte, through ImageMagick's
 * identify command, and through the project's own BMP reader and cDIB. Reduced builds a picture
 * and, at 1, 4 or 8 bits, also a palette and dithered index rows, the same way for every test, so
 * the saved table and pixel data can be compared with what is in memory. identify runs the
 * external tool twice, once for the size, depth and class and once for the verbose colormap. The
 * last tests check that a save overwrites the old file, that a save with no picture leaves it
 * alone, and that refused input and a write cut short by a file-size limit keep the old file and
 * leave no extra files in the folder.
 */
#include "tests/engine/EngineFixtures.h"
#include "engine/cDIBDither.h"
#include "engine/cDIBPal.h"
#include "engine/cDIBSave.h"
#include "platform/codecs/BmpFile.h"
#include "platform/forms/Error.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using fx::bgrx;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// rather than failing here.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads a little-endian 32-bit value at a byte offset; each byte is cast to uint8_t before
// widening so bytes of 0x80 and above do not sign-extend. Bytes 36 00 00 00 give 54.
uint32_t le32(const QByteArray &b, int at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// Same as le32, for the 16-bit plane and depth fields.
uint16_t le16(const QByteArray &b, int at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// A picture with its palette and indices at a depth, as the editor makes them.
struct Reduced {
    cDIB dib;
    cDIBPal pal;
    cDIBDither dither;
    // The & 255 keeps each channel in range while giving many colours. At 24 bits the palette and
    // dither stay empty, and the saver ignores them.
    Reduced(int w, int h, int bpp)
    {
        fx::fill(dib, w, h, [](int x, int y) { return bgrx((x * 37 + y * 11) & 255, (x * 5 + y * 60) & 255, (x * y * 7) & 255); });
        switch (bpp) {
        case 1:
            pal.CreateBlackAndWhite();
            dither.DitherToBlackAndWhite(dib, 15);
            break;
        case 4:
            pal.CreateOptimal(dib, 16, 8, 0.36f, 0.436f, 0.341f);
            dither.DitherToColorPalette(dib, pal, true);
            break;
        case 8:
            pal.CreateOptimal(dib, 256, 8, 1, 1, 1);
            dither.DitherToColorPalette(dib, pal, true);
            break;
        default: break;
        }
    }
};

// All zeros by default, so when identify cannot run or prints nothing, the test fails on the
// comparisons instead of crashing.
struct Identified {
    int width = 0, height = 0, depth = 0;
    QString cls;
    std::vector<uint32_t> colormap; // bgrx
};

Identified identify(const QString &path)
{
    Identified id;
    QProcess p;
    // ImageMagick format escapes: %w width, %h height, %z depth per channel, %r image class.
    p.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h %z %r\n"), path});
    // Waits at most 20 seconds; on timeout the output read next is whatever was produced.
    p.waitForFinished(20000);
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
    // Fewer than four fields leave the defaults in place.
    if (parts.size() >= 4) {
        id.width = parts[0].toInt();
        id.height = parts[1].toInt();
        id.depth = parts[2].toInt();
        id.cls = parts[3].trimmed();
    }
    QProcess v;
    v.start(QStringLiteral("identify"), {QStringLiteral("-verbose"), path});
    v.waitForFinished(20000);
    const QString out = QString::fromUtf8(v.readAllStandardOutput());
    const int at = out.indexOf(QStringLiteral("Colormap:"));
    if (at >= 0) {
        // Matches colormap lines such as "  3: (12,34,56" and captures the index and three
        // channels; the first line that does not match ends the colormap.
        static const QRegularExpression line(QStringLiteral("^\\s+(\\d+): \\((\\d+),(\\d+),(\\d+)"));
        for (const QString &l : out.mid(at).split(u'\n').mid(1)) {
            const QRegularExpressionMatch m = line.match(l);
            if (!m.hasMatch())
                break;
            // Stored in the same packed form bgrx gives the palette entries, so the two can be
            // compared directly.
            id.colormap.push_back(bgrx(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()));
        }
    }
    return id;
}

} // namespace

TEST(cDIBSave, HeaderAndLayout)
{
    struct Case {
        int w, h, bpp;
        uint32_t fileSize, offset;
    } cases[] = {
        {10, 3, 24, 150, 54},
        {10, 3, 1, 74, 62},
        {3, 1, 4, 122, 118},
        {5, 2, 8, 54 + 1024 + 16, 54 + 1024},
        {1, 1, 24, 58, 54},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.bpp);
        Reduced r(c.w, c.h, c.bpp);
        const QString path = dir.filePath(QStringLiteral("a.bmp"));
        cDIBSave().Save_BMP(path, r.dib, r.pal, r.dither, uint8_t(c.bpp));
        const QByteArray b = readAll(path);
        // ASSERT, because the checks below index into b up to the expected size.
        ASSERT_EQ(uint32_t(b.size()), c.fileSize);
        EXPECT_EQ(b.left(2), QByteArray("BM"));
        EXPECT_EQ(le32(b, 2), c.fileSize);
        EXPECT_EQ(le32(b, 6), 0u);
        EXPECT_EQ(le32(b, 10), c.offset);
        // 40 is the size of a BITMAPINFOHEADER; the file header takes the first 14 bytes, so the
        // table or pixels start at 54.
        EXPECT_EQ(le32(b, 14), 40u);
        EXPECT_EQ(le32(b, 18), uint32_t(c.w));
        EXPECT_EQ(le32(b, 22), uint32_t(c.h));
        EXPECT_EQ(le16(b, 26), 1);
        EXPECT_EQ(le16(b, 28), c.bpp);
        // Compression, image size, both resolutions and both colour counts are all expected to be
        // written as zero.
        for (int at = 30; at < 54; at += 4)
            EXPECT_EQ(le32(b, at), 0u) << at;
        // Row stride rounded up to whole 32-bit words: 10 pixels at 24 bits are 240 bits, (240 +
        // 31) / 32 = 8 words, 32 bytes.
        const int S = ((c.w * c.bpp + 31) / 32) * 4;
        if (c.bpp <= 8) {
            // The table always holds 2^bpp entries, stored blue, green, red, then a zero byte.
            for (int i = 0; i < (1 << c.bpp); ++i) {
                EXPECT_EQ(uint8_t(b[54 + i * 4]), r.pal.rgbB(uint8_t(i)));
                EXPECT_EQ(uint8_t(b[54 + i * 4 + 1]), r.pal.rgbG(uint8_t(i)));
                EXPECT_EQ(uint8_t(b[54 + i * 4 + 2]), r.pal.rgbR(uint8_t(i)));
                EXPECT_EQ(uint8_t(b[54 + i * 4 + 3]), 0);
            }
            const std::vector<uint8_t> rows = r.dither.PalID();
            // Pixel data must be byte for byte the dither's rows, so those rows are already padded
            // and ordered bottom-up.
            EXPECT_EQ(b.mid(int(c.offset)), QByteArray(reinterpret_cast<const char *>(rows.data()), int(rows.size())));
        } else {
            // Bottom row first, blue green red, zero padding.
            for (int y = 0; y < c.h; ++y) {
                for (int x = 0; x < c.w; ++x) {
                    // fx::at counts rows from the top; file row y holds picture row h - 1 - y.
                    const uint32_t p = fx::at(r.dib, x, c.h - 1 - y);
                    const int at = int(c.offset) + y * S + x * 3;
                    EXPECT_EQ(uint8_t(b[at]), p & 0xFF);
                    EXPECT_EQ(uint8_t(b[at + 1]), (p >> 8) & 0xFF);
                    EXPECT_EQ(uint8_t(b[at + 2]), (p >> 16) & 0xFF);
                }
                // Every padding byte after the last pixel of a row must be zero.
                for (int k = c.w * 3; k < S; ++k)
                    EXPECT_EQ(b[int(c.offset) + y * S + k], 0);
            }
        }
    }
}

TEST(cDIBSave, BlackAndWhiteTableBytes)
{
    QTemporaryDir dir;
    Reduced r(10, 3, 1);
    const QString path = dir.filePath(QStringLiteral("bw.bmp"));
    cDIBSave().Save_BMP(path, r.dib, r.pal, r.dither, 1);
    // Index 0 is black and index 1 white, each with a zero fourth byte.
    EXPECT_EQ(readAll(path).mid(54, 8), QByteArray("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8));
}

TEST(cDIBSave, FilesReadBackThroughIdentifyAndOurReader)
{
    QTemporaryDir dir;
    for (int bpp : {1, 4, 8, 24}) {
        // 13 and 1 pixels wide need row padding at every depth, while 32 pixels fit whole words at
        // every depth.
        for (auto [w, h] : {std::pair{13, 7}, {32, 5}, {1, 1}}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " at " << bpp);
            Reduced r(w, h, bpp);
            const QString path = dir.filePath(QStringLiteral("p%1.bmp").arg(bpp));
            cDIBSave().Save_BMP(path, r.dib, r.pal, r.dither, uint8_t(bpp));

            const Identified id = identify(path);
            EXPECT_EQ(id.width, w);
            EXPECT_EQ(id.height, h);
            // identify reports bits per channel, so a 24-bit file shows as 8.
            EXPECT_EQ(id.depth, bpp == 24 ? 8 : bpp);
            if (bpp <= 8) {
                EXPECT_EQ(id.cls, QStringLiteral("PseudoClass"));
                // ImageMagick may drop unused trailing entries; those it lists match.
                ASSERT_FALSE(id.colormap.empty());
                // The colormap can be shorter than the table, but never longer than 2^bpp.
                ASSERT_LE(id.colormap.size(), size_t(1) << bpp);
                for (size_t i = 0; i < id.colormap.size(); ++i)
                    EXPECT_EQ(id.colormap[i], bgrx(r.pal.rgbR(uint8_t(i)), r.pal.rgbG(uint8_t(i)), r.pal.rgbB(uint8_t(i)))) << i;
            } else {
                EXPECT_EQ(id.cls, QStringLiteral("DirectClass"));
            }

            QString err;
            const gdi::StdPicture pic = codecs::loadBmpFile(path, &err);
            ASSERT_FALSE(pic.isNull()) << err.toStdString();
            EXPECT_EQ(pic.width(), w);
            EXPECT_EQ(pic.height(), h);
            // The loader reports the file's depth, not the depth of the surface it made.
            EXPECT_EQ(pic.sourceBpp(), bpp);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(pic.Handle()->pixel(x, y), fx::at(r.dib, x, y) & 0xFFFFFF) << x << "," << y;
            if (bpp <= 8) {
                EXPECT_EQ(pic.indexRows(), r.dither.PalID());
                // And through cDIB again: the same indices and palette.
                cDIB back;
                cDIBPal pal;
                cDIBDither dither;
                // Reading the file back through cDIB returns the depth and must rebuild the same
                // index rows; only the palette's green channel is checked.
                EXPECT_EQ(back.CreateFromStdPicture(&pic, pal, dither), bpp);
                EXPECT_EQ(dither.PalID(), r.dither.PalID());
                for (int i = 0; i < (1 << bpp); ++i)
                    EXPECT_EQ(pal.rgbG(uint8_t(i)), r.pal.rgbG(uint8_t(i)));
            }
        }
    }
}

TEST(cDIBSave, ReplacesAnExistingFileAndSkipsWithoutPicture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.bmp"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'z'));
    }
    cDIB none;
    cDIBPal pal;
    cDIBDither dither;
    // A cDIB that was never filled has no picture, so the save returns without throwing and leaves
    // the 5000-byte file as it was.
    cDIBSave().Save_BMP(path, none, pal, dither, 24);
    EXPECT_EQ(readAll(path), QByteArray(5000, 'z'));
    Reduced r(4, 4, 24);
    cDIBSave().Save_BMP(path, r.dib, r.pal, r.dither, 24);
    // 4 x 4 at 24 bits: rows are 12 bytes, already a multiple of 4, so 48 bytes of pixels follow
    // the 54-byte header.
    EXPECT_EQ(readAll(path).size(), 54 + 48);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("x.bmp")}); // no leftovers
}

TEST(cDIBSave, RefusesWhatDoesNotMatchAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.bmp"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    Reduced r(10, 3, 8);
    Reduced other(11, 3, 8);
    Reduced bw(10, 3, 1);
    struct Case {
        const char *name;
        cDIBPal *pal;
        cDIBDither *dither;
        int bpp;
        int error;
    } cases[] = {
        {"rows of another size", &r.pal, &other.dither, 8, forms::errInvalidProcedureCall},
        {"rows of another depth", &r.pal, &bw.dither, 8, forms::errInvalidProcedureCall},
        {"palette too small", &bw.pal, &r.dither, 8, forms::errSubscript},
        {"4 bits from 8-bit rows", &r.pal, &r.dither, 4, forms::errInvalidProcedureCall},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            cDIBSave().Save_BMP(path, r.dib, *c.pal, *c.dither, uint8_t(c.bpp));
            ADD_FAILURE() << "not refused";
        } catch (const forms::Error &e) {
            EXPECT_EQ(e.number(), c.error);
        }
        // After each refusal the old three-byte file must still read "old".
        EXPECT_EQ(readAll(path), QByteArray("old"));
    }
    // A missing folder is reported too.
    EXPECT_THROW(cDIBSave().Save_BMP(dir.filePath(QStringLiteral("no/such.bmp")), r.dib, r.pal, r.dither, 8),
                 forms::Error);
}

TEST(cDIBSave, FailedWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bmp"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old file");
    }
    // 300 rows of 900 bytes plus the 54-byte header, well over the 64 KB limit set below.
    Reduced r(300, 300, 24); // 270 KB
    // Files may grow to 64 KB only: the write fails part way.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool raised = false;
    try {
        cDIBSave().Save_BMP(path, r.dib, r.pal, r.dither, 24);
    } catch (const forms::Error &) {
        raised = true;
    }
    // The limit is restored before the checks below, so a failed EXPECT cannot leave it in force
    // for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(raised);
    EXPECT_EQ(readAll(path), QByteArray("old file"));
    // The folder must hold only the original file afterwards.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("big.bmp")});
}
