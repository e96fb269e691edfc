/*
 * Tests the BMP reader in codecs against files built byte by byte by makeBmp, so the expected
 * pixels never come from the reader itself. Each test builds a file from a BmpShape and a
 * per-pixel value function, then checks colours and metadata of the gdi::StdPicture from readBmp:
 * depth, colour table, index rows and pixel(x, y). Some tests patch single header bytes to make
 * broken or compressed variants. The last tests check readBmpRows, which writes 24 and 32 bit rows
 * straight into a caller's buffer, against the general reader's output. They also check that
 * readBmpRows returns Other for files it leaves to readBmp, without calling the allocator.
 */
#include "tests/support/TestSupport.h"
#include "platform/codecs/BmpFile.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Appends v little-endian, low byte first, as every BMP header field is stored.
void put16(QByteArray &b, uint16_t v)
{
    b.append(char(v & 0xFF)).append(char(v >> 8));
}

// Appends the four bytes of v from lowest to highest, e.g. 54 gives 36 00 00 00.
void put32(QByteArray &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// A BMP file made here, independent of the reader: pixel (x, y) top-down is
// value(x, y): an index at 8 bits or less, else 0x00RRGGBB.
struct BmpShape {
    // Width, height and bits per pixel; height is written negated when topDown is set.
    int w, h, bpp;
    bool topDown = false;
    uint32_t compression = 0; // 0 or 3 (bit fields)
    uint32_t masks[3] = {0, 0, 0};
    // When set, this count goes into the header's colours-used field and only that many entries
    // are written. At -1 the field is 0 and all 2^bpp entries are written, e.g. 256 at 8 bits.
    int tableEntries = -1;    // colours written; -1: 2^bpp
};

// The table must hold at least as many entries as are written. value is called in file row order
// and must fit the depth, since it is OR-ed or cut into its bytes unmasked.
QByteArray makeBmp(const BmpShape &s, const std::function<uint32_t(int, int)> &value, const std::vector<uint32_t> &table)
{
    // Rows pad to a multiple of 4 bytes, e.g. 9 pixels at 1 bit: (9 + 31) / 32 * 4 = 4 bytes; 5
    // pixels at 24 bits: 151 / 32 * 4 = 16 bytes.
    const int stride = ((s.w * s.bpp + 31) / 32) * 4;
    const int n = s.bpp <= 8 ? (s.tableEntries < 0 ? (1 << s.bpp) : s.tableEntries) : 0;
    const int masksBytes = s.compression == 3 ? 12 : 0;
    // 14 bytes of file header plus the 40-byte info header give 54, then the masks and the table.
    // For example, 8 bits with a full table gives 54 + 1024 = 1078.
    const int off = 54 + masksBytes + n * 4;
    QByteArray b("BM");
    // File size, then 4 reserved bytes, then the pixel offset. The pixel offset sits at byte 10,
    // the header size at 14, the width at 18, the height at 22, the depth at 28 and the
    // compression at 30. The tests below patch those positions.
    put32(b, uint32_t(off + stride * s.h));
    put32(b, 0);
    put32(b, uint32_t(off));
    put32(b, 40);
    put32(b, uint32_t(s.w));
    put32(b, uint32_t(s.topDown ? -s.h : s.h));
    put16(b, 1);
    put16(b, uint16_t(s.bpp));
    put32(b, s.compression);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, s.bpp <= 8 && s.tableEntries >= 0 ? uint32_t(n) : 0u);
    put32(b, 0);
    // The three masks follow the 40-byte header directly, making the pixel offset 12 bytes larger.
    if (s.compression == 3)
        for (uint32_t m : s.masks)
            put32(b, m);
    for (int i = 0; i < n; ++i)
        put32(b, table[size_t(i)] & 0xFFFFFF);
    for (int row = 0; row < s.h; ++row) {
        // Bottom-up files store the last picture row first, so stored row 0 holds y = h - 1.
        const int y = s.topDown ? row : s.h - 1 - row;
        QByteArray r(stride, '\0');
        for (int x = 0; x < s.w; ++x) {
            const uint32_t v = value(x, y);
            switch (s.bpp) {
            // Pixels pack from the high bit, so x = 0 is bit 7 and x = 9 is bit 6 of byte 1.
            case 1: r[x / 8] = char(uint8_t(r[x / 8]) | (v << (7 - x % 8))); break;
            // Even x takes the high nibble, odd x the low one.
            case 4: r[x / 2] = char(uint8_t(r[x / 2]) | (x % 2 ? v : v << 4)); break;
            case 8: r[x] = char(v); break;
            case 16: {
                r[x * 2] = char(v & 0xFF);
                r[x * 2 + 1] = char(v >> 8);
                break;
            }
            case 24:
                r[x * 3] = char(v & 0xFF);
                r[x * 3 + 1] = char((v >> 8) & 0xFF);
                r[x * 3 + 2] = char((v >> 16) & 0xFF);
                break;
            case 32:
                for (int k = 0; k < 4; ++k)
                    r[x * 4 + k] = char((v >> (8 * k)) & 0xFF);
                break;
            }
        }
        b.append(r);
    }
    return b;
}

uint32_t mix(int x, int y)
{
    // Spreads x and y over many bits so neighbouring pixels get unrelated values; callers mask the
    // result to their depth.
    return uint32_t(x * 2654435761u + y * 40503u) >> 3;
}

} // namespace

// Covers 1, 4 and 8 bits with widths below, at and past a byte or 32-bit boundary, in both row
// orders.
TEST(BmpFile, IndexedDepthsBothOrientationsOddWidths)
{
    for (int bpp : {1, 4, 8}) {
        std::vector<uint32_t> table;
        for (int i = 0; i < (1 << bpp); ++i)
            table.push_back(uint32_t(i * 0x010203 + 0x203040) & 0xFFFFFF);
        for (bool topDown : {false, true})
            for (int w : {1, 3, 7, 8, 9, 17, 33}) {
                SCOPED_TRACE(testing::Message() << bpp << " bpp, width " << w << (topDown ? " top-down" : ""));
                const int h = 3;
                // Masks each value to a valid index, e.g. 1 bit keeps only bit 0.
                auto index = [&](int x, int y) { return mix(x, y) & ((1u << bpp) - 1); };
                const QByteArray file = makeBmp({w, h, bpp, topDown}, index, table);
                QString err;
                const gdi::StdPicture pic = codecs::readBmp(file, &err);
                ASSERT_FALSE(pic.isNull()) << err.toStdString();
                EXPECT_EQ(pic.Type(), gdi::PictureType::Bitmap);
                EXPECT_EQ(pic.objectType(), gdi::OBJ_BITMAP);
                EXPECT_EQ(pic.sourceBpp(), bpp);
                EXPECT_EQ(pic.colorTable(), table);
                const int stride = ((w * bpp + 31) / 32) * 4;
                EXPECT_EQ(pic.indexStride(), stride);
                ASSERT_EQ(pic.indexRows().size(), size_t(stride * h));
                // Index rows bottom-up, packed from the high bits, padding zero.
                const QByteArray bottomUp = makeBmp({w, h, bpp, false}, index, table);
                const int off = 54 + 4 * (1 << bpp);
                EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(pic.indexRows().data()), int(pic.indexRows().size())),
                          bottomUp.mid(off));
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(pic.Handle()->pixel(x, y), table[index(x, y)]) << x << "," << y;
            }
    }
}

TEST(BmpFile, DirectDepthsAndBitFields)
{
    // Each case pairs the stored value with the 0x00RRGGBB colour the reader must give for it.
    struct Case {
        const char *name;
        BmpShape shape;
        std::function<uint32_t(int, int)> raw;      // the stored value
        std::function<uint32_t(uint32_t)> expected; // 0x00RRGGBB
    } cases[] = {
        {"24", {5, 3, 24}, [](int x, int y) { return mix(x, y) & 0xFFFFFF; }, [](uint32_t v) { return v; }},
        {"32", {5, 3, 32}, [](int x, int y) { return mix(x, y) | 0xAB000000u; },
         [](uint32_t v) { return v & 0xFFFFFF; }},
        {"16 (5-5-5)", {3, 2, 16}, [](int x, int y) { return mix(x, y) & 0x7FFF; },
         [](uint32_t v) {
             // Widens 5 bits to 8 with rounding: 31 gives 255 and 1 gives 270 / 31 = 8.
             auto s = [](uint32_t c) { return (c * 255 + 15) / 31; };
             return s((v >> 10) & 31) << 16 | s((v >> 5) & 31) << 8 | s(v & 31);
         }},
        {"16 (5-6-5 fields)", {3, 2, 16, false, 3, {0xF800, 0x07E0, 0x001F}}, [](int x, int y) { return mix(x, y) & 0xFFFF; },
         [](uint32_t v) {
             auto s5 = [](uint32_t c) { return (c * 255 + 15) / 31; };
             // Widens 6 bits to 8 with rounding: 63 gives (16065 + 31) / 63 = 255.
             auto s6 = [](uint32_t c) { return (c * 255 + 31) / 63; };
             return s5((v >> 11) & 31) << 16 | s6((v >> 5) & 63) << 8 | s5(v & 31);
         }},
        {"32 fields, RGBX order", {4, 2, 32, true, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}},
         [](int x, int y) { return mix(x, y); },
         [](uint32_t v) { return (v & 0xFF) << 16 | (v & 0xFF00) | ((v >> 16) & 0xFF); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Direct depths get no colour table, so an empty vector is passed.
        const QByteArray file = makeBmp(c.shape, c.raw, {});
        QString err;
        // Into a surface of either row order, whatever the file's.
        for (gdi::RowOrder rows : {gdi::RowOrder::BottomUp, gdi::RowOrder::TopDown}) {
            const gdi::StdPicture pic = codecs::readBmp(file, &err, rows);
            ASSERT_FALSE(pic.isNull()) << err.toStdString();
            // The requested row order decides the surface's storage order. The pixel(x, y) colours
            // must not change with it.
            EXPECT_EQ(pic.Handle()->bottomUp(), rows == gdi::RowOrder::BottomUp);
            EXPECT_EQ(pic.sourceBpp(), c.shape.bpp);
            EXPECT_TRUE(pic.colorTable().empty());
            for (int y = 0; y < c.shape.h; ++y)
                for (int x = 0; x < c.shape.w; ++x)
                    ASSERT_EQ(pic.Handle()->pixel(x, y), c.expected(c.raw(x, y))) << x << "," << y;
        }
        // This read uses the default row order. Its pixels are compared with Qt's decoding of the
        // same bytes.
        const gdi::StdPicture pic = codecs::readBmp(file, &err);
        // Qt reads the same file to the same colours (it widens 5-bit
        // channels by shifting, we scale them, so only 24 and 32 bits).
        if (c.shape.bpp == 16)
            continue;
        QImage q;
        ASSERT_TRUE(q.loadFromData(file, "BMP"));
        for (int y = 0; y < c.shape.h; ++y)
            for (int x = 0; x < c.shape.w; ++x)
                EXPECT_EQ(q.pixel(x, y) & 0xFFFFFF, pic.Handle()->pixel(x, y)) << x << "," << y;
    }
}

TEST(BmpFile, ShortColourTableAndCoreHeader)
{
    // 8 bits with only 3 colours written: the rest are black.
    std::vector<uint32_t> table = {0x112233, 0x445566, 0x778899};
    BmpShape s{4, 1, 8};
    s.tableEntries = 3;
    const gdi::StdPicture pic = codecs::readBmp(makeBmp(s, [](int x, int) { return uint32_t(x % 3); }, table));
    ASSERT_FALSE(pic.isNull());
    // The table is always extended to 2^8 entries, with the unwritten ones zero.
    ASSERT_EQ(pic.colorTable().size(), 256u);
    EXPECT_EQ(pic.colorTable()[2], 0x778899u);
    EXPECT_EQ(pic.colorTable()[3], 0u);
    EXPECT_EQ(pic.Handle()->pixel(2, 0), 0x778899u);

    // A 12-byte core header with 3-byte colours, 1 bit, 2 x 1: white, black.
    QByteArray core("BM");
    // The file size is 36 and the pixels start at 32. After the 14-byte file header come the
    // 12-byte core header, 2 three-byte colours and one 4-byte padded row.
    put32(core, 14 + 12 + 6 + 4);
    put32(core, 0);
    put32(core, 14 + 12 + 6);
    put32(core, 12);
    // Core header fields are 16 bits each: width 2, height 1, planes 1, depth 1.
    put16(core, 2);
    put16(core, 1);
    put16(core, 1);
    put16(core, 1);
    core.append(QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6));
    // 0x80 sets only bit 7, so pixel 0 is index 1 (white) and pixel 1 is index 0 (black).
    core.append(QByteArray("\x80\x00\x00\x00", 4));
    const gdi::StdPicture c = codecs::readBmp(core);
    ASSERT_FALSE(c.isNull());
    EXPECT_EQ(c.Handle()->pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(c.Handle()->pixel(1, 0), 0u);
}

// Hand-made RLE data: runs, literal pixels (with their padding), moves,
// ends of line, a run past the right edge and the end of the picture.
TEST(BmpFile, RunLengthCompressedRows)
{
    const struct {
        int bpp;
        uint32_t compression;
        std::vector<uint8_t> data; // rows bottom-up
        // Expected indices in picture order, so row 0 here is the last row decoded.
        std::vector<std::vector<int>> expected; // rows top-down
    } cases[] = {
        {8, 1,
         {2, 7, 0, 3, 1, 2, 3, 0, 0, 0, // run 7 7, literal 1 2 3 (+ pad), end of line
          0, 2, 2, 0, 3, 9, 0, 0,       // move right by 2, run 9 9 9, end of line
          7, 4, 0, 1},                  // run of 7 clipped at the edge, end of picture
         {{4, 4, 4, 4, 4}, {0, 0, 9, 9, 9}, {7, 7, 1, 2, 3}}},
        {4, 2,
         {5, 0x7A, 0, 0,                 // run 7 A 7 A 7, end of line
          0, 3, 0x12, 0x30, 2, 0x55, 0, 0, // literal 1 2 3, run 5 5, end of line
          0, 2, 1, 0, 4, 0xCD, 0, 1},   // move right by 1, run C D C D, end of picture
         {{0, 12, 13, 12, 13}, {1, 2, 3, 5, 5}, {7, 10, 7, 10, 7}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "RLE on " << c.bpp << " bits");
        std::vector<uint32_t> table;
        for (int i = 0; i < (1 << c.bpp); ++i)
            table.push_back(uint32_t(i * 0x0A0B0C + 0x010203) & 0xFFFFFF);
        const int off = 54 + 4 * (1 << c.bpp);
        // Keeps only the headers and table of a 5 x 3 file, then patches byte 30 to the case's
        // compression. The hand-made RLE stream replaces the pixel data.
        QByteArray file = makeBmp({5, 3, c.bpp}, [](int, int) { return 0u; }, table).left(off);
        file[30] = char(c.compression);
        file.append(reinterpret_cast<const char *>(c.data.data()), qsizetype(c.data.size()));
        QString err;
        const gdi::StdPicture pic = codecs::readBmp(file, &err);
        ASSERT_FALSE(pic.isNull()) << err.toStdString();
        EXPECT_EQ(pic.sourceBpp(), c.bpp);
        EXPECT_EQ(pic.colorTable(), table);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(pic.Handle()->pixel(x, y), table[size_t(c.expected[size_t(y)][size_t(x)])]) << x << "," << y;
        // The same picture written uncompressed gives the same index rows.
        const QByteArray plain = makeBmp({5, 3, c.bpp}, [&](int x, int y) { return uint32_t(c.expected[size_t(y)][size_t(x)]); }, table);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(pic.indexRows().data()), int(pic.indexRows().size())),
                  plain.mid(off));
        // Data cut short leaves the rest black, never reads past the end.
        const gdi::StdPicture cut = codecs::readBmp(file.left(off + 5), &err);
        ASSERT_FALSE(cut.isNull());
        EXPECT_EQ(cut.Handle()->pixel(0, 0), table[0]);
    }
}

TEST(BmpFile, RefusesBrokenFiles)
{
    // Every broken case below is a patched copy of a small valid file.
    const QByteArray good = makeBmp({4, 4, 24}, [](int, int) { return 0u; }, {});
    QByteArray rleTopDown = makeBmp({4, 4, 8, true}, [](int, int) { return 0u; }, std::vector<uint32_t>(256, 0));
    rleTopDown[30] = 1; // RLE8
    QByteArray rle24 = good;
    rle24[30] = 1; // RLE8 on 24 bits
    QByteArray offsetInHeader = good;
    // 40 is below 54, the end of the file and info headers.
    offsetInHeader[10] = 40; // pixels "start" inside the info header
    QByteArray offsetInMasks = makeBmp({4, 4, 32, false, 3, {0xFF0000, 0xFF00, 0xFF}}, [](int, int) { return 0u; }, {});
    // With masks the pixels start at 66 at the earliest, so 60 overlaps the masks.
    offsetInMasks[10] = 60; // between the info header and the end of the masks
    QByteArray rleBomb = makeBmp({4, 4, 8}, [](int, int) { return 0u; }, std::vector<uint32_t>(256, 0));
    rleBomb[30] = 1;
    // Patches the low two bytes of width and height to large values while the RLE data stays a few
    // bytes.
    rleBomb[18] = char(0x40); // 20000 x 20000 from a few hundred bytes
    rleBomb[19] = char(0x9C);
    rleBomb[22] = char(0x40);
    rleBomb[23] = char(0x9C);
    QByteArray zeroWidth = good;
    zeroWidth[18] = 0;
    QByteArray badDepth = good;
    // Byte 28 is the depth; 2 bits is not among the depths tested as readable.
    badDepth[28] = 2;
    QByteArray huge = good;
    huge[18] = char(0x00);
    huge[19] = char(0x00);
    huge[20] = char(0x01); // 65536 wide
    huge[22] = char(0x00);
    huge[23] = char(0x00);
    huge[24] = char(0x01); // 65536 high
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"not BM", QByteArray("PK") + good.mid(2)},
        {"truncated header", good.left(30)},
        {"truncated pixels", good.left(good.size() - 1)},
        {"RLE rows top-down", rleTopDown},
        {"RLE on 24 bits", rle24},
        {"pixel offset inside the headers", offsetInHeader},
        {"pixel offset inside the masks", offsetInMasks},
        {"RLE far too short for its size", rleBomb},
        {"zero width", zeroWidth},
        {"2 bits per pixel", badDepth},
        {"too large", huge},
    };
    // Each refusal must give both a null picture and a non-empty error text.
    for (const Case &c : cases) {
        QString err;
        const gdi::StdPicture pic = codecs::readBmp(c.bytes, &err);
        EXPECT_TRUE(pic.isNull()) << c.name;
        EXPECT_FALSE(err.isEmpty()) << c.name;
    }
    // The unpatched source file still reads, so each failure above comes from its patch.
    EXPECT_FALSE(codecs::readBmp(good).isNull());
}

TEST(BmpFile, LoadsFromAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.bmp"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Pixel value x + 2y, so (1, 1) holds 3, i.e. blue 3 with red and green zero.
    f.write(makeBmp({2, 2, 24}, [](int x, int y) { return uint32_t(x + 2 * y); }, {}));
    f.close();
    const gdi::StdPicture pic = codecs::loadBmpFile(path);
    ASSERT_FALSE(pic.isNull());
    EXPECT_EQ(pic.Handle()->pixel(1, 1), 3u);
    QString err;
    // A missing file gives a null picture and fills the error text.
    EXPECT_TRUE(codecs::loadBmpFile(dir.filePath(QStringLiteral("none.bmp")), &err).isNull());
    EXPECT_FALSE(err.isEmpty());
}

namespace {

// Writes bytes to name inside dir and returns its path. Reusing a name overwrites the previous
// file.
QString writeFile(QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    testsupport::writeFile(path, bytes);
    return path;
}

} // namespace

// Checks that readBmpRows decodes what readBmp decodes for 24 and 32 bit files of several widths,
// in both row orders.
TEST(BmpFile, RowsStraightIntoASurfaceMatchTheGeneralReader)
{
    QTemporaryDir dir;
    // Widths around the row padding, both orientations; tall enough to be
    // read in more than one piece.
    for (int bpp : {24, 32})
        for (bool topDown : {false, true})
            for (int w : {1, 2, 3, 5, 4001}) {
                // Only the 4001-wide case is tall, at 300 rows, so the file is large enough to be
                // read in several chunks.
                const int h = w == 4001 ? 300 : 7;
                SCOPED_TRACE(testing::Message() << bpp << " bpp, " << w << " x " << h << (topDown ? " top-down" : ""));
                // Sets the top byte of every stored value so the 32-bit case has non-zero data in
                // its unused byte.
                const QByteArray file = makeBmp({w, h, bpp, topDown}, [](int x, int y) { return mix(x, y) | 0xCD000000u; }, {});
                const QString path = writeFile(dir, QStringLiteral("a.bmp"), file);
                std::vector<uint32_t> surface;
                int gotW = 0, gotH = 0;
                ASSERT_EQ(codecs::readBmpRows(path,
                                              [&](int width, int height) {
                                                  gotW = width;
                                                  gotH = height;
                                                  // Fills with a marker value so any pixel the reader
                                                  // leaves unwritten fails the comparison. It returns
                                                  // the buffer as bytes, one 32-bit word per pixel.
                                                  surface.assign(size_t(width) * height, 0xEEEEEEEEu);
                                                  return reinterpret_cast<uint8_t *>(surface.data());
                                              }),
                          codecs::BmpRows::Done);
                ASSERT_EQ(gotW, w);
                ASSERT_EQ(gotH, h);
                const gdi::StdPicture pic = codecs::readBmp(file);
                // Stored bottom row first; the general reader's rows are top-down.
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(surface[size_t(h - 1 - y) * w + x], pic.Handle()->pixel(x, y)) << x << "," << y;
            }
}

// readBmpRows must return Other, never Failed, for anything outside its fast path, and must not
// call the allocator. That includes missing and malformed files.
TEST(BmpFile, RowsStraightIntoASurfaceLeaveOtherFilesToTheGeneralReader)
{
    QTemporaryDir dir;
    const QByteArray good = makeBmp({4, 4, 24}, [](int, int) { return 0x123456u; }, {});
    QByteArray offsetInHeader = good;
    offsetInHeader[10] = 40;
    QByteArray hugeHeader = good;
    // Bytes 14 to 17 make the header size 0xFFFFFFF8.
    hugeHeader[14] = char(0xF8); // a header size that wraps when added to
    hugeHeader[15] = hugeHeader[16] = hugeHeader[17] = char(0xFF);
    QByteArray huge = good;
    // Only byte 20 is patched, the third byte of the width, so it becomes 65536 wide.
    huge[20] = char(0x01); // 65536 wide
    huge[24] = char(0x01); // 65536 high
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"8 bits", makeBmp({4, 4, 8}, [](int, int) { return 1u; }, std::vector<uint32_t>(256, 0))},
        {"16 bits", makeBmp({4, 4, 16}, [](int, int) { return 1u; }, {})},
        {"bit fields", makeBmp({4, 2, 32, false, 3, {0xFF, 0xFF00, 0xFF0000}}, [](int, int) { return 1u; }, {})},
        {"truncated pixels", good.left(good.size() - 1)},
        {"truncated header", good.left(30)},
        {"pixel offset inside the header", offsetInHeader},
        {"header size beyond the file", hugeHeader},
        {"too large", huge},
        {"not BM", QByteArray("PK") + good.mid(2)},
        {"empty", QByteArray()},
    };
    for (const Case &c : cases) {
        bool asked = false;
        const QString path = writeFile(dir, QStringLiteral("b.bmp"), c.bytes);
        EXPECT_EQ(codecs::readBmpRows(path,
                                      [&](int, int) {
                                          asked = true;
                                          return nullptr;
                                      }),
                  codecs::BmpRows::Other)
            << c.name;
        // The allocator callback must run only once the file is known to be readable.
        EXPECT_FALSE(asked) << c.name;
    }
    EXPECT_EQ(codecs::readBmpRows(dir.filePath(QStringLiteral("none.bmp")), [](int, int) { return nullptr; }),
              codecs::BmpRows::Other);
    // A readable file without memory for it fails.
    const QString path = writeFile(dir, QStringLiteral("c.bmp"), good);
    // Failed is reserved for a file the fast path accepts but cannot get a buffer for; here the
    // allocator returns null.
    EXPECT_EQ(codecs::readBmpRows(path, [](int, int) -> uint8_t * { return nullptr; }), codecs::BmpRows::Failed);
}
