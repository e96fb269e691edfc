/*
 * Paints brush strokes into 32-bit pixel buffers: solid dots mixed toward a colour by pressure,
 * sprayed dots with random fall-off, and blur and sharpen dots that read a source buffer's
 * neighbours. A line is drawn as a row of dots spaced from the brush size. The solid brush shares
 * the global BrushMask with its callers: a pixel marked there is not painted again until
 * ResetBrushMask clears the mask, so overlapping dots in one stroke do not build up. Each dot maps
 * the buffer through a PixelView and detaches it before returning.
 */
#include "filters/controls/BrushTool.h"

#include "engine/cDIB32.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

bool BrushMode = false;
int32_t BrushKind = 0;
int32_t BrushColor = 0;
BoolArray2D BrushMask;

// Negative sizes become 0, and every cell is cleared.
void BoolArray2D::redim(int width, int height)
{
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    cells_.assign(size_t(width_) * size_t(height_), 0);
}

namespace {

// The dot's square clipped to the inclusive bounds (l, t)-(r, b); false when
// the intersection has no width or height.
struct Area {
    int left, top, right, bottom, radius;
};

bool dotArea(int X, int Y, int Size, int l, int t, int r, int b, Area &a)
{
    a.radius = forms::roundEven(Size * 0.5);
    const int rr = a.radius;
    a.left = std::max(X - rr, l);
    a.top = std::max(Y - rr, t);
    a.right = std::min(X + rr, r);
    a.bottom = std::min(Y + rr, b);
    // The comparison is strict, so a dot clipped down to a single row or column is skipped
    // entirely.
    return a.right > a.left && a.bottom > a.top;
}

inline bool inDot(int dx, int dy, int r)
{
    // A pixel is inside when dx²+dy² ≤ r², computed in 64 bits; with r=2, (1,1) and (2,0) are
    // inside but (2,1) is not.
    return int64_t(dx) * dx + int64_t(dy) * dy < int64_t(r) * r + 1;
}

struct Rgb {
    double r, g, b;
};

Rgb colorBytes(int32_t color)
{
    const uint32_t c = uint32_t(color);
    // The colour is 0x00BBGGRR, so red is the low byte.
    return {double(c & 0xFF), double((c >> 8) & 0xFF), double((c >> 16) & 0xFF)};
}

// Dots spaced about Size / 8 pixels apart along the segment.
template <class Dot>
void lineOfDots(int x1, int y1, int x2, int y2, int Size, Dot dot)
{
    // n is one more than the longer axis length, and each step moves Size/8 pixels along the
    // segment. From (0,0) to (9,0) with Size 16: n=10, step 2, sx=1.8 and count=5, giving dots at
    // x 0, 2, 4, 5, 7, 9.
    const int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1)) + 1;
    const double step = Size / 8.0;
    // A zero or negative size draws nothing.
    if (!(step > 0))
        return;
    const float sx = float(double(x2 - x1) / n * step);
    const float sy = float(double(y2 - y1) / n * step);
    const int count = forms::roundEven(n / step);
    float cx = float(x1), cy = float(y1);
    for (int i = 0; i <= count; ++i) {
        dot(forms::roundEven(cx), forms::roundEven(cy));
        cx = cx + sx;
        cy = cy + sy;
    }
}

} // namespace

void MapDIBArray(PixelView &view, cDIB32 &buffer)
{
    view = BuildBitsArray(buffer);
}

void ResetBrushMask(int Width, int Height)
{
    BrushMask.redim(Width, Height);
}

void PaintBrushDot(cDIB32 &buffer, int X, int Y, int Size, int Pressure, int32_t Color)
{
    if (!buffer.hDIB())
        return;
    Area a;
    if (!dotArea(X, Y, Size, 0, 0, buffer.Width() - 1, buffer.Height() - 1, a))
        return;
    // A mask of another size than the buffer (no press reset it) starts anew.
    if (BrushMask.width() != buffer.Width() || BrushMask.height() != buffer.Height())
        ResetBrushMask(buffer.Width(), buffer.Height());
    // Pressure is a percentage: 60 mixes 60% of the colour with 40% of the pixel.
    const double p = forms::single(Pressure / 100.0);
    const double q = forms::single(1 - p);
    const Rgb c = colorBytes(Color);
    PixelView v;
    MapDIBArray(v, buffer);
    for (int y = a.top; y <= a.bottom; ++y)
        for (int x = a.left; x <= a.right; ++x) {
            // A pixel already marked in this stroke keeps its first mix.
            if (!inDot(x - X, y - Y, a.radius) || BrushMask(x, y))
                continue;
            BrushMask.set(x, y, true);
            BGRX &px = v.px(x, y);
            px.R = forms::roundByte(px.R * q + c.r * p);
            px.G = forms::roundByte(px.G * q + c.g * p);
            px.B = forms::roundByte(px.B * q + c.b * p);
        }
    v.detach();
}

void PaintBrushLine(cDIB32 &buffer, int x1, int y1, int x2, int y2, int Size, int Pressure, int32_t Color)
{
    lineOfDots(x1, y1, x2, y2, Size, [&](int x, int y) { PaintBrushDot(buffer, x, y, Size, Pressure, Color); });
}

void SprayBrushDot(cDIB32 &buffer, int X, int Y, int Size, int Pressure, int32_t Color)
{
    if (!buffer.hDIB())
        return;
    Area a;
    if (!dotArea(X, Y, Size, 0, 0, buffer.Width() - 1, buffer.Height() - 1, a))
        return;
    const double p = forms::single(Pressure / 100.0);
    // r2 is one more than the radius squared, so even pixels on the rim keep some weight.
    const double r2 = double(a.radius) * a.radius + 1;
    const Rgb c = colorBytes(Color);
    PixelView v;
    MapDIBArray(v, buffer);
    for (int y = a.top; y <= a.bottom; ++y)
        for (int x = a.left; x <= a.right; ++x) {
            const int dx = x - X, dy = y - Y;
            if (!inDot(dx, dy, a.radius))
                continue;
            const double d = double(dx) * dx + double(dy) * dy;
            const double rnd = forms::Rnd();
            // The weight falls linearly with squared distance and is scaled by a random factor and
            // by pressure; at the centre, d=0, so the weight is just rnd*p.
            const double w = forms::single((1 - d / r2) * rnd * p);
            const double q = forms::single(1 - w);
            BGRX &px = v.px(x, y);
            px.R = forms::roundByte(px.R * q + c.r * w);
            px.G = forms::roundByte(px.G * q + c.g * w);
            px.B = forms::roundByte(px.B * q + c.b * w);
        }
    v.detach();
}

void SprayBrushLine(cDIB32 &buffer, int x1, int y1, int x2, int y2, int Size, int Pressure, int32_t Color)
{
    lineOfDots(x1, y1, x2, y2, Size, [&](int x, int y) { SprayBrushDot(buffer, x, y, Size, Pressure, Color); });
}

namespace {

// Blur and sharpen: every channel of the dot from the source's four
// neighbours and centre into the destination, never the outermost ring.
template <class Mix>
void neighbourDot(cDIB32 &source, cDIB32 &destination, int X, int Y, int Size, Mix mix)
{
    if (!source.hDIB() || !destination.hDIB())
        return;
    Area a;
    const int w = std::min(source.Width(), destination.Width());
    const int h = std::min(source.Height(), destination.Height());
    // Bounds run from 1 to size-2 in the smaller of the two buffers, so all four neighbours exist
    // in both.
    if (!dotArea(X, Y, Size, 1, 1, w - 2, h - 2, a))
        return;
    PixelView s, d;
    MapDIBArray(s, source);
    MapDIBArray(d, destination);
    for (int y = a.top; y <= a.bottom; ++y)
        for (int x = a.left; x <= a.right; ++x) {
            if (!inDot(x - X, y - Y, a.radius))
                continue;
            // Read all five first: with one buffer the centre is written last.
            const BGRX up = s.px(x, y - 1), down = s.px(x, y + 1), left = s.px(x - 1, y), right = s.px(x + 1, y),
                       centre = s.px(x, y);
            BGRX &out = d.px(x, y);
            out.R = mix(up.R, down.R, left.R, right.R, centre.R);
            out.G = mix(up.G, down.G, left.G, right.G, centre.G);
            out.B = mix(up.B, down.B, left.B, right.B, centre.B);
        }
    s.detach();
    d.detach();
}

} // namespace

void BlurBrushDot(cDIB32 &source, cDIB32 &destination, int X, int Y, int Size, int Pressure)
{
    // The centre weight comes from pressure: 0 gives 10 (divisor 14), 50 gives 5 (divisor 9), and
    // 100 gives 0, a plain average of the four neighbours.
    const int w = forms::roundEven(10 - Pressure / 10.0);
    // The divisor is zero only when w=-4, a pressure near 140.
    if (w + 4 == 0)
        return;
    neighbourDot(source, destination, X, Y, Size, [w](int u, int d, int l, int r, int c) {
        return forms::roundByte(double(u + d + l + r + c * w) / (w + 4));
    });
}

void SharpenBrushDot(cDIB32 &source, cDIB32 &destination, int X, int Y, int Size, int Pressure)
{
    // Pressure 0 gives w=15 and divisor 11; pressure 100 gives w=5 and divisor 1, so 5c minus the
    // four neighbours, the strongest sharpening.
    const int w = forms::roundEven(15 - Pressure / 10.0);
    // The divisor is zero only when w=4, a pressure near 110.
    if (w - 4 == 0)
        return;
    neighbourDot(source, destination, X, Y, Size, [w](int u, int d, int l, int r, int c) {
        return forms::roundByte(double(c * w - u - d - l - r) / (w - 4));
    });
}
