#pragma once
// Files the codec tests make at run time: hostile ones of a few kilobytes,
// and pictures large enough to take the decoders a while.
#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <random>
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

// An 8000 x 8000 WMF filling its whole area red 4,000 times over.
inline QByteArray fourThousandRectanglesWmf()
{
    std::vector<std::pair<int, std::vector<int>>> records = {
        {0x020B, {0, 0}}, {0x020C, {8000, 8000}}, {0x02FC, {0, 0x00FF, 0, 0}}, {0x012D, {0}}};
    for (int i = 0; i < 4000; ++i)
        records.push_back({0x041B, {8000, 8000, 0, 0}});
    return wmf(8000, 8000, records);
}

// Little-endian 32-bit words, as EMF records are made of.
inline void put32(QByteArray &b, qint64 v)
{
    put16(b, int(v & 0xFFFF));
    put16(b, int((v >> 16) & 0xFFFF));
}

// An EMF of w x h device pixels: `lines` polylines of `points` points each,
// every one a random walk of short steps across it. Its reader draws it
// within the time its size allows, but takes a while: about a second a
// million points.
inline QByteArray slowEmf(int w = 3000, int h = 2000, int lines = 2, int points = 1'000'000)
{
    std::mt19937 random(74);
    const auto record = [](int type, const QByteArray &body) {
        QByteArray r;
        put32(r, type);
        put32(r, 8 + body.size());
        return r + body;
    };
    QByteArray body;
    for (int l = 0; l < lines; ++l) {
        QByteArray poly; // EMR_POLYLINE16: bounds, count, points
        for (int v : {0, 0, w - 1, h - 1, points})
            put32(poly, v);
        int x = w / 2, y = h / 2;
        for (int i = 0; i < points; ++i) {
            x = std::clamp(x + int(random() % 33) - 16, 0, w - 1);
            y = std::clamp(y + int(random() % 33) - 16, 0, h - 1);
            put16(poly, x);
            put16(poly, y);
        }
        body += record(87, poly);
    }
    QByteArray eof;
    for (int v : {0, 16, 20})
        put32(eof, v);
    body += record(14, eof);
    // EMR_HEADER: bounds, frame (0.01 mm), signature, version, bytes,
    // records, handles, description, palette, device and its millimetres.
    QByteArray head;
    for (qint64 v : {0, 0, w - 1, h - 1, 0, 0, w * 26, h * 26, 0x464D4520, 0x10000, 0, lines + 2, 1, 0, 0, 0, 960,
                     960, 254, 254})
        put32(head, v);
    head = record(1, head);
    const qint64 total = head.size() + body.size();
    for (int i = 0; i < 4; ++i)
        head[48 + i] = char((total >> (8 * i)) & 0xFF);
    return head + body;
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

} // namespace fixtures
