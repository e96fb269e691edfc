/*
 * Implements the picture effects as functions that take a QImage and build a new RGB32 picture,
 * leaving their input untouched. Most read through Source, which converts once to RGB32 and clamps
 * coordinates to the nearest edge pixel, so neighbourhood filters need no bounds checks. Results
 * are written into memory from fresh(). Tone changes go through perChannel's 256-entry lookup
 * table, geometric ones sample with bilinear() or by index remapping, and the scatter effects draw
 * random offsets from forms::Rnd. Several effects return a null picture when their output cannot
 * be allocated.
 */
#include "platform/imagecontrol/ImageEffects.h"

#include "platform/codecs/Resample.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Random.h"
#include "platform/forms/SystemColors.h"
#include "platform/gdi/PixelMemory.h"

#include <QColorSpace>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace imageeffects {

namespace {

using forms::roundByte;
using forms::roundEven;

// An image already in RGB32 is returned as it is, with no conversion.
QImage rgb32(const QImage &img)
{
    return img.format() == QImage::Format_RGB32 ? img : img.convertToFormat(QImage::Format_RGB32);
}

// Read access with coordinates clamped to the picture.
struct Source {
    // Members are initialised in declaration order, so img is converted first and w, h, bits and
    // stride describe that copy; bits stays valid as long as this Source lives.
    explicit Source(const QImage &img)
        : img(rgb32(img)), w(this->img.width()), h(this->img.height()), bits(this->img.constBits()),
          stride(this->img.bytesPerLine())
    {
    }
    // Both axes are clamped, so reads past an edge repeat the edge pixel: at(-3, 2) reads column 0
    // of row 2.
    QRgb at(int x, int y) const { return line(y)[std::clamp(x, 0, w - 1)]; }
    const QRgb *line(int y) const { return reinterpret_cast<const QRgb *>(bits + std::clamp(y, 0, h - 1) * stride); }
    QImage img;
    int w, h;
    const uchar *bits;
    qsizetype stride;
};

QRgb *row(QImage &img, int y) { return reinterpret_cast<QRgb *>(img.scanLine(y)); }

// A new picture for a result, its memory asked to take huge pages before it
// is first written.
QImage fresh(int width, int height)
{
    // The advice is given only for an allocated picture, before any pixel is written.
    QImage out(width, height, QImage::Format_RGB32);
    if (!out.isNull())
        gdi::PixelMemory::adviseFresh(out.bits(), size_t(out.sizeInBytes()));
    return out;
}

// The picture's resolution, offset, texts and colour space, as
// QImage::copy() keeps them.
void keepMetadata(const QImage &from, QImage &to)
{
    to.setDotsPerMeterX(from.dotsPerMeterX());
    to.setDotsPerMeterY(from.dotsPerMeterY());
    to.setOffset(from.offset());
    to.setDevicePixelRatio(from.devicePixelRatio());
    to.setColorSpace(from.colorSpace());
    for (const QString &key : from.textKeys())
        to.setText(key, from.text(key));
}

// The picture in RGB32, in memory from fresh(), with its metadata: upside
// down and rows back to front as asked, with the pixels QImage::mirrored()
// gives.
QImage copyOf(const QImage &img, bool upsideDown = false, bool backToFront = false)
{
    // The conversion is made once, so every row below is a plain 4-byte-per-pixel copy.
    const QImage src = rgb32(img);
    const int w = src.width(), h = src.height();
    QImage out = fresh(w, h);
    if (out.isNull())
        return out;
    for (int y = 0; y < h; ++y) {
        // With upsideDown, output row y takes source row h-1-y.
        const auto *in = reinterpret_cast<const QRgb *>(src.constScanLine(upsideDown ? h - 1 - y : y));
        QRgb *o = row(out, y);
        if (backToFront)
            std::reverse_copy(in, in + w, o);
        else
            std::memcpy(o, in, size_t(w) * 4);
    }
    // The metadata is copied from the converted source after its pixels.
    keepMetadata(src, out);
    return out;
}

// Applies f to each channel value.
template <typename F>
QImage perChannel(const QImage &src, F f)
{
    // f is evaluated 256 times, once per possible value, so each pixel costs three table lookups
    // whatever f does.
    uint8_t lut[256];
    for (int v = 0; v < 256; ++v)
        lut[v] = f(v);
    // If copyOf fails, width and height are 0, the loops do nothing and the null picture is
    // returned.
    QImage out = copyOf(src);
    const int width = out.width(), height = out.height();
    for (int y = 0; y < height; ++y) {
        QRgb *r = row(out, y);
        for (int x = 0; x < width; ++x)
            r[x] = qRgb(lut[qRed(r[x])], lut[qGreen(r[x])], lut[qBlue(r[x])]);
    }
    return out;
}

// Bilinear sample at (sx, sy) in pixel-centre coordinates; `outside` where
// the point leaves the picture (blended at the border).
QRgb bilinear(const Source &s, double sx, double sy, QRgb outside)
{
    // floor rather than truncation keeps negative coordinates right: sx = -0.25 gives x0 = -1 and
    // ax = 0.75, so the pixel blends `outside` with column 0.
    const double fx = std::floor(sx), fy = std::floor(sy);
    const int x0 = int(fx), y0 = int(fy);
    const double ax = sx - fx, ay = sy - fy;
    auto get = [&](int x, int y) { return (x < 0 || y < 0 || x >= s.w || y >= s.h) ? outside : s.at(x, y); };
    const QRgb p00 = get(x0, y0), p10 = get(x0 + 1, y0), p01 = get(x0, y0 + 1), p11 = get(x0 + 1, y0 + 1);
    auto mix = [&](int a, int b, int c, int d) {
        // Interpolates horizontally on both rows, then vertically: with values 0, 100, 0, 100 and
        // ax = 0.25 the result is 25.
        const double top = a + (b - a) * ax, bottom = c + (d - c) * ax;
        return roundByte(top + (bottom - top) * ay);
    };
    return qRgb(mix(qRed(p00), qRed(p10), qRed(p01), qRed(p11)), mix(qGreen(p00), qGreen(p10), qGreen(p01), qGreen(p11)),
                mix(qBlue(p00), qBlue(p10), qBlue(p01), qBlue(p11)));
}

QRgb fillColour(uint32_t colour)
{
    // The colour is resolved by forms::translateColor, then its low byte is taken as red, the next
    // as green and the third as blue (0x00BBGGRR).
    const uint32_t c = forms::translateColor(colour);
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Each pixel from a random place up to `radius` away.
QImage scatter(const QImage &img, int radius)
{
    const Source s(img);
    QImage out = fresh(s.w, s.h);
    for (int y = 0; y < s.h; ++y) {
        QRgb *r = row(out, y);
        for (int x = 0; x < s.w; ++x) {
            // (Rnd * 2 - 1) centres the offset on zero and scales it by radius; sources past an
            // edge are clamped by s.at to the edge pixel.
            const int dx = roundEven((double(forms::Rnd()) * 2.0 - 1.0) * radius);
            const int dy = roundEven((double(forms::Rnd()) * 2.0 - 1.0) * radius);
            r[x] = s.at(x + dx, y + dy);
        }
    }
    return out;
}

} // namespace

QImage rotate(const QImage &img, double degrees, uint32_t fill)
{
    const Source s(img);
    // fmod keeps the sign of the angle, so -90 becomes 270 after the correction and 450 becomes
    // 90.
    double turns = std::fmod(degrees, 360.0);
    if (turns < 0)
        turns += 360.0;
    // Only an exact multiple of 360 gives an unchanged copy; angles close to it are still
    // resampled.
    if (turns == 0.0)
        return copyOf(s.img);
    // Exact quarter turns move pixels by index, with no interpolation, so every value is copied
    // unchanged.
    if (turns == 90.0 || turns == 180.0 || turns == 270.0) {
        const int q = int(turns) / 90;
        // A quarter or three-quarter turn swaps width and height; a half turn keeps them.
        const int w = q == 2 ? s.w : s.h, h = q == 2 ? s.h : s.w;
        QImage out = fresh(w, h);
        if (out.isNull())
            return out;
        uchar *to = out.bits();
        const qsizetype toStride = out.bytesPerLine();
        // Counter-clockwise: the top-right corner goes to the top-left. In
        // tiles, so that the source rows a quarter turn reads across stay
        // in the cache.
        const auto turn = [&](auto sourceOf) {
            constexpr int kTile = 64;
            for (int ty = 0; ty < h; ty += kTile)
                for (int tx = 0; tx < w; tx += kTile)
                    for (int y = ty; y < std::min(ty + kTile, h); ++y) {
                        auto *r = reinterpret_cast<QRgb *>(to + y * toStride);
                        for (int x = tx; x < std::min(tx + kTile, w); ++x) {
                            const QPoint p = sourceOf(x, y);
                            r[x] = reinterpret_cast<const QRgb *>(s.bits + p.y() * s.stride)[p.x()];
                        }
                    }
        };
        // For a quarter turn, target (x, y) reads source (s.w-1-y, x), so target (0, 0) reads the
        // source's top-right pixel.
        if (q == 1)
            turn([&](int x, int y) { return QPoint(s.w - 1 - y, x); });
        else if (q == 2)
            turn([&](int x, int y) { return QPoint(s.w - 1 - x, s.h - 1 - y); });
        else
            turn([&](int x, int y) { return QPoint(y, s.h - 1 - x); });
        return out;
    }
    const double a = turns * std::numbers::pi / 180.0;
    const double c = std::cos(a), sn = std::sin(a);
    // The output is the bounding box of the turned picture: 100x50 at 30 degrees gives 86.6 + 25 =
    // 111.6, rounded to 112, by 50 + 43.3 = 93.3, rounded to 93; max(1) keeps a size of at least
    // 1.
    const int w = std::max(1, roundEven(std::fabs(s.w * c) + std::fabs(s.h * sn)));
    const int h = std::max(1, roundEven(std::fabs(s.w * sn) + std::fabs(s.h * c)));
    const QRgb bg = fillColour(fill);
    QImage out = fresh(w, h);
    if (out.isNull())
        return out;
    for (int y = 0; y < h; ++y) {
        QRgb *r = row(out, y);
        // Offsets are measured from pixel centres to the output's centre so the turn is about the
        // middle.
        const double dy = y + 0.5 - h / 2.0;
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - w / 2.0;
            // Screen y runs down, so a counter-clockwise turn maps a target
            // point back by the turn the other way.
            const double sx = dx * c - dy * sn + s.w / 2.0 - 0.5;
            const double sy = dx * sn + dy * c + s.h / 2.0 - 0.5;
            // Points that map outside the source take the fill colour, blended with the picture
            // along its border.
            r[x] = bilinear(s, sx, sy, bg);
        }
    }
    return out;
}

QImage flipVertical(const QImage &img) { return copyOf(img, true, false); }

QImage mirror(const QImage &img) { return copyOf(img, false, true); }

QImage resize(const QImage &img, int width, int height, bool smooth)
{
    const QImage src = rgb32(img);
    QImage out = fresh(width, height);
    // Either a failed allocation or a null source gives an empty result.
    if (out.isNull() || src.isNull())
        return {};
    const codecs::PixelRect from{src.constBits(), src.width(), src.height(), int(src.bytesPerLine())};
    const codecs::MutablePixelRect to{out.bits(), width, height, int(out.bytesPerLine())};
    if (smooth) {
        // A failed bicubic resample also gives a null picture, which ImageControl reports as out
        // of memory.
        if (!codecs::resampleBicubic(from, to))
            return {};
    } else {
        codecs::resampleNearest(from, to);
    }
    return out;
}

QImage brightness(const QImage &img, int amount)
{
    // The amount -100..100 becomes a shift of -255..255 in each channel: 40 gives 102, and results
    // are clamped to 0..255.
    const int delta = roundEven(std::clamp(amount, -100, 100) * 255 / 100.0);
    return perChannel(img, [delta](int v) { return uint8_t(std::clamp(v + delta, 0, 255)); });
}

QImage contrast(const QImage &img, int amount)
{
    // The factor runs from 0 to 2 about a pivot of 127.5: amount 50 makes 200 into (72.5 * 1.5) +
    // 127.5 = 236.25, rounded to 236, and amount -100 makes every value 127.5.
    const double factor = (100 + std::clamp(amount, -100, 100)) / 100.0;
    return perChannel(img, [factor](int v) { return roundByte((v - 127.5) * factor + 127.5); });
}

QImage buttonEdge(const QImage &img, int height, int weight)
{
    QImage out = copyOf(img);
    // The band is height percent of a quarter of the shorter side: 40 on a 200x100 picture gives
    // 40 * 100 / 400 = 10 pixels.
    const int band = roundEven(std::clamp(height, 0, 100) * std::min(out.width(), out.height()) / 400.0);
    const double f = std::clamp(weight, 0, 100) / 100.0;
    if (band <= 0 || f == 0.0)
        return out;
    const int w = out.width(), h = out.height();
    for (int y = 0; y < h; ++y) {
        QRgb *r = row(out, y);
        for (int x = 0; x < w; ++x) {
            const int top = y, left = x, bottom = h - 1 - y, right = w - 1 - x;
            const int nearest = std::min({top, left, bottom, right});
            if (nearest >= band)
                continue;
            // Top and left edges lighten and bottom and right ones darken; where distances tie, as
            // in the top-right corner, the light side wins.
            const bool light = nearest == top || nearest == left;
            // Weight 100 makes the band pure white or pure black; smaller weights move each value
            // part of the way.
            auto shade = [&](int v) { return light ? roundByte(v + (255 - v) * f) : roundByte(v * (1.0 - f)); };
            r[x] = qRgb(shade(qRed(r[x])), shade(qGreen(r[x])), shade(qBlue(r[x])));
        }
    }
    return out;
}

QImage smooth(const QImage &img, int amount)
{
    const Source s(img);
    const double f = std::clamp(amount, 0, 100) / 100.0;
    QImage out = fresh(s.w, s.h);
    if (out.isNull())
        return out;
    // Each value moves toward its 3x3 mean by f, so amount 100 gives a plain box blur and 0 leaves
    // the picture as it was.
    const auto blend = [f](int v, int total) { return roundByte(v + (total / 9.0 - v) * f); };
    // For a large picture, every blend of a value with a sum of nine worked
    // out once.
    constexpr int kSums = 9 * 255 + 1;
    std::vector<uint8_t> table;
    // The table has 256 x 2296 = 587,776 entries and is built only when the picture has more
    // channel values than that, so filling it costs less than the blends it saves.
    if (qint64(s.w) * s.h * 3 > qint64(256) * kSums) {
        table.resize(size_t(256) * kSums);
        for (int v = 0; v < 256; ++v)
            for (int total = 0; total < kSums; ++total)
                table[size_t(v) * kSums + size_t(total)] = blend(v, total);
    }
    for (int y = 0; y < s.h; ++y) {
        // Source::line clamps the row, so the first and last rows use themselves as their missing
        // neighbours.
        const QRgb *up = s.line(y - 1), *mid = s.line(y), *down = s.line(y + 1);
        QRgb *r = row(out, y);
        for (int x = 0; x < s.w; ++x) {
            // Columns are clamped the same way, repeating the edge column.
            const int left = std::max(x - 1, 0), right = std::min(x + 1, s.w - 1);
            int m[3];
            for (int c = 0; c < 3; ++c) {
                // QRgb keeps red in bits 16..23, green in 8..15 and blue in 0..7.
                const int shift = 16 - 8 * c; // red, green, blue
                const auto v = [shift](const QRgb *line, int at) { return int((line[at] >> shift) & 0xFF); };
                const int total = v(up, left) + v(up, x) + v(up, right) + v(mid, left) + v(mid, x) + v(mid, right) +
                                  v(down, left) + v(down, x) + v(down, right);
                const int own = v(mid, x);
                m[c] = table.empty() ? blend(own, total) : table[size_t(own) * kSums + size_t(total)];
            }
            r[x] = qRgb(m[0], m[1], m[2]);
        }
    }
    return out;
}

QImage wind(const QImage &img, int amount)
{
    QImage out = copyOf(img);
    amount = std::clamp(amount, 0, 50);
    if (amount == 0)
        return out;
    // The decay falls as amount rises: 1 gives 127, 10 gives 12 and 50 gives 2.
    const int decay = std::max(1, 255 / (amount * 2));
    for (int y = 0; y < out.height(); ++y) {
        QRgb *r = row(out, y);
        for (int x = 1; x < out.width(); ++x) {
            // prev is already updated, so a bright value trails to the right, losing decay per
            // pixel until the picture's own value is higher.
            const QRgb prev = r[x - 1], cur = r[x];
            r[x] = qRgb(std::max(qRed(cur), qRed(prev) - decay), std::max(qGreen(cur), qGreen(prev) - decay),
                        std::max(qBlue(cur), qBlue(prev) - decay));
        }
    }
    return out;
}

QImage topographicMap(const QImage &img, double step)
{
    const Source s(img);
    // The negated test also turns NaN into 1.
    if (!(step >= 1.0))
        step = 1.0;
    // The band width in luma units is step times 5.1, between 2 and 255: step 10 gives 51 and step
    // 1 gives 5.
    const int width = std::max(2, roundEven(std::min(step, 50.0) * 5.1));
    std::vector<int> band(size_t(s.w) * size_t(s.h));
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const QRgb p = s.at(x, y);
            // Luma in thousandths, integer arithmetic.
            const int luma = (299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p)) / 1000;
            // Each pixel gets the number of its brightness band: luma 130 with width 51 is band 2.
            band[size_t(y) * size_t(s.w) + size_t(x)] = luma / width;
        }
    QImage out = fresh(s.w, s.h);
    for (int y = 0; y < s.h; ++y) {
        QRgb *r = row(out, y);
        for (int x = 0; x < s.w; ++x) {
            const int b = band[size_t(y) * size_t(s.w) + size_t(x)];
            // Only the right and lower neighbours are compared, so each contour is drawn on the
            // pixel just before the change; the last column and last row compare only inside the
            // picture.
            const bool edge = (x + 1 < s.w && band[size_t(y) * size_t(s.w) + size_t(x + 1)] != b) ||
                              (y + 1 < s.h && band[size_t(y + 1) * size_t(s.w) + size_t(x)] != b);
            r[x] = edge ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
    return out;
}

QImage swirl(const QImage &img, int degrees)
{
    const Source s(img);
    // Pixels beyond the radius keep these copied values.
    QImage out = copyOf(s.img);
    // The angle is clamped to 0..300 degrees and turned into radians.
    const double most = std::clamp(degrees, 0, 300) * std::numbers::pi / 180.0;
    const double radius = std::min(s.w, s.h) / 2.0;
    if (most == 0.0 || radius <= 0)
        return out;
    const double cx = s.w / 2.0, cy = s.h / 2.0;
    for (int y = 0; y < s.h; ++y) {
        QRgb *r = row(out, y);
        for (int x = 0; x < s.w; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d >= radius)
                continue;
            // The turn falls linearly from `most` at the centre to zero at the radius, so the
            // swirl meets the untouched pixels without a seam.
            const double a = most * (1.0 - d / radius);
            const double c = std::cos(a), sn = std::sin(a);
            const double sx = dx * c - dy * sn + cx - 0.5, sy = dx * sn + dy * c + cy - 0.5;
            // With coordinates clamped to the last pixel centre, any neighbour past the edge gets
            // zero weight, so the outside value 0 never shows.
            r[x] = bilinear(s, std::clamp(sx, 0.0, s.w - 1.0), std::clamp(sy, 0.0, s.h - 1.0), 0);
        }
    }
    return out;
}

QImage spray(const QImage &img) { return scatter(img, 3); }

QImage solarize(const QImage &img, int bits)
{
    // bits 0..4 give thresholds 256, 224, 192, 160 and 128; bits 0 changes nothing, and bits 2
    // turns 200 into 55.
    const int threshold = 256 - 32 * std::clamp(bits, 0, 4);
    return perChannel(img, [threshold](int v) { return uint8_t(v >= threshold ? 255 - v : v); });
}

QImage rippleRows(const QImage &img, int amount)
{
    const Source s(img);
    amount = std::clamp(amount, 0, 10);
    QImage out = fresh(s.w, s.h);
    for (int y = 0; y < s.h; ++y) {
        // The shift follows a sine with a period of 20 rows, up to amount pixels either way.
        const int shift = roundEven(amount * std::sin(2.0 * std::numbers::pi * y / 20.0));
        QRgb *r = row(out, y);
        for (int x = 0; x < s.w; ++x)
            r[x] = s.at(x - shift, y);
    }
    return out;
}

QImage rippleColumns(const QImage &img, int amount)
{
    const Source s(img);
    amount = std::clamp(amount, 0, 10);
    // The shift depends only on the column, so it is computed once per column rather than per
    // pixel.
    std::vector<int> shift(size_t(s.w));
    for (int x = 0; x < s.w; ++x)
        shift[size_t(x)] = roundEven(amount * std::sin(2.0 * std::numbers::pi * x / 20.0));
    QImage out = fresh(s.w, s.h);
    for (int y = 0; y < s.h; ++y) {
        QRgb *r = row(out, y);
        for (int x = 0; x < s.w; ++x)
            r[x] = s.at(x, y - shift[size_t(x)]);
    }
    return out;
}

// Unlike spray's fixed radius of 3, the radius here follows amount, clamped to 1..20.
QImage pixelExplosion(const QImage &img, int amount) { return scatter(img, std::clamp(amount, 1, 20)); }

namespace {

QImage shake(const QImage &img, double fraction, bool horizontal)
{
    const Source s(img);
    // The offset is a fraction of the width or height: 0.1 on a 300-pixel width gives 30, and
    // fraction 0 averages each pixel with itself.
    const int d = roundEven(std::clamp(fraction, 0.0, 1.0) * (horizontal ? s.w : s.h));
    QImage out = fresh(s.w, s.h);
    for (int y = 0; y < s.h; ++y) {
        QRgb *r = row(out, y);
        for (int x = 0; x < s.w; ++x) {
            const QRgb a = horizontal ? s.at(x - d, y) : s.at(x, y - d);
            const QRgb b = s.at(x, y);
            const QRgb c = horizontal ? s.at(x + d, y) : s.at(x, y + d);
            // Each channel is the mean of the pixel and its two offset copies, which are clamped
            // to the edge.
            r[x] = qRgb(roundByte((qRed(a) + qRed(b) + qRed(c)) / 3.0), roundByte((qGreen(a) + qGreen(b) + qGreen(c)) / 3.0),
                        roundByte((qBlue(a) + qBlue(b) + qBlue(c)) / 3.0));
        }
    }
    return out;
}

} // namespace

QImage shakeHorizontal(const QImage &img, double fraction) { return shake(img, fraction, true); }

QImage shakeVertical(const QImage &img, double fraction) { return shake(img, fraction, false); }

QImage edgeDetect(const QImage &img)
{
    const Source s(img);
    QImage out = fresh(s.w, s.h);
    if (out.isNull())
        return out;
    // The rounded root of every sum of squares below 256 squared; at and
    // above it the root rounds to 255 or more.
    static const std::vector<uint8_t> root = [] {
        std::vector<uint8_t> t(256 * 256);
        for (size_t n = 0; n < t.size(); ++n)
            t[n] = roundByte(std::sqrt(double(n)));
        return t;
    }();
    for (int y = 0; y < s.h; ++y) {
        const QRgb *up = s.line(y - 1), *mid = s.line(y), *down = s.line(y + 1);
        QRgb *r = row(out, y);
        for (int x = 0; x < s.w; ++x) {
            const int left = std::max(x - 1, 0), right = std::min(x + 1, s.w - 1);
            int m[3];
            for (int c = 0; c < 3; ++c) {
                const int shift = 16 - 8 * c; // red, green, blue
                const auto v = [shift](const QRgb *line, int at) { return int((line[at] >> shift) & 0xFF); };
                // Sobel: right column minus left, bottom row minus top.
                const int gx = v(up, right) + 2 * v(mid, right) + v(down, right) - v(up, left) - 2 * v(mid, left) -
                               v(down, left);
                // Each gradient is at most 4 * 255 = 1020 in size, so n can far exceed the table
                // and is then capped at 255.
                const int gy = v(down, left) + 2 * v(down, x) + v(down, right) - v(up, left) - 2 * v(up, x) -
                               v(up, right);
                // For gx = 30 and gy = 40, n is 2500 and the table gives 50.
                const int n = gx * gx + gy * gy;
                m[c] = n < int(root.size()) ? root[size_t(n)] : 255;
            }
            r[x] = qRgb(m[0], m[1], m[2]);
        }
    }
    return out;
}

} // namespace imageeffects
