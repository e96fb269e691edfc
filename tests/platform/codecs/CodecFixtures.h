#pragma once
// Files the codec tests make at run time: hostile ones of a few kilobytes,
// and pictures large enough to take the decoders a while.
#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QtEndian>
#include <QtGlobal>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace fixtures {

// Little-endian 16-bit words, as WMF records are made of.
inline void put16(QByteArray &b, int v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

inline void putBe16(QByteArray &b, int v)
{
    b.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
}

inline void putBe32(QByteArray &b, qint64 v)
{
    putBe16(b, int((v >> 16) & 0xFFFF));
    putBe16(b, int(v & 0xFFFF));
}

// A placeable WMF of w x h units at 72 units an inch: records of (function,
// words), then the end record.
inline QByteArray wmf(int w, int h, const std::vector<std::pair<int, std::vector<int>>> &records)
{
    QByteArray head;
    for (int v : {0xCDD7, 0x9AC6, 0, 0, 0, w, h, 72, 0, 0})
        put16(head, v);
    int sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= uint8_t(head[i]) | (uint8_t(head[i + 1]) << 8);
    put16(head, sum);
    QByteArray body;
    for (const auto &[function, words] : records) {
        const int size = 3 + int(words.size());
        put16(body, size & 0xFFFF);
        put16(body, size >> 16);
        put16(body, function);
        for (int v : words)
            put16(body, v);
    }
    for (int v : {3, 0, 0})
        put16(body, v);
    QByteArray meta;
    const int words = (18 + int(body.size())) / 2;
    for (int v : {1, 9, 0x0300, words & 0xFFFF, words >> 16, 1, 7, 0, 0})
        put16(meta, v);
    return head + meta + body;
}

// A WMF of side x side (8000 unless said) filling its whole area red 4,000
// times over.
inline QByteArray fourThousandRectanglesWmf(int side = 8000)
{
    std::vector<std::pair<int, std::vector<int>>> records = {
        {0x020B, {0, 0}}, {0x020C, {side, side}}, {0x02FC, {0, 0x00FF, 0, 0}}, {0x012D, {0}}};
    for (int i = 0; i < 4000; ++i)
        records.push_back({0x041B, {side, side, 0, 0}});
    return wmf(side, side, records);
}

// EMF records: type, then 32-bit values; the size is filled in.
inline QByteArray rec(uint32_t type, const std::vector<int32_t> &values, const QByteArray &tail = {})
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
inline QByteArray emf(int w, int h, const std::vector<QByteArray> &records, int handles = 4)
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

// 16-bit points (x, y) as records carry them.
inline QByteArray points16(const std::vector<QPoint> &points)
{
    QByteArray b(qsizetype(points.size()) * 4, '\0');
    for (size_t i = 0; i < points.size(); ++i) {
        qToLittleEndian<qint16>(qint16(points[i].x()), b.data() + i * 4);
        qToLittleEndian<qint16>(qint16(points[i].y()), b.data() + i * 4 + 2);
    }
    return b;
}

// The header of an RGB PSD of w x h at `depth` bits a channel, through its
// compression field.
inline QByteArray psdHeader(int w, int h, int depth, int compression)
{
    QByteArray b("8BPS", 4);
    putBe16(b, 1);
    b.append(QByteArray(6, '\0'));
    putBe16(b, 3);
    putBe32(b, h);
    putBe32(b, w);
    putBe16(b, depth);
    putBe16(b, 3); // RGB
    putBe32(b, 0); // colour mode data
    putBe32(b, 0); // resources
    putBe32(b, 0); // layers
    putBe16(b, compression);
    return b;
}

// A run-length PSD of w x h, three channels: every row one run of 128 black
// pixels, the file padded with zero bytes to `fileBytes`.
inline QByteArray runLengthPsd(int w, int h, int fileBytes)
{
    QByteArray b = psdHeader(w, h, 8, 1);
    for (int i = 0; i < 3 * h; ++i)
        putBe16(b, 2);
    for (int i = 0; i < 3 * h; ++i)
        b.append(char(0x81)).append('\0');
    if (b.size() < fileBytes)
        b.append(QByteArray(fileBytes - b.size(), '\0'));
    return b;
}

// Bands of `run` pixels across a row, their shade changing with the band,
// the row and the channel: one byte of a channel at (x, y).
inline char shade(int x, int y, int channel, int run)
{
    return char(((x / run) * 7 + y / 8 + channel * 80) & 0xFF);
}

// A whole run-length PSD of w x h (w a multiple of 50): 8 bits a channel, or
// 16 with both bytes of a value the same, so that each band is one run.
inline QByteArray bandedPsd(int w, int h, int depth)
{
    const int bytesPerPixel = depth / 8, run = 50;
    QByteArray rows;
    std::vector<int> counts;
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < h; ++y) {
            const qsizetype before = rows.size();
            for (int x = 0; x < w; x += run) {
                rows.append(char(1 - run * bytesPerPixel)); // repeat the next byte
                rows.append(shade(x, y, c, run));
            }
            counts.push_back(int(rows.size() - before));
        }
    QByteArray b = psdHeader(w, h, depth, 1);
    for (int n : counts)
        putBe16(b, n);
    return b + rows;
}

// A PSD of w x h (w a multiple of 50) as editors write one: the picture
// and `layers` layers of its size, each with alpha, red, green and blue
// channels of `depth` bits in the bands of bandedPsd (the alpha opaque), raw
// or run-length.
inline QByteArray layeredPsd(int w, int h, int depth, int layers, bool runLength)
{
    const int bytesPerPixel = depth / 8, run = 50, rowBytes = runLength ? 2 * w / run : w * bytesPerPixel;
    const qint64 channelBytes = qint64(h) * rowBytes + (runLength ? 2 * h : 0);
    // The rows of a channel (-1 alpha) of the picture (layer -1) or a layer.
    const auto rows = [&](QByteArray &out, int layer, int channel) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; x += run) {
                const char value = channel < 0 ? char(0xFF) : shade(x, y, channel + layer + 1, run);
                if (runLength)
                    out.append(char(1 - run * bytesPerPixel)).append(value); // repeat the next byte
                else
                    out.append(qsizetype(run) * bytesPerPixel, value);
            }
    };
    const auto counts = [&](QByteArray &out, int channels) {
        for (int i = 0; runLength && i < channels * h; ++i)
            putBe16(out, rowBytes);
    };
    QByteArray records, data;
    for (int layer = 0; layer < layers; ++layer) {
        for (int v : {0, 0, h, w})
            putBe32(records, v);
        putBe16(records, 4);
        for (int channel = -1; channel < 3; ++channel) {
            putBe16(records, channel & 0xFFFF);
            putBe32(records, 2 + channelBytes);
        }
        records.append("8BIMnorm\xFF\0\0\0", 12); // opacity, clipping, flags, filler
        putBe32(records, 12);
        putBe32(records, 0); // no mask
        putBe32(records, 0); // no blending ranges
        records.append("\3L", 2).append(char('0' + layer / 10)).append(char('0' + layer % 10));
    }
    QByteArray b = psdHeader(w, h, depth, runLength);
    b[13] = 4; // channels
    b.chop(6); // the empty layer section and the compression
    const qint64 info = 2 + records.size() + qint64(layers) * 4 * (2 + channelBytes);
    b.reserve(b.size() + 12 + info + 2 + 4 * channelBytes);
    putBe32(b, info + 8);
    putBe32(b, info);
    putBe16(b, layers);
    b += records;
    for (int layer = 0; layer < layers; ++layer)
        for (int channel = -1; channel < 3; ++channel) {
            putBe16(b, runLength);
            counts(b, 1);
            rows(b, layer, channel);
        }
    putBe32(b, 0); // no global mask
    putBe16(b, runLength);
    counts(b, 4);
    for (int channel : {0, 1, 2, -1}) // the picture's alpha comes last
        rows(b, -1, channel);
    return b;
}

// A run-length 24-bit PCX of w x h (w a multiple of 50 and even).
inline QByteArray bandedPcx(int w, int h)
{
    QByteArray b(128, '\0');
    b[0] = 0x0A;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    const auto set16 = [&b](int at, int v) {
        b[at] = char(v & 0xFF);
        b[at + 1] = char((v >> 8) & 0xFF);
    };
    set16(8, w - 1);
    set16(10, h - 1);
    set16(12, 72);
    set16(14, 72);
    b[65] = 3;
    set16(66, w);
    set16(68, 1);
    const int run = 50;
    for (int y = 0; y < h; ++y)
        for (int c = 0; c < 3; ++c)
            for (int x = 0; x < w; x += run) {
                b.append(char(0xC0 | run));
                b.append(shade(x, y, c, run));
            }
    return b;
}

// A 4000 x 4000 metafile of one colour (0x00BBGGRR) that takes a second or
// more to draw: the picture filled, then three polylines of a million
// points each, in short steps across it.
inline QByteArray oneColourSlowEmf(uint32_t colour)
{
    constexpr int side = 4000, points = 1'000'000;
    std::vector<QPoint> zigzag(points);
    for (int i = 0; i < points; ++i)
        zigzag[size_t(i)] = QPoint(2 + (i * 7) % (side - 4), 2 + (i / 571 * 3) % (side - 4));
    const QByteArray line = rec(87, {0, 0, side - 1, side - 1, points}, points16(zigzag));
    std::vector<QByteArray> records = {
        rec(38, {1, 0, 1, 1, int32_t(colour)}), // pen
        rec(37, {1}),
        rec(39, {2, 0, int32_t(colour), 0}), // brush
        rec(37, {2}),
        rec(43, {0, 0, side, side}),
    };
    records.insert(records.end(), 3, line);
    return emf(side, side, records);
}

// An 8000 x 8000 metafile of a few kilobytes: a red brush, then rectangles
// over the whole picture. Each stage of its load is large: the canvas, the
// rectangles, the picture made of it; 200 of them cover it past its budget.
inline QByteArray largeRectanglesEmf(int rectangles)
{
    constexpr int side = 8000;
    std::vector<QByteArray> records = {rec(39, {1, 0, 0x0000FF, 0}), rec(37, {1})};
    records.insert(records.end(), size_t(rectangles), rec(43, {0, 0, side, side}));
    return emf(side, side, records);
}

// A PNG chunk: its length, type, data and check value.
inline QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char b : type + data) {
        crc ^= quint8(b);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    QByteArray b;
    putBe32(b, data.size());
    b += type + data;
    putBe32(b, crc ^ 0xFFFFFFFFu);
    return b;
}

// A PNG of a signature, a header of w x h at `depth` bits an RGB sample and
// the given pixel data (compressed rows).
inline QByteArray rgbPng(quint32 w, quint32 h, int depth, const QByteArray &data)
{
    QByteArray header;
    putBe32(header, w);
    putBe32(header, h);
    header += QByteArray("\x00\x02\x00\x00\x00", 5);
    header[8] = char(depth);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", data) +
           pngChunk("IEND", {});
}

// An 8-bit RGB PNG of one colour, small whatever its size, that a decoder
// inflates and unfilters whole: 65000 x 1999 hold Qt's reader for seconds.
inline QByteArray oneColourPng(int w, int h, QRgb colour)
{
    const qsizetype rowBytes = 1 + qsizetype(w) * 3;
    QByteArray rows(rowBytes * h, Qt::Uninitialized);
    char *row = rows.data();
    row[0] = 0; // no filter
    for (int x = 0; x < w; ++x) {
        row[1 + 3 * x] = char(qRed(colour));
        row[2 + 3 * x] = char(qGreen(colour));
        row[3 + 3 * x] = char(qBlue(colour));
    }
    for (int y = 1; y < h; ++y)
        std::memcpy(row + y * rowBytes, row, size_t(rowBytes));
    // qCompress puts the length before the zlib stream.
    return rgbPng(quint32(w), quint32(h), 8, qCompress(rows).mid(4));
}

} // namespace fixtures
