/*
 * Exercises the load, save and resample helpers that work on gdi::StdPicture and cDIB bitmaps,
 * against files written into temporary directories. at() addresses a cDIB top row first, although
 * its rows are stored bottom-up. fillDistinct() gives every pixel a colour of its own, so a pixel
 * read from the wrong place or a flipped picture shows as a mismatch. Failed calls are checked for
 * leaving the file or bitmap as it was.
 */
#include "engine/cDIB.h"
#include "engine/cDIBDither.h"
#include "engine/cDIBPal.h"
#include "platform/codecs/PictureCodec.h"
#include "engine/mGDIpEx.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mGDIpEx;

namespace {

// Pixel (x, y) counted from the top as shown, of a bottom-up picture.
uint32_t &at(cDIB &dib, int x, int y)
{
    // Treats the bits as 32-bit pixels with rows exactly Width pixels apart; row y from the top is
    // stored row Height - 1 - y. size_t keeps the offset from overflowing int.
    return reinterpret_cast<uint32_t *>(dib.DIBitsPtr())[size_t(dib.Height() - 1 - y) * size_t(dib.Width()) + size_t(x)];
}

// Every pixel distinct: blue = x, green = y, red = (x * 3 + y) & 255.
void fillDistinct(cDIB &dib)
{
    // Stays distinct only while width and height are at most 256, since blue and green hold x and
    // y in one byte each.
    for (int y = 0; y < dib.Height(); ++y)
        for (int x = 0; x < dib.Width(); ++x)
            at(dib, x, y) = uint32_t(x) | (uint32_t(y) << 8) | (uint32_t((x * 3 + y) & 255) << 16);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so the byte comparisons fail instead of the run
    // stopping.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(mGDIpEx, LoadGivesABitmapWithTransparentPartsBlack)
{
    QTemporaryDir dir;
    QImage img(4, 2, QImage::Format_ARGB32);
    img.fill(qRgba(200, 100, 50, 255));
    img.setPixel(0, 0, qRgba(255, 255, 255, 0));   // transparent
    img.setPixel(1, 0, qRgba(200, 100, 50, 128));  // half covered
    const QString path = dir.filePath(QStringLiteral("t.png"));
    ASSERT_TRUE(img.save(path));
    const gdi::StdPicture pic = LoadPictureGdip(path);
    ASSERT_FALSE(pic.isNull());
    EXPECT_EQ(pic.objectType(), gdi::OBJ_BITMAP);
    const QImage back = pic.toImage();
    // Colours come back multiplied by their coverage over black. At alpha 128, red 200 * 128 / 255
    // rounds to 100, green to 50 and blue to 25, and the fully transparent white pixel turns
    // black.
    EXPECT_EQ(back.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(back.pixel(1, 0), qRgb(100, 50, 25));
    EXPECT_EQ(back.pixel(3, 1), qRgb(200, 100, 50));
    // The editor takes it into a cDIB.
    cDIB dib;
    cDIBPal pal;
    cDIBDither dither;
    EXPECT_EQ(dib.CreateFromStdPicture(&pic, pal, dither), 24);
    // Red sits in bits 16 to 23: 0xC8, 0x64 and 0x32 are 200, 100 and 50, the opaque pixel
    // unchanged.
    EXPECT_EQ(at(dib, 3, 1) & 0xFFFFFF, 0xC86432u);

    // A missing file, an empty file and one holding only a GIF signature each give a null picture.
    for (const char *bad : {"missing.png", "empty.jpg", "text.gif"}) {
        const QString p = dir.filePath(QString::fromLatin1(bad));
        if (QLatin1String(bad) != QLatin1String("missing.png")) {
            QFile f(p);
            f.open(QIODevice::WriteOnly);
            f.write(QLatin1String(bad) == QLatin1String("text.gif") ? "GIF89a but then nothing" : "");
        }
        EXPECT_TRUE(LoadPictureGdip(p).isNull()) << bad;
    }
}

TEST(mGDIpEx, SaveWritesEachFormatTheRightWayUp)
{
    QTemporaryDir dir;
    cDIB dib;
    ASSERT_TRUE(dib.Create(16, 12, 0)); // 192 colours: GIF keeps them exactly
    fillDistinct(dib);
    const struct {
        int32_t format;
        const char *name;
        codecs::PictureFormat expect;
    } cases[] = {{FormatGIF, "a.gif", codecs::PictureFormat::Gif},
                 {FormatJPEG, "a.jpg", codecs::PictureFormat::Jpeg},
                 {FormatPNG, "a.png", codecs::PictureFormat::Png}};
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(SavePictureGdip(dib, path, c.format, 90)) << c.name;
        // The format is judged from the saved bytes, not the file name.
        EXPECT_EQ(codecs::chooseFormat(fileBytes(path), codecs::PictureFormat::Unknown), c.expect);
        const QImage back = codecs::readPictureFile(path);
        ASSERT_EQ(back.size(), QSize(16, 12));
        // JPEG is lossy, so only its size and detected format are checked.
        if (c.format != FormatJPEG) {
            // Lossless here (under 256 colours for GIF): every pixel, top row first.
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 16; ++x)
                    ASSERT_EQ(back.pixel(x, y) & 0xFFFFFF, at(dib, x, y) & 0xFFFFFF) << c.name << x << "," << y;
        }
    }
}

TEST(mGDIpEx, QualityMattersForJpegOnly)
{
    QTemporaryDir dir;
    cDIB dib;
    ASSERT_TRUE(dib.Create(120, 80, 0));
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            at(dib, x, y) = uint32_t((x * x + y * 7) & 255) | (uint32_t((x * y) & 255) << 8) | (uint32_t(y * 3) << 16);
    auto save = [&](int32_t format, int32_t quality) {
        // The names carry no extension, so only the format argument decides what is written.
        const QString path = dir.filePath(QStringLiteral("q%1_%2").arg(format).arg(quality));
        EXPECT_TRUE(SavePictureGdip(dib, path, format, quality));
        return fileBytes(path);
    };
    EXPECT_GT(save(FormatJPEG, 90).size(), save(FormatJPEG, 10).size() * 2);
    EXPECT_EQ(save(FormatPNG, 90), save(FormatPNG, 10));
    EXPECT_EQ(save(FormatGIF, 90), save(FormatGIF, 10));
}

TEST(mGDIpEx, FailedSaveReturnsFalseAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.png"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("old");
    }
    cDIB dib;
    ASSERT_TRUE(dib.Create(4, 4, 0));
    // Unknown format numbers and a bitmap never created are refused; the old file's three bytes
    // are checked after all of them.
    for (int32_t format : {3, -1, 99})
        EXPECT_FALSE(SavePictureGdip(dib, path, format, 90)) << format;
    cDIB none;
    EXPECT_FALSE(SavePictureGdip(none, path, FormatPNG, 90));
    EXPECT_EQ(fileBytes(path), QByteArray("old"));
    EXPECT_FALSE(SavePictureGdip(dib, dir.filePath(QStringLiteral("missing/x.png")), FormatPNG, 90));
}

TEST(mGDIpEx, ResampleNearestTakesOneSourcePixelEach)
{
    cDIB dib;
    ASSERT_TRUE(dib.Create(100, 50, 0));
    fillDistinct(dib);
    // A second copy keeps the source pixels, because ResampleDIB replaces dib's bits in place.
    cDIB source;
    ASSERT_TRUE(source.Create(100, 50, 0));
    fillDistinct(source);
    ASSERT_TRUE(ResampleDIB(dib, 50, 25, false));
    ASSERT_EQ(dib.Width(), 50);
    ASSERT_EQ(dib.Height(), 25);
    // Halving puts target centre x + 0.5 at source 2x + 1, so target (x, y) holds source (2x + 1,
    // 2y + 1) exactly.
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(at(dib, x, y), at(source, 2 * x + 1, 2 * y + 1)) << x << "," << y;
}

TEST(mGDIpEx, ResampleBicubicInterpolatesToExactlyTheSize)
{
    cDIB dib;
    ASSERT_TRUE(dib.Create(100, 50, 0));
    fillDistinct(dib);
    QSet<uint32_t> sourceColours;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            sourceColours.insert(at(dib, x, y));
    ASSERT_TRUE(ResampleDIB(dib, 50, 25, true));
    ASSERT_EQ(dib.Width(), 50);
    ASSERT_EQ(dib.Height(), 25);
    int mixed = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 50; ++x)
            mixed += !sourceColours.contains(at(dib, x, y));
    EXPECT_GT(mixed, 50 * 25 / 2);
    // Blue follows x: the mean of columns 2x and 2x + 1, away from the edges.
    for (int x = 2; x < 48; ++x)
        EXPECT_NEAR(int(at(dib, x, 12) & 0xFF), 2 * x + 0.5, 1.0) << x;
    // Odd sizes both ways.
    ASSERT_TRUE(ResampleDIB(dib, 173, 7, true));
    EXPECT_EQ(dib.Width(), 173);
    EXPECT_EQ(dib.Height(), 7);
}

TEST(mGDIpEx, ResampleThatCannotBeDoneChangesNothing)
{
    cDIB none;
    EXPECT_FALSE(ResampleDIB(none, 10, 10, true));
    EXPECT_EQ(none.hDIB(), nullptr);
    cDIB dib;
    ASSERT_TRUE(dib.Create(6, 4, 0));
    fillDistinct(dib);
    // A zero or negative width or height is refused and the 6 x 4 bitmap kept: pixel (5, 3) still
    // has blue 5, green 3 and red (5 * 3 + 3) & 255 = 18.
    for (auto size : {std::pair{0, 5}, std::pair{5, -1}, std::pair{-3, -3}}) {
        EXPECT_FALSE(ResampleDIB(dib, size.first, size.second, true));
        ASSERT_NE(dib.hDIB(), nullptr);
        EXPECT_EQ(dib.Width(), 6);
        EXPECT_EQ(dib.Height(), 4);
        EXPECT_EQ(at(dib, 5, 3), 5u | (3u << 8) | (18u << 16));
    }
}

TEST(mGDIpEx, EncoderLookupAndHelpers)
{
    CLSID png, upper, jpeg;
    // A known MIME type, in any case, gives a positive index and fills the CLSID; an unknown one
    // gives -1 and leaves it as it was.
    const int32_t i = GetEncoderClsid(QStringLiteral("image/png"), png);
    EXPECT_GT(i, 0);
    EXPECT_EQ(GetEncoderClsid(QStringLiteral("IMAGE/PNG"), upper), i);
    EXPECT_EQ(upper, png);
    EXPECT_GT(GetEncoderClsid(QStringLiteral("image/jpeg"), jpeg), 0);
    EXPECT_NE(jpeg, png);
    CLSID untouched = png;
    EXPECT_EQ(GetEncoderClsid(QStringLiteral("image/x-emf"), untouched), -1);
    EXPECT_EQ(untouched, png);

    // The first three groups are stored low byte first and the last two as written: 1D5BE4B5
    // becomes B5 E4 5B 1D, and FA4A becomes 4A FA.
    const CLSID q = TextToClsid(QStringLiteral("{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}"));
    const uint8_t expect[16] = {0xB5, 0xE4, 0x5B, 0x1D, 0x4A, 0xFA, 0x2D, 0x45,
                                0x9C, 0xDD, 0x5D, 0xB3, 0x51, 0x05, 0xE7, 0xEB};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(q.bytes[size_t(k)], expect[k]) << k;
    // Text that is not a braced GUID, or that holds a non-hex digit such as the final G, gives a
    // default-constructed CLSID.
    EXPECT_EQ(TextToClsid(QStringLiteral("{not-a-guid}")), CLSID{});
    EXPECT_EQ(TextToClsid(QStringLiteral("{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EG}")), CLSID{});

    // Both an empty and a null UTF-16 string give an empty QString.
    EXPECT_EQ(WideToString(u"image/gif"), QStringLiteral("image/gif"));
    EXPECT_EQ(WideToString(u""), QString());
    EXPECT_EQ(WideToString(nullptr), QString());
}
