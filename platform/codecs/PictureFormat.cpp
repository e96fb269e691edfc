#include "platform/codecs/PictureFormat.h"
#include "platform/codecs/PictureLimits.h"
#include "platform/shell/PathText.h"

#include <cstring>
#include <utility>
#include <vector>

namespace codecs {

PictureFormat formatFromExtension(const QString &path)
{
    const QString ext = shell::GetExtension(path);
    struct Entry {
        const char *ext;
        PictureFormat format;
    };
    static const Entry table[] = {
        {"bmp", PictureFormat::Bmp},  {"dib", PictureFormat::Bmp},  {"gif", PictureFormat::Gif},
        {"jpg", PictureFormat::Jpeg}, {"jpeg", PictureFormat::Jpeg}, {"jpe", PictureFormat::Jpeg},
        {"jfif", PictureFormat::Jpeg}, {"png", PictureFormat::Png}, {"tif", PictureFormat::Tiff},
        {"tiff", PictureFormat::Tiff}, {"tga", PictureFormat::Tga}, {"psd", PictureFormat::Psd},
        {"pcx", PictureFormat::Pcx},  {"pcd", PictureFormat::Pcd},  {"ico", PictureFormat::Ico},
        {"wmf", PictureFormat::Wmf},  {"emf", PictureFormat::Emf},  {"webp", PictureFormat::Webp},
    };
    for (const Entry &e : table)
        if (ext == QLatin1String(e.ext))
            return e.format;
    return PictureFormat::Unknown;
}

namespace {

bool startsWith(const QByteArray &b, const char *sig, int n, int offset = 0)
{
    return b.size() >= offset + n && std::memcmp(b.constData() + offset, sig, size_t(n)) == 0;
}

uint8_t at(const QByteArray &b, int i) { return i < b.size() ? uint8_t(b[i]) : 0; }

bool plausibleTga(const QByteArray &b)
{
    if (b.size() < 18)
        return false;
    const int idLength = at(b, 0);
    const int mapType = at(b, 1);
    const int type = at(b, 2);
    const int width = at(b, 12) | (at(b, 13) << 8);
    const int height = at(b, 14) | (at(b, 15) << 8);
    const int depth = at(b, 16);
    (void)idLength;
    if (mapType > 1)
        return false;
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)
        return false;
    // A colour-mapped picture needs its map; another may carry one unused.
    if ((type == 1 || type == 9) && mapType != 1)
        return false;
    if (width == 0 || height == 0)
        return false;
    return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

bool plausiblePcx(const QByteArray &b)
{
    if (b.size() < 128)
        return false;
    const int version = at(b, 1);
    const int bits = at(b, 3);
    const int xmin = at(b, 4) | (at(b, 5) << 8), ymin = at(b, 6) | (at(b, 7) << 8);
    const int xmax = at(b, 8) | (at(b, 9) << 8), ymax = at(b, 10) | (at(b, 11) << 8);
    return at(b, 0) == 0x0A && (version == 0 || version == 2 || version == 3 || version == 4 || version == 5) &&
           at(b, 2) <= 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8) && xmax >= xmin && ymax >= ymin;
}

} // namespace

PictureFormat formatFromContent(const QByteArray &b, PictureFormat hint)
{
    if (startsWith(b, "\x89PNG\r\n\x1a\n", 8))
        return PictureFormat::Png;
    if (startsWith(b, "\xFF\xD8\xFF", 3))
        return PictureFormat::Jpeg;
    if (startsWith(b, "GIF87a", 6) || startsWith(b, "GIF89a", 6))
        return PictureFormat::Gif;
    if (startsWith(b, "BM", 2) && b.size() >= 26)
        return PictureFormat::Bmp;
    if (startsWith(b, "II*\0", 4) || startsWith(b, "MM\0*", 4))
        return PictureFormat::Tiff;
    if (startsWith(b, "8BPS\0\1", 6))
        return PictureFormat::Psd;
    if (startsWith(b, "RIFF", 4) && startsWith(b, "WEBP", 4, 8))
        return PictureFormat::Webp;
    if (startsWith(b, "\0\0\1\0", 4) && b.size() >= 22 && (at(b, 4) | (at(b, 5) << 8)) > 0)
        return PictureFormat::Ico;
    if (startsWith(b, "\xD7\xCD\xC6\x9A", 4) || startsWith(b, "\1\0\x09\0\0\3", 6) || startsWith(b, "\2\0\x09\0\0\3", 6))
        return PictureFormat::Wmf;
    if (startsWith(b, "\1\0\0\0", 4) && startsWith(b, " EMF", 4, 40))
        return PictureFormat::Emf;
    if (startsWith(b, "PCD_IPI", 7, 2048))
        return PictureFormat::Pcd;
    if (hint == PictureFormat::Tga && plausibleTga(b))
        return PictureFormat::Tga;
    if (hint == PictureFormat::Pcx && plausiblePcx(b))
        return PictureFormat::Pcx;
    return PictureFormat::Unknown;
}

namespace {

// Most pixels one byte of a file of the format can describe, with a margin;
// 0 where the format sets no such bound. JPEG: a flat grey block of 64
// pixels still takes a bit or two; GIF: a 12-bit code stands for at most
// 4096 pixels; PNG: deflate packs at most about 1032 bytes into one, 8
// one-bit pixels a byte; the run lengths of TGA, PCX and PSD cover at most
// 128 pixels in two bytes.
qint64 pixelsPerByte(PictureFormat f)
{
    switch (f) {
    case PictureFormat::Jpeg: return 4096;
    case PictureFormat::Gif: return 4096;
    case PictureFormat::Png: return 16384;
    case PictureFormat::Tga:
    case PictureFormat::Pcx:
    case PictureFormat::Psd: return 256;
    default: return 0;
    }
}

} // namespace

bool holdsDeclaredSize(PictureFormat f, qint64 fileBytes, qint64 width, qint64 height)
{
    const qint64 perByte = pixelsPerByte(f), pixels = width * height;
    // Small pictures pass whatever their files: they cost little.
    return perByte == 0 || pixels <= (qint64(1) << 22) || fileBytes * perByte >= pixels;
}

namespace {

// Big-endian fields read in turn; past the end of the bytes, no longer ok.
struct FieldReader {
    const QByteArray &bytes;
    qint64 at = 0;
    bool ok = true;

    quint64 read(int n)
    {
        quint64 v = 0;
        if (!ok || at + n > bytes.size()) {
            ok = false;
            return 0;
        }
        for (int i = 0; i < n; ++i)
            v = (v << 8) | uint8_t(bytes[at + i]);
        at += n;
        return v;
    }
    void skip(qint64 n)
    {
        if (n < 0 || at + n > bytes.size())
            ok = false;
        else
            at += n;
    }
};

// A PSD's layer information at the reader: the count, the records, then
// each layer's channel data in the same order.
qint64 psdLayerInfoPixels(FieldReader r)
{
    // A negative count says the first alpha channel is the picture's.
    const qint64 count = std::abs(int(qint16(r.read(2))));
    std::vector<std::pair<qint64, qint64>> layers; // area, bytes of channel data
    for (qint64 i = 0; i < count && r.ok; ++i) {
        const qint32 top = qint32(r.read(4)), left = qint32(r.read(4));
        const qint32 bottom = qint32(r.read(4)), right = qint32(r.read(4));
        const int channels = int(r.read(2));
        qint64 dataBytes = 0;
        for (int c = 0; c < channels && r.ok; ++c) {
            r.skip(2); // the channel's id
            dataBytes += qint64(r.read(4));
        }
        r.skip(12); // blend mode signature and key, opacity, clipping, flags, filler
        r.skip(qint64(r.read(4)));
        const auto side = [](qint64 from, qint64 to) { return std::clamp<qint64>(to - from, 0, kMaxSide); };
        const qint64 area = side(left, right) * side(top, bottom);
        // Counted only where its data can hold it, however small.
        layers.emplace_back(area <= dataBytes * pixelsPerByte(PictureFormat::Psd) ? area : 0, dataBytes);
    }
    qint64 pixels = 0;
    for (const auto &[area, dataBytes] : layers) {
        r.skip(dataBytes);
        if (!r.ok)
            break;
        pixels = std::min(pixels + area, kMaxPixels);
    }
    return pixels;
}

} // namespace

qint64 layerPixels(PictureFormat f, const QByteArray &bytes)
{
    if (f != PictureFormat::Psd || !startsWith(bytes, "8BPS\0\1", 6))
        return 0;
    FieldReader r{bytes, 26};
    r.skip(qint64(r.read(4))); // colour mode data
    r.skip(qint64(r.read(4))); // image resources
    if (r.read(4) == 0)        // layer and mask information
        return 0;
    const qint64 info = qint64(r.read(4));
    if (!r.ok)
        return 0;
    if (info > 0)
        return psdLayerInfoPixels(r);
    // Layers of 16 or 32 bits a channel may come in a block of their own
    // after the global layer mask.
    r.skip(qint64(r.read(4)));
    if (!r.ok || !(startsWith(bytes, "8BIMLr16", 8, int(r.at)) || startsWith(bytes, "8BIMLr32", 8, int(r.at))))
        return 0;
    r.skip(8);
    return r.read(4) > 0 && r.ok ? psdLayerInfoPixels(r) : 0;
}

QString formatName(PictureFormat f)
{
    switch (f) {
    case PictureFormat::Bmp: return QStringLiteral("BMP");
    case PictureFormat::Gif: return QStringLiteral("GIF");
    case PictureFormat::Jpeg: return QStringLiteral("JPEG");
    case PictureFormat::Png: return QStringLiteral("PNG");
    case PictureFormat::Tiff: return QStringLiteral("TIFF");
    case PictureFormat::Tga: return QStringLiteral("TGA");
    case PictureFormat::Psd: return QStringLiteral("PSD");
    case PictureFormat::Pcx: return QStringLiteral("PCX");
    case PictureFormat::Pcd: return QStringLiteral("PCD");
    case PictureFormat::Ico: return QStringLiteral("ICO");
    case PictureFormat::Wmf: return QStringLiteral("WMF");
    case PictureFormat::Emf: return QStringLiteral("EMF");
    case PictureFormat::Webp: return QStringLiteral("WebP");
    case PictureFormat::Unknown: break;
    }
    return QStringLiteral("unknown");
}

} // namespace codecs
