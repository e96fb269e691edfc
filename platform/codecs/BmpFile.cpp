/*
 * Reads and writes BMP data. readBmp checks the headers against the size limits and keeps pictures
 * of 8 bits or fewer as a colour table plus bottom-up index rows, with run-length data going
 * through decodeRle. It converts wider pixels into the 32-bit rows of a blank picture's surface.
 * loadBmpFile and readPackedDib only gather bytes for readBmp, while readBmpRows streams plain 24-
 * and 32-bit files into memory the caller supplies. packedDib24 and writeBmp24 produce 24-bit
 * bottom-up rows through the shared header and row helpers.
 */
#include "platform/codecs/BmpFile.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/codecs/PictureLimits.h"
#include "platform/gdi/PixelPrefault.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <vector>

namespace codecs {

namespace {

// Little-endian reads; the caller makes sure the bytes exist.
uint16_t u16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t *p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

gdi::StdPicture fail(QString *error, const char *why)
{
    if (error)
        *error = QString::fromLatin1(why);
    return {};
}

// Shift and width of a bit-field mask.
struct Field {
    int shift = 0;
    int bits = 0;
    uint32_t mask = 0;
    // Gives the channel as 8 bits. Fields of 8 bits or more keep their top 8 bits, and narrower
    // ones are scaled with rounding: a 5-bit 31 gives (31 * 255 + 15) / 31 = 255, and 16 gives
    // 132. A zero mask gives 0.
    uint8_t get(uint32_t v) const
    {
        if (!bits)
            return 0;
        const uint32_t x = (v & mask) >> shift;
        if (bits >= 8)
            return uint8_t(x >> (bits - 8));
        // Scale up to 8 bits.
        const uint32_t maxv = (1u << bits) - 1;
        return uint8_t((x * 255 + maxv / 2) / maxv);
    }
};

// The shift is the position of the lowest set bit, and the width is the run of set bits above it;
// 0x03E0 gives shift 5 and bits 5.
Field field(uint32_t mask)
{
    Field f;
    f.mask = mask;
    if (!mask)
        return f;
    while (!((mask >> f.shift) & 1))
        ++f.shift;
    // The bound at bit 31 ends the count when a run reaches the top bit.
    while (f.shift + f.bits < 32 && ((mask >> (f.shift + f.bits)) & 1))
        ++f.bits;
    return f;
}

} // namespace

bool looksLikeBmp(const QByteArray &bytes)
{
    // 26 bytes cover the offset and header-size fields read first, and every core-header field up
    // to the bits per pixel at offset 24.
    return bytes.size() >= 26 && bytes[0] == 'B' && bytes[1] == 'M';
}

namespace {

// RLE8 (bpp 8) or RLE4 (bpp 4) data into packed index rows, bottom-up as
// the file stores them. Pixels the data skips stay at index 0; data that
// ends early leaves the rest so.
std::vector<uint8_t> decodeRle(const uint8_t *d, int64_t size, int64_t at, int64_t width, int64_t height, int bpp,
                               int64_t stride)
{
    std::vector<uint8_t> rows(size_t(stride * height), 0);
    // Drops pixels outside the picture, which deltas and long runs can reach; at 4 bits the even
    // pixel takes the high nibble.
    auto put = [&](int64_t x, int64_t y, uint8_t v) {
        if (x >= width || y >= height)
            return;
        uint8_t *r = &rows[size_t(y * stride)];
        if (bpp == 8)
            r[x] = v;
        else if (x % 2 == 0)
            r[x / 2] = uint8_t((r[x / 2] & 0x0F) | (v << 4));
        else
            r[x / 2] = uint8_t((r[x / 2] & 0xF0) | (v & 0x0F));
    };
    int64_t x = 0, y = 0;
    // Each step reads a two-byte pair: a nonzero count with a colour, or a zero then an escape
    // code. Decoding stops when fewer than two bytes remain or every row is filled.
    while (at + 2 <= size && y < height) {
        const int n = d[at], c = d[at + 1];
        at += 2;
        if (n > 0) { // a run of n pixels
            for (int i = 0; i < n; ++i, ++x)
                put(x, y, bpp == 8 ? uint8_t(c) : uint8_t(i % 2 == 0 ? c >> 4 : c & 0x0F));
        } else if (c == 0) { // end of line
            x = 0;
            ++y;
        } else if (c == 1) { // end of picture
            break;
        } else if (c == 2) { // move right and up
            // A delta needs two more bytes. Since rows are bottom-up, its y step moves up the
            // picture.
            if (at + 2 > size)
                break;
            x += d[at];
            y += d[at + 1];
            at += 2;
        } else { // c pixels as they are, padded to a 16-bit boundary
            // Three pixels take 3 bytes at 8 bits plus one pad byte, so the next pair starts even;
            // at 4 bits they take 2 bytes and no pad.
            const int64_t bytes = bpp == 8 ? c : (c + 1) / 2;
            if (at + bytes > size)
                break;
            for (int i = 0; i < c; ++i, ++x)
                put(x, y, bpp == 8 ? d[at + i] : uint8_t(i % 2 == 0 ? d[at + i / 2] >> 4 : d[at + i / 2] & 0x0F));
            at += bytes + (bytes & 1);
        }
    }
    return rows;
}

} // namespace

gdi::StdPicture readBmp(const QByteArray &bytes, QString *error, gdi::RowOrder rows)
{
    const auto *d = reinterpret_cast<const uint8_t *>(bytes.constData());
    const qint64 size = bytes.size();
    if (!looksLikeBmp(bytes))
        return fail(error, "not a BMP file");
    const uint32_t offBits = u32(d + 10);
    const uint32_t hdrSize = u32(d + 14);
    // The whole declared header must lie inside the bytes before its fields are read.
    if (hdrSize < 12 || 14 + qint64(hdrSize) > size)
        return fail(error, "truncated header");
    int64_t width, height;
    int bpp;
    uint32_t compression = 0, clrUsed = 0;
    const bool core = hdrSize == 12;
    if (core) {
        width = u16(d + 18);
        height = int16_t(u16(d + 20));
        bpp = u16(d + 24);
    } else {
        if (hdrSize < 40)
            return fail(error, "unsupported header");
        width = int32_t(u32(d + 18));
        height = int32_t(u32(d + 22));
        bpp = u16(d + 28);
        compression = u32(d + 30);
        clrUsed = u32(d + 46);
    }
    // A negative height means the first stored row is the top one.
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return fail(error, "bad size");
    // Both sides are at most kMaxSide and held in 64 bits, so the product cannot overflow.
    if (width * height > kMaxPixels)
        return fail(error, "too large");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return fail(error, "unsupported bits per pixel");
    // 0 none, 1 RLE8, 2 RLE4, 3 bit fields, 6 alpha bit fields.
    const bool bitFields = compression == 3 || compression == 6;
    const bool rle = (compression == 1 && bpp == 8) || (compression == 2 && bpp == 4);
    if (compression != 0 && !rle && !(bitFields && (bpp == 16 || bpp == 32)))
        return fail(error, "unsupported compression");
    if (rle && topDown)
        return fail(error, "compressed rows must run bottom-up");
    // With bit fields and a header shorter than 52 bytes, the three masks follow the header as 12
    // more bytes. A 40-byte header gives 14 + 40 + 12 = 66, the least offBits allowed.
    const qint64 headersEnd = 14 + qint64(hdrSize) + (bitFields && hdrSize < 52 ? 12 : 0);
    if (qint64(offBits) < headersEnd)
        return fail(error, "pixel data overlaps the headers");

    // Rows are padded to 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes.
    const int64_t stride = ((width * bpp + 31) / 32) * 4;
    if (offBits > size)
        return fail(error, "truncated pixel data");
    if (rle) {
        // A run of at most 255 pixels takes two bytes: a file this short
        // cannot hold the picture it declares.
        if (width * height > (int64_t(1) << 22) && (size - offBits) * kMaxRlePixelsPerByte < width * height)
            return fail(error, "damaged: too little data for the picture's size");
    } else if (int64_t(offBits) + stride * height > size) {
        return fail(error, "truncated pixel data");
    }
    const uint8_t *pixels = d + offBits;

    if (bpp <= 8) {
        // The table has an entry for every index the depth allows, so no index reaches past it;
        // entries the file does not give stay 0.
        const int n = 1 << bpp;
        const int entrySize = core ? 3 : 4;
        const qint64 tableAt = 14 + hdrSize;
        // clrUsed counts the entries given when it is nonzero and smaller than the full table. The
        // core header has no such field and always gives all of them.
        int entries = int(clrUsed && clrUsed < uint32_t(n) ? clrUsed : n);
        if (core)
            entries = n;
        std::vector<uint32_t> table(size_t(n), 0);
        for (int i = 0; i < entries; ++i) {
            const qint64 at = tableAt + qint64(i) * entrySize;
            if (at + 3 > offBits || at + 3 > size)
                break;
            // Entries are stored blue, green, red and packed as 0x00RRGGBB; the fourth byte of
            // info-header entries is not read.
            table[size_t(i)] = uint32_t(d[at]) | (uint32_t(d[at + 1]) << 8) | (uint32_t(d[at + 2]) << 16);
        }
        if (rle)
            return gdi::StdPicture::fromIndexed(int(width), int(height), bpp, std::move(table),
                                                decodeRle(d, size, offBits, width, height, bpp, stride));
        // Index rows bottom-up, as the picture object keeps them.
        std::vector<uint8_t> rows(size_t(stride * height));
        for (int64_t y = 0; y < height; ++y) {
            // The picture's row 0 is the bottom one; a top-down file holds it last.
            const int64_t src = topDown ? height - 1 - y : y;
            std::memcpy(&rows[size_t(y * stride)], pixels + src * stride, size_t(stride));
        }
        // Zero the padding bits, so the rows compare by bytes.
        const int64_t used = (width * bpp + 7) / 8;
        const int tailBits = int((width * bpp) % 8);
        for (int64_t y = 0; y < height; ++y) {
            uint8_t *r = &rows[size_t(y * stride)];
            if (tailBits)
                r[used - 1] &= uint8_t(0xFF << (8 - tailBits));
            std::memset(r + used, 0, size_t(stride - used));
        }
        return gdi::StdPicture::fromIndexed(int(width), int(height), bpp, std::move(table), std::move(rows));
    }

    Field fr, fg, fb;
    if (bitFields) {
        uint32_t m[3];
        for (int i = 0; i < 3; ++i)
            m[i] = u32(d + 54 + 4 * i);
        fr = field(m[0]);
        fg = field(m[1]);
        fb = field(m[2]);
    } else if (bpp == 16) {
        // 16 bits without bit fields means 5 bits each of red, green and blue.
        fr = field(0x7C00);
        fg = field(0x03E0);
        fb = field(0x001F);
    }
    // Straight into the picture's surface.
    gdi::StdPicture picture = gdi::StdPicture::blank(int(width), int(height), bpp, rows);
    if (picture.isNull())
        return fail(error, "out of memory");
    gdi::Bitmap &surface = *picture.Handle();
    // In stored order, so that a surface in the file's order is written
    // front to back, faulted in ahead of the writes.
    gdi::PixelPrefault prefault;
    prefault.start(surface.bits(), surface.byteSize(), false);
    // storedRow gives the top-counted y of the row-th row in memory, and src is the file row
    // holding it. In a bottom-up file, top row y sits at file row height - 1 - y.
    for (int64_t row = 0; row < height; ++row) {
        const int64_t y = surface.storedRow(int(row)); // counted from the top
        const int64_t src = topDown ? y : height - 1 - y;
        const uint8_t *in = pixels + src * stride;
        uint32_t *out = reinterpret_cast<uint32_t *>(surface.scanLine(int(y)));
        if (bpp == 24) {
            for (int64_t x = 0; x < width; ++x, in += 3)
                out[x] = uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16);
        } else if (bpp == 32 && !bitFields) {
            // The fourth byte is cleared, so any alpha in the file is ignored.
            for (int64_t x = 0; x < width; ++x)
                out[x] = u32(in + x * 4) & 0x00FFFFFFu;
        } else {
            for (int64_t x = 0; x < width; ++x) {
                const uint32_t v = bpp == 16 ? u16(in + x * 2) : u32(in + x * 4);
                out[x] = uint32_t(fb.get(v)) | (uint32_t(fg.get(v)) << 8) | (uint32_t(fr.get(v)) << 16);
            }
        }
    }
    return picture;
}

namespace {

void put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Padded 24-bit row: width 5 gives (120 + 31) / 32 * 4 = 16 bytes, 15 of pixels and 1 of padding.
qint64 stride24(int width) { return ((qint64(width) * 24 + 31) / 32) * 4; }

// The 40-byte info header of a 24-bit picture without compression.
void infoHeader24(uint8_t *d, int width, int height, int xPerMeter, int yPerMeter)
{
    // Zeroing leaves compression and the colour counts at 0: no compression and no colour table.
    std::memset(d, 0, 40);
    put32(d, 40);
    put32(d + 4, uint32_t(width));
    put32(d + 8, uint32_t(height));
    d[12] = 1;  // planes
    d[14] = 24; // bits per pixel
    put32(d + 20, uint32_t(stride24(width) * height));
    put32(d + 24, uint32_t(xPerMeter));
    put32(d + 28, uint32_t(yPerMeter));
}

// One row of 32-bit pixels as blue, green, red.
void row24(const QRgb *in, int width, uint8_t *o)
{
    for (int x = 0; x < width; ++x, o += 3) {
        o[0] = uint8_t(qBlue(in[x]));
        o[1] = uint8_t(qGreen(in[x]));
        o[2] = uint8_t(qRed(in[x]));
    }
}

} // namespace

QByteArray packedDib24(const QImage &source)
{
    // The whole picture is converted first, then output row y comes from picture row h - 1 - y. A
    // null picture gives only the header.
    const QImage img = source.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    const qint64 stride = stride24(w);
    QByteArray out(40 + qsizetype(stride * h), '\0');
    auto *d = reinterpret_cast<uint8_t *>(out.data());
    infoHeader24(d, w, h, 0, 0);
    for (int y = 0; y < h; ++y)
        row24(reinterpret_cast<const QRgb *>(img.constScanLine(h - 1 - y)), w, d + 40 + y * stride);
    return out;
}

bool writeBmp24(const QImage &image, const std::function<bool(const char *data, qint64 size)> &write)
{
    const int w = image.width(), h = image.height();
    const qint64 stride = stride24(w);
    // The brace initializer zeroes the reserved fields. The 14-byte file header plus the 40-byte
    // info header put the pixels at offset 54.
    uint8_t head[54] = {'B', 'M'};
    put32(head + 2, uint32_t(54 + stride * h));
    put32(head + 10, 54);
    infoHeader24(head + 14, w, h, image.dotsPerMeterX(), image.dotsPerMeterY());
    if (!write(reinterpret_cast<const char *>(head), sizeof head))
        return false;
    // About a megabyte of rows at a time, from the bottom. A 32-bit pixel
    // gives its colour bytes as they are, as Qt's conversion does; any other
    // format is converted by Qt a band at a time.
    const bool direct = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
    // A band is 1 MiB divided by the row size, kept between 1 and the picture height: width 1000
    // gives stride 3000 and 349 rows.
    const int bandRows = int(std::clamp<qint64>((qint64(1) << 20) / std::max<qint64>(stride, 1), 1, std::max(h, 1)));
    // The padding bytes are never written, so they stay zero in every band.
    std::vector<char> out(size_t(stride) * size_t(bandRows), 0);
    for (int end = h; end > 0; end -= bandRows) {
        const int first = std::max(0, end - bandRows);
        QImage band;
        if (!direct) {
            QImage rows(image.constScanLine(first), w, end - first, image.bytesPerLine(), image.format());
            rows.setColorTable(image.colorTable());
            band = rows.convertToFormat(QImage::Format_RGB888);
        }
        for (int y = end - 1; y >= first; --y) {
            // Within a band the lowest row goes first, keeping the whole output bottom-up.
            auto *o = reinterpret_cast<uint8_t *>(out.data()) + size_t(end - 1 - y) * size_t(stride);
            if (direct) {
                row24(reinterpret_cast<const QRgb *>(image.constScanLine(y)), w, o);
            } else {
                const uint8_t *in = band.constScanLine(y - first);
                for (int x = 0; x < w; ++x, o += 3, in += 3) {
                    // RGB888 holds red, green, blue; the file wants them reversed.
                    o[0] = in[2];
                    o[1] = in[1];
                    o[2] = in[0];
                }
            }
        }
        if (!write(out.data(), qint64(end - first) * stride))
            return false;
    }
    return true;
}

gdi::StdPicture readPackedDib(const QByteArray &info, const QByteArray &bits, QString *error)
{
    // Builds the 14-byte file header: file size, four reserved zero bytes, and a pixel offset just
    // past info. For example, 1064 bytes of info give 14 + 1064 = 1078.
    QByteArray file("BM");
    const qint64 offset = 14 + info.size();
    auto put32 = [&file](qint64 v) {
        for (int i = 0; i < 4; ++i)
            file.append(char((v >> (8 * i)) & 0xFF));
    };
    put32(offset + bits.size());
    put32(0);
    put32(offset);
    return readBmp(file + info + bits, error);
}

BmpRows readBmpRows(const QString &path, const std::function<uint8_t *(int width, int height)> &surface)
{
    if (!isPlainFileOrMissing(path))
        return BmpRows::Other;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return BmpRows::Other;
    // The same limits as readBmp; anything unusual goes the general way.
    uint8_t h[54];
    const qint64 size = f.size();
    if (f.read(reinterpret_cast<char *>(h), 54) != 54 || h[0] != 'B' || h[1] != 'M')
        return BmpRows::Other;
    const uint32_t offBits = u32(h + 10), hdrSize = u32(h + 14), compression = u32(h + 30);
    const int64_t width = int32_t(u32(h + 18)), signedHeight = int32_t(u32(h + 22));
    const int bpp = u16(h + 28);
    const bool topDown = signedHeight < 0;
    const int64_t height = topDown ? -signedHeight : signedHeight;
    // Only uncompressed 24- and 32-bit files with an info header pass. Anything else, bit fields
    // included, returns Other before memory is asked for.
    if (hdrSize < 40 || compression != 0 || (bpp != 24 && bpp != 32) || width <= 0 || height <= 0 ||
        width > kMaxSide || height > kMaxSide || width * height > kMaxPixels || offBits < 14 + int64_t(hdrSize))
        return BmpRows::Other;
    const int64_t stride = ((width * bpp + 31) / 32) * 4;
    if (size > kMaxFileBytes || int64_t(offBits) + stride * height > size || !f.seek(offBits))
        return BmpRows::Other;
    // Once memory has been asked for, problems return Failed rather than Other.
    uint8_t *bits = surface(int(width), int(height));
    if (!bits)
        return BmpRows::Failed;
    // About a megabyte of file rows at a time.
    const int64_t rowsPerRead = std::max<int64_t>(1, (int64_t(1) << 20) / stride);
    std::vector<uint8_t> buffer(size_t(stride * std::min(rowsPerRead, height)));
    for (int64_t y0 = 0; y0 < height; y0 += rowsPerRead) {
        const int64_t n = std::min(rowsPerRead, height - y0);
        if (f.read(reinterpret_cast<char *>(buffer.data()), stride * n) != stride * n)
            return BmpRows::Failed;
        for (int64_t k = 0; k < n; ++k) {
            const int64_t fileRow = y0 + k;
            // The surface keeps the bottom row first, as a bottom-up file does; a top-down file's
            // first row is stored last.
            const int64_t stored = topDown ? height - 1 - fileRow : fileRow;
            const uint8_t *in = buffer.data() + k * stride;
            uint32_t *out = reinterpret_cast<uint32_t *>(bits + size_t(stored) * size_t(width) * 4);
            if (bpp == 24) {
                int64_t x = 0;
                // Four pixels from three little-endian words.
                for (; x + 4 <= width; x += 4, in += 12) {
                    // For bytes b0 to b11: pixel 1 is w0's top byte b3 plus w1's low bytes b4 and
                    // b5. Pixel 2 is b6 and b7 from w1 plus b8 from w2, and pixel 3 is w2's top
                    // three bytes.
                    uint32_t w[3];
                    std::memcpy(w, in, 12);
                    out[x] = w[0] & 0xFFFFFFu;
                    out[x + 1] = (w[0] >> 24) | ((w[1] & 0xFFFFu) << 8);
                    out[x + 2] = (w[1] >> 16) | ((w[2] & 0xFFu) << 16);
                    out[x + 3] = w[2] >> 8;
                }
                for (; x < width; ++x, in += 3)
                    out[x] = uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16);
            } else {
                for (int64_t x = 0; x < width; ++x)
                    out[x] = u32(in + x * 4) & 0x00FFFFFFu;
            }
        }
    }
    return BmpRows::Done;
}

// Reads the whole file into memory, then hands it to readBmp with the requested row order.
gdi::StdPicture loadBmpFile(const QString &path, QString *error, gdi::RowOrder rows)
{
    if (!isPlainFileOrMissing(path))
        return fail(error, "not a plain file");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(error, "cannot open the file");
    return readBmp(f.readAll(), error, rows);
}

} // namespace codecs
