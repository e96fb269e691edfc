#include "platform/codecs/PngWriter.h"

#include "platform/codecs/CodecError.h"
#include "platform/threads/Thread.h"

#include <QColorSpace>
#include <QThread>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>
#include <zlib.h>

namespace codecs {

namespace {

constexpr int kWindow = 32768;

void put32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

void appendChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    uint8_t head[8];
    put32(head, uint32_t(data.size()));
    std::memcpy(head + 4, type, 4);
    out.append(reinterpret_cast<const char *>(head), 8);
    out.append(data);
    uLong crc = crc32(0, head + 4, 4);
    crc = crc32(crc, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()));
    uint8_t tail[4];
    put32(tail, uint32_t(crc));
    out.append(reinterpret_cast<const char *>(tail), 4);
}

// The picture's rows as the file holds them: red, green, blue (and alpha).
struct Rows {
    const uchar *bits = nullptr;
    qsizetype stride = 0;
    int width = 0;
    int height = 0;
    int channels = 3;

    size_t lineBytes() const { return size_t(width) * size_t(channels); }

    void row(int y, uint8_t *out) const
    {
        const uint8_t *in = bits + qsizetype(y) * stride;
        if (channels == 3) {
            for (int x = 0; x < width; ++x, in += 4, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
        } else {
            for (int x = 0; x < width; ++x, in += 4, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = in[3];
            }
        }
    }
};

// Sum of the bytes read as signed values, by magnitude: the measure by which
// a row's filter is chosen.
uint32_t cost(const uint8_t *p, size_t n)
{
    uint32_t s = 0;
    for (size_t i = 0; i < n; ++i)
        s += std::min(p[i], uint8_t(0u - p[i]));
    return s;
}

// The Paeth predictor: of left, up and up-left, the one nearest to
// left + up - up-left (left first, then up, on ties).
inline uint8_t paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int bc = pb <= pc ? b : c;
    return uint8_t(pa <= pb && pa <= pc ? a : bc);
}

// Filters one row (prev: the row above, zeros for the first) into out: the
// filter's type byte, then n bytes. trial holds n bytes of scratch.
void filterRow(const uint8_t *raw, const uint8_t *prev, size_t n, int bpp, uint8_t *out, uint8_t *trial)
{
    out[0] = 0;
    std::memcpy(out + 1, raw, n);
    uint32_t best = cost(raw, n);
    const auto consider = [&](uint8_t type) {
        const uint32_t c = cost(trial, n);
        if (c < best) {
            best = c;
            out[0] = type;
            std::memcpy(out + 1, trial, n);
        }
    };
    // The first pixel has nothing to its left.
    const size_t b = size_t(bpp);
    std::memcpy(trial, raw, b);
    for (size_t i = b; i < n; ++i)
        trial[i] = uint8_t(raw[i] - raw[i - b]);
    consider(1);
    for (size_t i = 0; i < n; ++i)
        trial[i] = uint8_t(raw[i] - prev[i]);
    consider(2);
    for (size_t i = 0; i < b; ++i)
        trial[i] = uint8_t(raw[i] - (prev[i] >> 1));
    for (size_t i = b; i < n; ++i)
        trial[i] = uint8_t(raw[i] - ((int(raw[i - b]) + int(prev[i])) >> 1));
    consider(3);
    for (size_t i = 0; i < b; ++i)
        trial[i] = uint8_t(raw[i] - prev[i]); // the predictor is the pixel above
    for (size_t i = b; i < n; ++i)
        trial[i] = uint8_t(raw[i] - paeth(raw[i - b], prev[i], prev[i - b]));
    consider(4);
}

struct Piece {
    int row0 = 0;
    int row1 = 0;
    std::unique_ptr<uint8_t[]> deflated;
    size_t deflatedSize = 0;
    uLong adler = 1;
    uLong length = 0; // filtered bytes compressed
    uLong crc = 0;    // of "IDAT" and the deflated bytes
    bool ok = false;
};

// Filters and compresses rows [row0, row1), primed with the filtered bytes of
// the rows before them, so that the pieces joined are one deflate stream.
// The first piece starts with the zlib header.
void compressPiece(const Rows &rows, Piece &piece, int level, bool last, const QByteArray &header)
{
    const size_t line = rows.lineBytes() + 1;
    const int primeRows = std::min(piece.row0, int((kWindow + line - 1) / line));
    const int first = piece.row0 - primeRows;
    const std::unique_ptr<uint8_t[]> filteredRows(new uint8_t[size_t(piece.row1 - first) * line]);
    uint8_t *const filtered = filteredRows.get();
    const size_t filteredBytes = size_t(piece.row1 - first) * line;
    std::vector<uint8_t> prev(rows.lineBytes(), 0), cur(rows.lineBytes()), trial(rows.lineBytes());
    if (first > 0)
        rows.row(first - 1, prev.data());
    for (int y = first; y < piece.row1; ++y) {
        rows.row(y, cur.data());
        filterRow(cur.data(), prev.data(), rows.lineBytes(), rows.channels, filtered + size_t(y - first) * line,
                  trial.data());
        std::swap(prev, cur);
    }
    const size_t primeBytes = size_t(primeRows) * line;
    const uint8_t *data = filtered + primeBytes;
    piece.length = uLong(filteredBytes - primeBytes);
    piece.adler = adler32(1, data, uInt(piece.length));

    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK)
        return;
    if (primeBytes > 0) {
        const size_t n = std::min<size_t>(primeBytes, kWindow);
        deflateSetDictionary(&z, filtered + primeBytes - n, uInt(n));
    }
    const size_t room = size_t(header.size()) + deflateBound(&z, piece.length) + 64;
    piece.deflated.reset(new uint8_t[room]);
    std::memcpy(piece.deflated.get(), header.constData(), size_t(header.size()));
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = uInt(piece.length);
    z.next_out = piece.deflated.get() + header.size();
    z.avail_out = uInt(room - size_t(header.size()));
    const int rc = deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
    piece.ok = z.avail_in == 0 && (last ? rc == Z_STREAM_END : rc == Z_OK);
    piece.deflatedSize = room - z.avail_out;
    deflateEnd(&z);
    piece.crc =
        crc32(crc32(0, reinterpret_cast<const Bytef *>("IDAT"), 4), piece.deflated.get(), uInt(piece.deflatedSize));
}

bool isLatin1(const QString &s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 256; });
}

// A text key as a PNG file may hold it: 1 to 79 printable Latin-1 bytes
// (32-126, 161-255), one space between words and none at either end. Runs
// of spaces are closed up; a key with another character gives nothing.
QByteArray pngKeyword(const QString &key)
{
    const QString words = key.split(u' ', Qt::SkipEmptyParts).join(u' ');
    const bool printable = std::all_of(words.begin(), words.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 32 && u <= 126) || (u >= 161 && u <= 255);
    });
    if (!printable || words.isEmpty() || words.size() > 79)
        return {};
    return words.toLatin1();
}

// A text value as a PNG file may hold it: line breaks as one line feed,
// no other control character (nor NUL, which would end the text).
QString pngText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == u'\r') {
            out += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (u == u'\n' || !(u < 32 || (u >= 127 && u < 160))) {
            out += QChar(u);
        }
    }
    return out;
}

} // namespace

QByteArray encodePng(const QImage &input, int level, QString *error)
{
    if (input.isNull()) {
        setError(error, QStringLiteral("No picture"));
        return {};
    }
    const QImage image = input.format() == QImage::Format_RGB32 || input.format() == QImage::Format_ARGB32
                             ? input
                             : input.convertToFormat(input.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                              : QImage::Format_RGB32);
    if (image.isNull()) {
        setError(error, QStringLiteral("Out of memory"));
        return {};
    }
    level = std::clamp(level, 0, 9);
    const Rows rows{image.constBits(), image.bytesPerLine(), image.width(), image.height(),
                    image.format() == QImage::Format_ARGB32 ? 4 : 3};

    const size_t line = rows.lineBytes() + 1;
    const int rowsPerPiece = int(std::max<size_t>(1, kPngPieceBytes / line));
    std::vector<Piece> pieces(size_t((rows.height + rowsPerPiece - 1) / rowsPerPiece));
    for (size_t k = 0; k < pieces.size(); ++k) {
        pieces[k].row0 = int(k) * rowsPerPiece;
        pieces[k].row1 = std::min(rows.height, pieces[k].row0 + rowsPerPiece);
    }
    const int flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    QByteArray zhead(2, '\0');
    zhead[0] = char(0x78);
    zhead[1] = char((flevel << 6) + (31 - (0x78 * 256 + (flevel << 6)) % 31) % 31);
    threads::forEach(int(pieces.size()), QThread::idealThreadCount(), [&](int k) {
        // A piece that finds no memory is left not ok; no exception leaves a worker.
        try {
            compressPiece(rows, pieces[size_t(k)], level, size_t(k) + 1 == pieces.size(),
                          k == 0 ? zhead : QByteArray());
        } catch (const std::bad_alloc &) {
        }
    });
    if (!std::all_of(pieces.begin(), pieces.end(), [](const Piece &p) { return p.ok; })) {
        setError(error, QStringLiteral("Out of memory"));
        return {};
    }

    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr(13, '\0');
    uint8_t *h = reinterpret_cast<uint8_t *>(ihdr.data());
    put32(h, uint32_t(rows.width));
    put32(h + 4, uint32_t(rows.height));
    h[8] = 8;                         // bits per sample
    h[9] = rows.channels == 4 ? 6 : 2; // colour, with or without alpha
    appendChunk(out, "IHDR", ihdr);

    if (image.colorSpace().isValid()) {
        const QByteArray icc = image.colorSpace().iccProfile();
        if (!icc.isEmpty()) {
            uLongf n = compressBound(uLong(icc.size()));
            QByteArray packed(qsizetype(n), '\0');
            if (compress2(reinterpret_cast<Bytef *>(packed.data()), &n,
                          reinterpret_cast<const Bytef *>(icc.constData()), uLong(icc.size()), level) == Z_OK) {
                packed.resize(qsizetype(n));
                appendChunk(out, "iCCP", QByteArray("ICC profile\0\0", 13) + packed);
            }
        }
    }
    if (image.dotsPerMeterX() > 0 || image.dotsPerMeterY() > 0) {
        QByteArray phys(9, '\0');
        uint8_t *p = reinterpret_cast<uint8_t *>(phys.data());
        put32(p, uint32_t(std::max(0, image.dotsPerMeterX())));
        put32(p + 4, uint32_t(std::max(0, image.dotsPerMeterY())));
        p[8] = 1; // per metre
        appendChunk(out, "pHYs", phys);
    }
    for (const QString &key : image.textKeys()) {
        const QByteArray keyword = pngKeyword(key);
        if (keyword.isEmpty())
            continue;
        const QString text = pngText(image.text(key));
        if (isLatin1(text))
            appendChunk(out, "tEXt", keyword + '\0' + text.toLatin1());
        else
            appendChunk(out, "iTXt", keyword + QByteArray("\0\0\0\0\0", 5) + text.toUtf8());
    }

    // The check value of all the filtered bytes closes the last piece's chunk.
    uLong adler = pieces[0].adler;
    for (size_t k = 1; k < pieces.size(); ++k)
        adler = adler32_combine(adler, pieces[k].adler, z_off_t(pieces[k].length));
    uint8_t ztail[4];
    put32(ztail, uint32_t(adler));

    qsizetype total = out.size() + 4;
    for (const Piece &p : pieces)
        total += 12 + qsizetype(p.deflatedSize);
    out.reserve(total + 12);
    for (size_t k = 0; k < pieces.size(); ++k) {
        const Piece &p = pieces[k];
        const bool last = k + 1 == pieces.size();
        const size_t n = p.deflatedSize + (last ? 4 : 0);
        uint8_t head[8];
        put32(head, uint32_t(n));
        std::memcpy(head + 4, "IDAT", 4);
        out.append(reinterpret_cast<const char *>(head), 8);
        uLong crc = p.crc;
        out.append(reinterpret_cast<const char *>(p.deflated.get()), qsizetype(p.deflatedSize));
        if (last) {
            out.append(reinterpret_cast<const char *>(ztail), 4);
            crc = crc32_combine(crc, crc32(0, ztail, 4), 4);
        }
        uint8_t tail[4];
        put32(tail, uint32_t(crc));
        out.append(reinterpret_cast<const char *>(tail), 4);
    }
    appendChunk(out, "IEND", {});
    return out;
}

} // namespace codecs
