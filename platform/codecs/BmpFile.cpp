#include "BmpFile.h"
#include "PictureCodec.h"

#include <QFile>
#include <cstring>

namespace codecs {

namespace {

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

Field field(uint32_t mask)
{
    Field f;
    f.mask = mask;
    if (!mask)
        return f;
    while (!((mask >> f.shift) & 1))
        ++f.shift;
    while (f.shift + f.bits < 32 && ((mask >> (f.shift + f.bits)) & 1))
        ++f.bits;
    return f;
}

} // namespace

bool looksLikeBmp(const QByteArray &bytes)
{
    return bytes.size() >= 26 && bytes[0] == 'B' && bytes[1] == 'M';
}

gdi::StdPicture readBmp(const QByteArray &bytes, QString *error)
{
    const auto *d = reinterpret_cast<const uint8_t *>(bytes.constData());
    const qint64 size = bytes.size();
    if (!looksLikeBmp(bytes))
        return fail(error, "not a BMP file");
    const uint32_t offBits = u32(d + 10);
    const uint32_t hdrSize = u32(d + 14);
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
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0 || width > 100000 || height > 100000)
        return fail(error, "bad size");
    if (width * height > (int64_t(1) << 29))
        return fail(error, "too large");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return fail(error, "unsupported bits per pixel");
    // 0 none, 3 bit fields, 6 alpha bit fields.
    if (compression != 0 && !((compression == 3 || compression == 6) && (bpp == 16 || bpp == 32)))
        return fail(error, "unsupported compression");

    const int64_t stride = ((width * bpp + 31) / 32) * 4;
    if (offBits > size || int64_t(offBits) + stride * height > size)
        return fail(error, "truncated pixel data");
    const uint8_t *pixels = d + offBits;

    if (bpp <= 8) {
        const int n = 1 << bpp;
        const int entrySize = core ? 3 : 4;
        const qint64 tableAt = 14 + hdrSize;
        int entries = int(clrUsed && clrUsed < uint32_t(n) ? clrUsed : n);
        if (core)
            entries = n;
        std::vector<uint32_t> table(size_t(n), 0);
        for (int i = 0; i < entries; ++i) {
            const qint64 at = tableAt + qint64(i) * entrySize;
            if (at + 3 > offBits || at + 3 > size)
                break;
            table[size_t(i)] = uint32_t(d[at]) | (uint32_t(d[at + 1]) << 8) | (uint32_t(d[at + 2]) << 16);
        }
        // Index rows bottom-up, as the picture object keeps them.
        std::vector<uint8_t> rows(size_t(stride * height));
        for (int64_t y = 0; y < height; ++y) {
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
    if (compression == 3 || compression == 6) {
        uint32_t m[3];
        if (hdrSize >= 52) {
            for (int i = 0; i < 3; ++i)
                m[i] = u32(d + 54 + 4 * i);
        } else {
            if (14 + 40 + 12 > size)
                return fail(error, "truncated masks");
            for (int i = 0; i < 3; ++i)
                m[i] = u32(d + 54 + 4 * i);
        }
        fr = field(m[0]);
        fg = field(m[1]);
        fb = field(m[2]);
    } else if (bpp == 16) {
        fr = field(0x7C00);
        fg = field(0x03E0);
        fb = field(0x001F);
    } else if (bpp == 32) {
        fr = field(0x00FF0000);
        fg = field(0x0000FF00);
        fb = field(0x000000FF);
    }
    std::vector<uint8_t> bgrx(size_t(width * height * 4));
    for (int64_t y = 0; y < height; ++y) {
        const int64_t src = topDown ? y : height - 1 - y; // y counted from the top
        const uint8_t *in = pixels + src * stride;
        uint8_t *out = &bgrx[size_t(y * width * 4)];
        for (int64_t x = 0; x < width; ++x, out += 4) {
            if (bpp == 24) {
                out[0] = in[x * 3];
                out[1] = in[x * 3 + 1];
                out[2] = in[x * 3 + 2];
            } else {
                const uint32_t v = bpp == 16 ? u16(in + x * 2) : u32(in + x * 4);
                out[0] = fb.get(v);
                out[1] = fg.get(v);
                out[2] = fr.get(v);
            }
            out[3] = 0;
        }
    }
    return gdi::StdPicture::fromPixels(int(width), int(height), bgrx.data(), bpp);
}

gdi::StdPicture loadBmpFile(const QString &path, QString *error)
{
    if (!isPlainFileOrMissing(path))
        return fail(error, "not a plain file");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(error, "cannot open the file");
    return readBmp(f.readAll(), error);
}

} // namespace codecs
