/*
 * Decodes the bytes of a TGA file into a QImage. The header is read and checked first: picture
 * kind, depth, map entry size and dimensions against the shared limits. A trailing version 2
 * footer is cut off before anything else. The code then reads the colour map and checks that the
 * remaining bytes could hold every declared pixel before it allocates the image. Pixels are
 * decoded one row at a time into a scratch row, either plain or from run-length packets whose
 * state carries across rows, and each row is then copied to the scanline and direction the
 * descriptor asks for.
 */
#include "platform/codecs/TgaFile.h"

#include "platform/codecs/CodecError.h"
#include "platform/codecs/PictureLimits.h"

#include <vector>

namespace codecs {

namespace {

constexpr int kHeaderBytes = 18;
constexpr int kFooterBytes = 26;

// Reads a little-endian 16-bit value.
int u16(const uchar *p) { return p[0] | (p[1] << 8); }

// One pixel of `bytes` bytes (1 to 4, little-endian) as a colour.
QRgb colour(const uchar *p, int bytes, bool alpha)
{
    switch (bytes) {
    case 1: return qRgb(p[0], p[0], p[0]);
    case 2: {
        const int v = u16(p);
        // Widens five bits to eight by repeating the top bits in the low ones, so 31 becomes 248|7
        // = 255 and 16 becomes 128|4 = 132.
        const auto five = [](int c) { return (c << 3) | (c >> 2); };
        // With alpha on, a clear top bit makes the pixel fully transparent.
        return qRgba(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31), alpha && !(v & 0x8000) ? 0 : 255);
    }
    case 3: return qRgb(p[2], p[1], p[0]);
    default: return qRgba(p[2], p[1], p[0], alpha ? p[3] : 255);
    }
}

QImage fail(QString *error, const QString &why)
{
    setError(error, why);
    return {};
}

} // namespace

QImage decodeTga(const QByteArray &bytes, QString *error)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    qint64 size = bytes.size();
    if (size < kHeaderBytes)
        return fail(error, QStringLiteral("Damaged file: too short for a TGA header"));
    const int idLength = data[0], mapType = data[1], type = data[2];
    const int mapFirst = u16(data + 3), mapLength = u16(data + 5), mapEntryBits = data[7];
    const int width = u16(data + 12), height = u16(data + 14), depth = data[16], descriptor = data[17];
    // The version 2 footer ends the file; no pixel lies in it.
    if (size >= kHeaderBytes + kFooterBytes && bytes.endsWith(QByteArrayView("TRUEVISION-XFILE.\0", 18)))
        size -= kFooterBytes;
    // Types 9 to 11 are the run-length forms of 1 to 3. Type 0, types 4 to 8 and types above 11
    // give a kind outside 1..3 and are rejected below.
    const bool rle = type >= 9;
    const int kind = rle ? type - 8 : type; // 1 colour-mapped, 2 true colour, 3 grey
    const bool mapped = kind == 1;
    if (mapType > 1 || kind < 1 || kind > 3 || (mapped && mapType != 1))
        return fail(error, QStringLiteral("Not a TGA picture of a known kind"));
    const bool depthOk = mapped ? (depth == 8 || depth == 16)
                         : kind == 2 ? (depth == 15 || depth == 16 || depth == 24 || depth == 32)
                                     : depth == 8;
    const bool mapEntryOk = mapEntryBits == 15 || mapEntryBits == 16 || mapEntryBits == 24 || mapEntryBits == 32;
    if (!depthOk || (mapped && !mapEntryOk))
        return fail(error, QStringLiteral("Unsupported TGA pixel depth"));
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || qint64(width) * height > kMaxPixels)
        return fail(error, QStringLiteral("Picture too large or empty"));

    const int pixelBytes = (depth + 7) / 8;
    const int sourceBits = mapped ? mapEntryBits : depth; // the bits a colour is stored in
    // Alpha needs nonzero attribute bits in the descriptor's low nibble and a stored colour of 16
    // or 32 bits. For mapped pictures that is the map entry's size, not the index size.
    const bool alpha = (descriptor & 0x0F) != 0 && (sourceBits == 16 || sourceBits == 32);
    qint64 pos = kHeaderBytes + idLength;
    std::vector<QRgb> map;
    if (mapType == 1) {
        const int entryBytes = (mapEntryBits + 7) / 8;
        // The map's bytes are checked against the file size before any entry is read, even when
        // the map goes unused.
        if (pos + qint64(mapLength) * entryBytes > size)
            return fail(error, QStringLiteral("Damaged file: the colour map runs past the end of the file"));
        // A true-colour or grey picture may carry a map its pixels do not use.
        if (mapped) {
            map.reserve(size_t(mapLength));
            for (int i = 0; i < mapLength; ++i)
                map.push_back(colour(data + pos + qint64(i) * entryBytes, entryBytes, alpha));
        }
        pos += qint64(mapLength) * entryBytes;
    }

    // The pixel data must be able to hold the picture before its memory is taken:
    // a run packet holds at most 128 pixels.
    const qint64 pixels = qint64(width) * height;
    const qint64 left = size - pos;
    // Each run packet costs at least one header byte plus one pixel and yields at most 128 pixels.
    // So 400 bytes of 24-bit RLE data can give at most 400/4*128 = 12800 pixels.
    if (rle ? left / (1 + pixelBytes) * 128 < pixels : left / pixelBytes < pixels)
        return fail(error, QStringLiteral("Damaged file: too small for the picture it declares"));
    QImage out(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        return fail(error, QStringLiteral("Out of memory"));

    const auto pixel = [&](const uchar *p) {
        if (!mapped)
            return colour(p, pixelBytes, alpha);
        // Indexes are stored relative to mapFirst. An index below it or past the map gives black
        // instead of failing.
        const int index = (pixelBytes == 1 ? p[0] : u16(p)) - mapFirst;
        return index >= 0 && index < int(map.size()) ? map[size_t(index)] : qRgb(0, 0, 0);
    };
    const bool rightToLeft = descriptor & 0x10, topDown = descriptor & 0x20;
    std::vector<QRgb> row(static_cast<size_t>(width));
    // runLeft, repeat and repeated keep a packet's state when it ends past the row's last pixel.
    int runLeft = 0; // pixels left in the current packet (runs may cross rows)
    bool repeat = false;
    QRgb repeated = 0;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            if (!rle) {
                row[size_t(c)] = pixel(data + pos);
                pos += pixelBytes;
                continue;
            }
            if (runLeft == 0) {
                // Every packet header and literal pixel read is bounded by size, because the
                // earlier total check only proves the data could be large enough, not that the
                // packets fit.
                if (pos >= size)
                    return fail(error, QStringLiteral("Damaged file: the pixels run past the end of the file"));
                repeat = data[pos] & 0x80;
                runLeft = (data[pos] & 0x7F) + 1;
                ++pos;
                if (repeat) {
                    if (pos + pixelBytes > size)
                        return fail(error, QStringLiteral("Damaged file: the pixels run past the end of the file"));
                    repeated = pixel(data + pos);
                    pos += pixelBytes;
                }
            }
            if (repeat) {
                row[size_t(c)] = repeated;
            } else {
                if (pos + pixelBytes > size)
                    return fail(error, QStringLiteral("Damaged file: the pixels run past the end of the file"));
                row[size_t(c)] = pixel(data + pos);
                pos += pixelBytes;
            }
            --runLeft;
        }
        // Without bit 5 set, the first decoded row goes to the bottom scanline.
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(topDown ? r : height - 1 - r));
        for (int c = 0; c < width; ++c)
            line[rightToLeft ? width - 1 - c : c] = row[size_t(c)];
    }
    return out;
}

} // namespace codecs
