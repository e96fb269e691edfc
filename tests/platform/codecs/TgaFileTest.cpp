/*
 * Builds TGA files byte by byte in memory and checks that the decoder puts every pixel where the
 * format says, and that it refuses damaged files. header() lays out the 18-byte file header and
 * bgr() one pixel in the file's blue-green-red(-alpha) order. pixels() flattens a picture, or a
 * function giving the expected colour, into a list with the top row first, so decoded and expected
 * pictures compare as vectors. The three tests reach the decoder three ways: the file-based
 * picture loader, decodePicture with the TGA format named, and decodeTga itself.
 */
#include "platform/codecs/PictureCodec.h"
#include "platform/codecs/PictureLoader.h"
#include "platform/codecs/TgaFile.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using namespace codecs;

namespace {

// Three columns by two rows is enough for a reversed row and the two row orders to differ.
constexpr int kW = 3, kH = 2;

// Every pixel of the test picture differs from the others in each channel.
QRgb expected(int x, int y) { return qRgba(40 * x + 10, 100 * y + 20, 7 * x + 13 * y + 50, 255); }

// Low byte first, the order of every 16-bit field of a TGA header; bits above 16 are dropped.
void put16(QByteArray &b, int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }

// Fields in the header's fixed order: ID length, map type, image type, first map index, map
// length, map entry bits, x and y origin (always 0 here), width, height, pixel depth and
// descriptor, 18 bytes in all. Nothing is checked, so the failure cases can declare sizes the data
// does not hold.
QByteArray header(int idLength, int mapType, int type, int mapFirst, int mapLength, int mapBits, int width,
                  int height, int depth, int descriptor)
{
    QByteArray b;
    b.append(char(idLength)).append(char(mapType)).append(char(type));
    put16(b, mapFirst);
    put16(b, mapLength);
    b.append(char(mapBits));
    put16(b, 0); // origin
    put16(b, 0);
    put16(b, width);
    put16(b, height);
    b.append(char(depth)).append(char(descriptor));
    return b;
}

// Any bytes value other than 4 writes three bytes with no alpha.
QByteArray bgr(QRgb c, int bytes)
{
    QByteArray b;
    b.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
    if (bytes == 4)
        b.append(char(qAlpha(c)));
    return b;
}

// The extension-less footer of a version 2 file.
QByteArray footer() { return QByteArray(8, '\0') + QByteArrayView("TRUEVISION-XFILE.\0", 18).toByteArray(); }

// Row by row from the top, the same order as the overload below, so index y * width + x matches in
// both.
std::vector<QRgb> pixels(const QImage &img)
{
    std::vector<QRgb> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            out.push_back(img.pixel(x, y));
    return out;
}

std::vector<QRgb> pixels(int width, int height, QRgb (*at)(int, int))
{
    std::vector<QRgb> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(at(x, y));
    return out;
}

} // namespace

// Each origin, with and without an image ID and the version 2 footer, at 24
// and 32 bits: the rows are stored in the order the descriptor gives, and
// every pixel comes out where the format puts it, through the picture loader.
TEST(TgaFile, EveryOriginPutsEveryPixelInPlace)
{
    // All 32 combinations reuse one file name in one directory, each pass overwriting the previous
    // file.
    QTemporaryDir dir;
    for (const bool topDown : {false, true})
        for (const bool rightToLeft : {false, true})
            for (const bool withId : {false, true})
                for (const bool withFooter : {false, true})
                    for (const int depth : {24, 32}) {
                        SCOPED_TRACE(testing::Message() << "top-down " << topDown << " right-to-left " << rightToLeft
                                                        << " id " << withId << " footer " << withFooter << " depth "
                                                        << depth);
                        const QByteArray id = withId ? QByteArray("an image ID of 21 byte") : QByteArray();
                        // Descriptor bits: 8 declares eight alpha bits for 32-bit pixels, 0x10
                        // stores each row right to left and 0x20 stores the top row first.
                        const int descriptor = (depth == 32 ? 8 : 0) | (rightToLeft ? 0x10 : 0) | (topDown ? 0x20 : 0);
                        QByteArray file = header(int(id.size()), 0, 2, 0, 0, 0, kW, kH, depth, descriptor) + id;
                        // Stored row r is picture row r when top-down, else kH - 1 - r; stored
                        // column c is kW - 1 - c when right to left. For example, bottom-up and
                        // right to left, the first pixel written is the one at (2, 1).
                        for (int r = 0; r < kH; ++r)
                            for (int c = 0; c < kW; ++c)
                                file += bgr(expected(rightToLeft ? kW - 1 - c : c, topDown ? r : kH - 1 - r),
                                            depth / 8);
                        if (withFooter)
                            file += footer();
                        const QString path = dir.filePath(QStringLiteral("t.tga"));
                        ASSERT_TRUE(testsupport::writeFile(path, file));
                        QString error;
                        const gdi::StdPicture pic = loadPicture(path, &error);
                        ASSERT_FALSE(pic.isNull()) << error.toStdString();
                        EXPECT_EQ(pixels(pic.toImage().convertToFormat(QImage::Format_ARGB32)),
                                  pixels(kW, kH, expected));
                    }
}

// Run-length packets (runs across a row's end), colour maps (with a first
// index above 0), grey, 16-bit colour and alpha, each written as the format
// lays it out, bottom-up unless said otherwise.
TEST(TgaFile, RunLengthColourMappedAndGreyFiles)
{
    // Four colours that differ in every channel, so a pixel taken from the wrong map entry or
    // packet shows.
    const QRgb a = qRgb(10, 20, 30), b = qRgb(200, 100, 0), c = qRgb(1, 2, 3), d = qRgb(250, 250, 5);
    const QByteArray map24 = bgr(a, 3) + bgr(b, 3) + bgr(c, 3) + bgr(d, 3);
    const auto grey = [](int v) { return qRgb(v, v, v); };
    // Stored rows a b c / c c d: the picture's bottom row is the first stored.
    const std::vector<QRgb> abcccd = {c, c, d, a, b, c};
    const QRgb alpha = qRgba(9, 8, 7, 77);
    // A packet byte with its high bit set is a run of one repeated pixel, and its low seven bits
    // hold the count minus one. So \x01 is two literal pixels, \x82 three copies of the next pixel
    // and a zero byte one literal pixel: 2 + 3 + 1 = 6 pixels for a 3 x 2 picture. The run of c
    // starts on the first stored row and ends on the second.
    const struct {
        const char *name;
        QByteArray file;
        std::vector<QRgb> pixels; // top row first
    } cases[] = {
        {"run-length 24", header(0, 0, 10, 0, 0, 0, 3, 2, 24, 0) + "\x01" + bgr(a, 3) + bgr(b, 3) + "\x82" + bgr(c, 3) +
                              QByteArray(1, '\0') + bgr(d, 3),
         abcccd},
        {"run-length 32 top-down with ID", header(2, 0, 10, 0, 0, 0, 3, 2, 32, 0x28) + "ID" + "\x01" + bgr(a, 4) +
                                               bgr(b, 4) + "\x82" + bgr(c, 4) + QByteArray(1, '\0') + bgr(d, 4) + footer(),
         {a, b, c, c, c, d}},
        {"colour-mapped", header(0, 1, 1, 0, 4, 24, 3, 2, 8, 0) + map24 + QByteArray("\x00\x01\x02\x02\x02\x03", 6),
         abcccd},
        {"colour-mapped from index 5, right-to-left",
         header(0, 1, 1, 5, 4, 24, 3, 2, 8, 0x10) + map24 + QByteArray("\x05\x06\x07\x07\x07\x08", 6),
         {d, c, c, c, b, a}},
        {"colour-mapped run-length", header(3, 1, 9, 0, 4, 24, 3, 2, 8, 0) + "IDs" + map24 +
                                         QByteArray("\x01\x00\x01\x82\x02\x00\x03", 7) + footer(),
         abcccd},
        {"grey", header(0, 0, 3, 0, 0, 0, 2, 2, 8, 0x20) + QByteArray("\x00\x40\x80\xff", 4),
         {grey(0), grey(0x40), grey(0x80), grey(0xff)}},
        // A map the pixels do not use, skipped.
        {"true colour carrying a colour map", header(0, 1, 2, 0, 4, 24, 3, 2, 24, 0) + map24 + bgr(a, 3) + bgr(b, 3) +
                                                  bgr(c, 3) + bgr(c, 3) + bgr(c, 3) + bgr(d, 3),
         abcccd},
        {"run-length true colour carrying a 16-bit map",
         header(1, 1, 10, 0, 3, 16, 3, 2, 24, 0) + "I" + QByteArray(6, '\x7f') + "\x01" + bgr(a, 3) + bgr(b, 3) +
             "\x82" + bgr(c, 3) + QByteArray(1, '\0') + bgr(d, 3),
         abcccd},
        {"grey carrying a colour map", header(0, 1, 3, 0, 2, 32, 2, 2, 8, 0x20) + QByteArray(8, '\x55') +
                                           QByteArray("\x00\x40\x80\xff", 4),
         {grey(0), grey(0x40), grey(0x80), grey(0xff)}},
        {"grey run-length", header(0, 0, 11, 0, 0, 0, 2, 2, 8, 0x20) + QByteArray("\x82\x40\x00\x80", 4),
         {grey(0x40), grey(0x40), grey(0x40), grey(0x80)}},
        // 16-bit colour, five bits a channel, the top bit the alpha bit.
        {"16-bit", header(0, 0, 2, 0, 0, 0, 2, 1, 16, 0x21) + QByteArray("\x1f\x80\xe0\x03", 4),
         {qRgb(0, 0, 255), qRgba(0, 255, 0, 0)}},
        {"32-bit alpha", header(0, 0, 2, 0, 0, 0, 1, 1, 32, 8) + bgr(alpha, 4), {alpha}},
        {"32-bit without alpha bits", header(0, 0, 2, 0, 0, 0, 1, 1, 32, 0) + bgr(alpha, 4), {qRgb(9, 8, 7)}},
    };
    // In the right-to-left map case the map starts at index 5, so indexes 5 to 8 pick entries 0 to
    // 3. The stored rows a b c / c c d, reversed and flipped, give d c c above c b a.
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        QString error;
        const QImage img = decodePicture(t.file, PictureFormat::Tga, &error);
        ASSERT_FALSE(img.isNull()) << error.toStdString();
        // For 16 bits, the words 0x801F and 0x03E0 give full blue with the alpha bit set and full
        // green with it clear, hence alpha 0.
        EXPECT_EQ(pixels(img.convertToFormat(QImage::Format_ARGB32)), t.pixels);
    }
}

// Files cut short, or declaring what no TGA reader knows, are refused.
TEST(TgaFile, RefusesTruncatedAndUnknownFiles)
{
    // Sound files the cases below cut or alter. plain holds exactly the 18 pixel bytes. packed has
    // one run of five (0x84) where six pixels are needed. mapped has a 12-byte map of four 24-bit
    // entries and six indexes.
    const QByteArray plain = header(0, 0, 2, 0, 0, 0, 3, 2, 24, 0) + QByteArray(18, '\x11');
    const QByteArray packed = header(0, 0, 10, 0, 0, 0, 3, 2, 24, 0) + "\x84" + bgr(qRgb(1, 2, 3), 3);
    const QByteArray mapped = header(0, 1, 1, 0, 4, 24, 3, 2, 8, 0) + QByteArray(12, '\0') + QByteArray(6, '\0');
    // Each case breaks a different bound: an ID of 200 bytes with 3 left, a map cut to 6 of its 12
    // bytes, an unused map of 600 bytes that is not there. The last case has 17 pixel bytes
    // followed by the 26-byte footer, so a reader counting the footer as pixel data would accept
    // it.
    const struct {
        const char *name;
        QByteArray file;
    } cases[] = {
        {"pixels one byte short", plain.chopped(1)},
        {"image ID past the end", header(200, 0, 2, 0, 0, 0, 1, 1, 24, 0) + QByteArray(3, '\0')},
        {"run-length one pixel short", packed},
        {"run-length packet without its pixel", header(0, 0, 10, 0, 0, 0, 1, 1, 24, 0) + "\x80"},
        {"colour map cut", mapped.left(18 + 6)},
        {"unused colour map past the end", header(0, 1, 2, 0, 200, 24, 1, 1, 24, 0) + bgr(qRgb(1, 2, 3), 3)},
        {"colour-mapped without its map", header(0, 0, 1, 0, 0, 0, 1, 1, 8, 0) + QByteArray(1, '\0')},
        {"indexes cut", mapped.chopped(1)},
        {"12-bit pixels", header(0, 0, 2, 0, 0, 0, 1, 1, 12, 0) + QByteArray(4, '\0')},
        {"no width", header(0, 0, 2, 0, 0, 0, 0, 1, 24, 0) + QByteArray(4, '\0')},
        {"header cut", plain.left(17)},
        {"pixels short before the footer", plain.chopped(1) + footer()},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        QString error;
        EXPECT_TRUE(decodeTga(t.file, &error).isNull());
        EXPECT_FALSE(error.isEmpty());
    }
    // The unaltered file decodes with and without the footer, so each refusal above comes from its
    // own cut or change.
    EXPECT_FALSE(decodeTga(plain).isNull());
    EXPECT_FALSE(decodeTga(plain + footer()).isNull());
}
