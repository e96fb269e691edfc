#include "platform/codecs/JpegFile.h"

#include "tests/support/CpuLevels.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <vector>

using namespace codecs;

namespace {

// The ways a JPEG file can be laid out that change how its rows come out of
// the decoder: sampling of the colour parts, restart markers, progressive
// scans, arithmetic coding.
struct Layout {
    const char *name;
    int width, height;
    int components;
    int hSample, vSample; // of the first component; the others 1 x 1
    int restartRows;
    bool progressive;
    bool arithmetic = false;
};

QByteArray encode(const Layout &l)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(l.width);
    cinfo.image_height = JDIMENSION(l.height);
    cinfo.input_components = l.components;
    cinfo.in_color_space = l.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    cinfo.comp_info[0].h_samp_factor = l.hSample;
    cinfo.comp_info[0].v_samp_factor = l.vSample;
    cinfo.restart_in_rows = l.restartRows;
    if (l.progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.arith_code = l.arithmetic;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(l.width) * size_t(l.components));
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < l.width; ++x)
            for (int c = 0; c < l.components; ++c)
                row[size_t(x * l.components + c)] =
                    (unsigned char)((x * (3 + c) + y * (5 - c) + ((x ^ y) & 31)) & 0xFF);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// The surfaces' bytes, reserved ones and row order included.
bool sameSurface(const gdi::StdPicture &a, const gdi::StdPicture &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    const gdi::Bitmap &x = *a.Handle(), &y = *b.Handle();
    return x.width() == y.width() && x.height() == y.height() && x.bottomUp() == y.bottomUp() &&
           x.byteSize() == y.byteSize() && std::memcmp(x.bits(), y.bits(), x.byteSize()) == 0;
}

} // namespace

// A picture decoded in bands of rows at once, by decoders of their own, is
// the one decoded in one piece: for every layout, halved or not, in either
// row order, from memory and from the open file.
TEST(JpegFile, BandsGiveThePictureOfOnePiece)
{
    const Layout layouts[] = {
        {"4:2:0, odd sides", 1001, 751, 3, 2, 2, 0, false},
        {"4:2:2", 640, 484, 3, 2, 1, 0, false},
        {"4:4:0", 500, 402, 3, 1, 2, 0, false},
        {"4:4:4", 500, 402, 3, 1, 1, 0, false},
        {"grey", 778, 556, 1, 1, 1, 0, false},
        {"restart markers every 3 rows", 900, 700, 3, 2, 2, 3, false},
        {"progressive", 800, 600, 3, 2, 2, 0, true},
        {"arithmetic coding", 640, 480, 3, 2, 2, 0, false, true},
    };
    QTemporaryDir dir;
    for (const Layout &l : layouts) {
        const QByteArray bytes = encode(l);
        const QString path = dir.filePath(QStringLiteral("band.jpg"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        for (int halveAbove : {0, 300})
            for (gdi::RowOrder rows : {gdi::RowOrder::TopDown, gdi::RowOrder::BottomUp}) {
                SCOPED_TRACE(std::string(l.name) + (halveAbove ? ", halved" : "") +
                             (rows == gdi::RowOrder::BottomUp ? ", bottom-up" : ""));
                gdi::StdPicture whole;
                ASSERT_EQ(readJpeg(bytes, &whole, nullptr, halveAbove, rows, 1), JpegResult::Done);
                const bool halves = halveAbove && l.width % 2 == 0 && l.height % 2 == 0;
                EXPECT_EQ(whole.width(), halves ? l.width / 2 : l.width);
                for (int threads : {2, 3, 4, 0}) {
                    gdi::StdPicture banded;
                    EXPECT_EQ(readJpeg(bytes, &banded, nullptr, halveAbove, rows, threads), JpegResult::Done);
                    EXPECT_TRUE(sameSurface(banded, whole)) << threads << " threads, from memory";
                    QFile file(path);
                    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                    gdi::StdPicture fromFile;
                    EXPECT_EQ(readJpeg(file, file.size(), &fromFile, nullptr, halveAbove, rows, threads),
                              JpegResult::Done);
                    EXPECT_TRUE(sameSurface(fromFile, whole)) << threads << " threads, from the file";
                }
            }
    }
}

// A file cut short, or with its data damaged in the middle, comes out of a
// decode in bands as out of one in a single piece: the same picture, or a
// failure.
TEST(JpegFile, DamagedFilesInBandsAsInOnePiece)
{
    const QByteArray good = encode({"4:2:0", 1200, 900, 3, 2, 2, 0, false});
    QByteArray scrambled = good;
    for (qsizetype i = scrambled.size() / 2; i < scrambled.size() / 2 + 300; ++i)
        scrambled[i] = char(uint8_t(scrambled[i]) * 37 + 11);
    const QByteArray zeroed = good.left(good.size() / 2) + QByteArray(good.size() / 2, '\0');
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"cut at 60%", good.left(good.size() * 6 / 10)},
        {"scrambled in the middle", scrambled},
        {"second half zeros", zeroed},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        gdi::StdPicture whole;
        QString wholeError;
        const JpegResult expected = readJpeg(c.bytes, &whole, &wholeError, 0, gdi::RowOrder::TopDown, 1);
        for (int threads : {2, 4}) {
            gdi::StdPicture banded;
            QString error;
            EXPECT_EQ(readJpeg(c.bytes, &banded, &error, 0, gdi::RowOrder::TopDown, threads), expected);
            EXPECT_EQ(error, wholeError);
            EXPECT_TRUE(sameSurface(banded, whole)) << threads << " threads";
        }
    }
}

// A file cut short after it was opened and measured: the decoders in bands
// find its end where it now is, and the decode ends as for a short file.
TEST(JpegFile, FileCutShortAfterItWasOpenedStillEnds)
{
    const QByteArray good = encode({"4:2:0", 1200, 900, 3, 2, 2, 0, false});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shrinking.jpg"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(good);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The size the decoder is told is the one before the cut.
    const qint64 size = file.size();
    ASSERT_TRUE(QFile::resize(path, good.size() / 3));
    gdi::StdPicture pic;
    ASSERT_EQ(readJpeg(file, size, &pic, nullptr, 0, gdi::RowOrder::TopDown, 4), JpegResult::Done);
    gdi::StdPicture expected;
    ASSERT_EQ(readJpeg(good.left(good.size() / 3), &expected, nullptr, 0, gdi::RowOrder::TopDown, 1),
              JpegResult::Done);
    EXPECT_TRUE(sameSurface(pic, expected));
}

// At every processor level a decode gives the plain path's surface, its
// reserved bytes 0, on widths with and without a tail of the vector loop.
TEST(JpegFile, EveryLevelGivesThePlainSurface)
{
    const Layout layouts[] = {
        {"1 x 1", 1, 1, 3, 1, 1, 0, false}, {"7 x 3", 7, 3, 3, 2, 2, 0, false}, {"grey 13 x 5", 13, 5, 1, 1, 1, 0, false},
        {"4:2:0, 1001 x 9", 1001, 9, 3, 2, 2, 0, false},
    };
    for (const Layout &l : layouts) {
        SCOPED_TRACE(l.name);
        const QByteArray bytes = encode(l);
        gdi::StdPicture plain;
        {
            testsupport::ForcedCpuLevel forced(gdi::CpuLevel::Plain);
            ASSERT_EQ(readJpeg(bytes, &plain, nullptr, 0, gdi::RowOrder::TopDown, 1), JpegResult::Done);
        }
        const gdi::Bitmap &b = *plain.Handle();
        for (size_t i = 3; i < size_t(b.width()) * size_t(b.height()) * 4; i += 4)
            ASSERT_EQ(b.bits()[i], 0) << i;
        for (const gdi::CpuLevel cpu : testsupport::cpuLevels()) {
            testsupport::ForcedCpuLevel forced(cpu);
            gdi::StdPicture pic;
            ASSERT_EQ(readJpeg(bytes, &pic, nullptr, 0, gdi::RowOrder::TopDown, 1), JpegResult::Done);
            EXPECT_TRUE(sameSurface(pic, plain)) << testsupport::cpuLevelName(cpu);
        }
    }
}
