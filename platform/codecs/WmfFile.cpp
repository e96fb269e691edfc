#include "platform/codecs/WmfFile.h"

#include "platform/codecs/BmpFile.h"

namespace codecs {

namespace {

void put16(QByteArray &b, int v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void put32(QByteArray &b, qint64 v)
{
    put16(b, int(v & 0xFFFF));
    put16(b, int((v >> 16) & 0xFFFF));
}

// A record: its size in 16-bit words, its function, its parameters.
void record(QByteArray &out, int function, const QByteArray &params)
{
    put32(out, 3 + params.size() / 2);
    put16(out, function);
    out += params;
}

} // namespace

QByteArray encodeWmf(const QImage &image, QString *error)
{
    const int w = image.width(), h = image.height();
    if (image.isNull() || w > 32767 || h > 32767) {
        if (error)
            *error = QStringLiteral("A metafile holds at most 32767 by 32767 pixels");
        return {};
    }
    // 72 units an inch: one unit is one pixel at the usual screen density
    // of readers that assume 72.
    QByteArray placeable;
    put32(placeable, 0x9AC6CDD7);
    put16(placeable, 0);
    for (int v : {0, 0, w, h})
        put16(placeable, v);
    put16(placeable, 72);
    put32(placeable, 0);
    int sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= uint8_t(placeable[i]) | (uint8_t(placeable[i + 1]) << 8);
    put16(placeable, sum);

    QByteArray records;
    QByteArray p;
    put16(p, 0); // y first
    put16(p, 0);
    record(records, 0x020B, p); // SETWINDOWORG
    p.clear();
    put16(p, h);
    put16(p, w);
    record(records, 0x020C, p); // SETWINDOWEXT
    p.clear();
    put32(p, 0x00CC0020); // SRCCOPY
    put16(p, 0);          // DIB_RGB_COLORS
    for (int v : {h, w, 0, 0, h, w, 0, 0}) // source h, w, y, x; target h, w, y, x
        put16(p, v);
    p += packedDib24(image);
    if (p.size() % 2)
        p.append('\0');
    const qint64 largest = 3 + p.size() / 2;
    record(records, 0x0F43, p); // STRETCHDIB
    record(records, 0x0000, {}); // end

    QByteArray header;
    put16(header, 1);      // in memory
    put16(header, 9);      // header words
    put16(header, 0x0300); // version
    put32(header, (18 + records.size()) / 2);
    put16(header, 0); // objects
    put32(header, largest);
    put16(header, 0);
    return placeable + header + records;
}

} // namespace codecs
