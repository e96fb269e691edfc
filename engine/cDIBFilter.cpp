#include "engine/cDIBFilter.h"

#include "engine/cDIB.h"
#include "engine/cDIBFilterRows.h"
#include "engine/mHSL.h"

#include "platform/forms/Numbers.h"
#include "platform/forms/Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace filterrows;

// Pixels are four bytes: blue, green, red, reserved. No filter writes the
// reserved byte; loops that work on whole 32-bit pixels merge it back.
namespace {

// A pixel view over one picture: stored row y, column x, no range checks.
struct View {
    uint8_t *bits = nullptr;
    int W = 0;
    int H = 0;
    uint8_t *row(int y) const { return bits + size_t(y) * size_t(W) * 4; }
    uint32_t *row32(int y) const { return reinterpret_cast<uint32_t *>(row(y)); }
    uint8_t *at(int x, int y) const { return row(y) + size_t(x) * 4; }
};

inline uint32_t merge(uint32_t colour, uint32_t old)
{
    return (colour & kColourMask) | (old & ~kColourMask);
}

// Multi-pass progress: a single-precision counter that grows by 1 / passes
// per row and is reported rounded half to even.
struct Sweep {
    float acc = 0.0f;
    float step;
    explicit Sweep(int passes) : step(1.0f / float(passes)) {}
    int next()
    {
        acc = acc + step;
        return forms::roundEven(acc);
    }
};

// Exact n / d for 0 <= n <= 255 * d: a 64-bit multiplication where the error
// n * (m * d - 2^40) stays below 2^40, else a plain division.
struct ExactDivider {
    uint64_t d, m;
    bool byMultiply;
    explicit ExactDivider(uint64_t divisor)
        : d(divisor), m((uint64_t(1) << 40) / divisor + 1), byMultiply(divisor < 65536)
    {
    }
    uint64_t operator()(uint64_t n) const { return byMultiply ? (n * m) >> 40 : n / d; }
};

// Calls f(pixel, weight) for each selected pixel of a row of n pixels, in
// order; picked has room for n.
template <class F>
void eachSelected(const Selection &sel, uint8_t *row, int n, std::vector<Selected> &picked, F f)
{
    const int count = selectRow(sel, row, n, picked.data());
    for (int k = 0; k < count; ++k)
        f(row + size_t(picked[size_t(k)].x) * 4, picked[size_t(k)].w);
}

inline uint8_t blend(double w, int target, int c)
{
    return forms::roundByte(w * (target - c) + c);
}

} // namespace

// Views and working copies.
namespace {

// A byte-addressed form of the picture's pixel view.
View viewOf(cDIB &DIB)
{
    const PixelView pv = BuildBitsArray(DIB);
    View v;
    v.bits = reinterpret_cast<uint8_t *>(pv.bits);
    v.W = pv.Width;
    v.H = pv.Height;
    return v;
}

bool hasBitmap(cDIB &DIB)
{
    return DIB.hDIB() != nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// The passes that run a row kernel over the interior.
namespace {

// Runs a row kernel over the interior. The rows as they were before the
// pass are kept as far as they are still needed: the row below (already
// written) and the row itself; the row above is not written yet.
template <class Kernel, class Report>
void interiorPass(const View &pic, Kernel kernel, Report report)
{
    const size_t n = size_t(pic.W) * 4;
    std::vector<uint8_t> saved[2];
    if (pic.W >= 3) {
        saved[0].resize(n);
        saved[1].resize(n);
    }
    const uint8_t *below = pic.H > 0 ? pic.row(0) : nullptr; // row 0 is never written
    for (int y = 1; y <= pic.H - 2; ++y) {
        if (pic.W >= 3) {
            uint8_t *cur = saved[y & 1].data();
            std::memcpy(cur, pic.row(y), n);
            kernel(below, cur, pic.row(y + 1), pic.row(y), n);
            below = cur;
        }
        report(y);
    }
}

} // namespace

cDIBFilter::cDIBFilter(QObject *parent) : QObject(parent) {}

// ---------------------------------------------------------------------------
// Smoothing and sharpening

void cDIBFilter::Blur(cDIB &DIB, int32_t Level)
{
    // Levels outside 1 ... 100 would turn the weights negative or divide by 0.
    const int32_t w = 101 - std::clamp<int32_t>(Level, 1, 100);
    smooth(DIB, w, w + 8, true);
}

void cDIBFilter::Soften(cDIB &DIB, int32_t Level)
{
    const int32_t w = 101 - std::clamp<int32_t>(Level, 1, 100);
    smooth(DIB, w, w + 4, false);
}

void cDIBFilter::smooth(cDIB &DIB, int32_t w, int32_t divisor, bool corners)
{
    if (!hasBitmap(DIB))
        return;
    const RowDivider div(divisor);
    interiorPass(
        viewOf(DIB),
        [&](const uint8_t *dn, const uint8_t *md, const uint8_t *up, uint8_t *dst, size_t n) {
            smoothRow(dn, md, up, dst, n, w, div, corners);
        },
        [this](int y) { emit Progress(y); });
    emit ProgressEnd();
}

void cDIBFilter::Sharpen(cDIB &DIB, int32_t Level)
{
    if (!hasBitmap(DIB))
        return;
    // At Level 101 the divisor would be 0.
    const int32_t w = 109 - std::clamp<int32_t>(Level, 1, 100);
    const RowDivider div(w - 8);
    interiorPass(
        viewOf(DIB),
        [&](const uint8_t *dn, const uint8_t *md, const uint8_t *up, uint8_t *dst, size_t n) {
            sharpenRow(dn, md, up, dst, n, w, div);
        },
        [this](int y) { emit Progress(y); });
    emit ProgressEnd();
}

void cDIBFilter::Despeckle(cDIB &DIB)
{
    despeckle(DIB, false);
}

void cDIBFilter::DespeckleMore(cDIB &DIB)
{
    despeckle(DIB, true);
}

void cDIBFilter::despeckle(cDIB &DIB, bool more)
{
    if (!hasBitmap(DIB))
        return;
    View pic = viewOf(DIB);
    const int W = pic.W, H = pic.H;
    // Neighbours a and b of each pass as (dx, dy).
    static const int passes[4][4] = {{0, -1, 0, 1}, {-1, 0, 1, 0}, {-1, -1, 1, 1}, {-1, 1, 1, -1}};
    Sweep sweep(4);
    for (const auto &p : passes) {
        const ptrdiff_t offA = (ptrdiff_t(p[1]) * W + p[0]) * 4;
        const ptrdiff_t offB = (ptrdiff_t(p[3]) * W + p[2]) * 4;
        // Only the left-right pass reads what it has just written in the
        // row; its rows do not read each other.
        const bool along = p[1] == 0 && p[3] == 0;
        for (int y = 1; y <= H - 2;) {
            int done = 1;
            if (along)
                done = despeckleRowsAlong(pic.row(y), size_t(W) * 4, W, H - 1 - y, more);
            else
                despeckleRowAcross(pic.row(y), offA, offB, W, more);
            for (int j = 0; j < done; ++j)
                emit Progress(sweep.next());
            y += done;
        }
    }
    emit ProgressEnd();
}

// ---------------------------------------------------------------------------
// Relief and edges

void cDIBFilter::Emboss(cDIB &DIB, int32_t Level, bool ConnectMargins)
{
    emboss(DIB, Level, ConnectMargins, false);
}

void cDIBFilter::Engrave(cDIB &DIB, int32_t Level, bool ConnectMargins)
{
    emboss(DIB, Level, ConnectMargins, true);
}

namespace {
// Greys of the relief: 0.707 G + 0.222 R + 0.071 B, added in that order.
struct ReliefGrey {
    std::array<double, 256> g, r, b;
    ReliefGrey()
    {
        for (int i = 0; i < 256; ++i) {
            g[size_t(i)] = 0.707 * i;
            r[size_t(i)] = 0.222 * i;
            b[size_t(i)] = 0.071 * i;
        }
    }
};
} // namespace

void cDIBFilter::emboss(cDIB &DIB, int32_t Level, bool ConnectMargins, bool invert)
{
    if (!hasBitmap(DIB))
        return;
    View pic = viewOf(DIB);
    const int W = pic.W, H = pic.H;
    const double f = forms::single(double(Level) / 100.0);
    // Grey share of each channel's relief value, by difference -255 ... 255.
    static const ReliefGrey grey;
    std::array<double, 511> gd, rd, bd;
    for (int d = -255; d <= 255; ++d) {
        const double v = std::fabs(f * d + 128.0);
        const size_t r = size_t(forms::roundEvenClamp(v, 0, 255));
        gd[size_t(d + 255)] = grey.g[r];
        rd[size_t(d + 255)] = grey.r[r];
        bd[size_t(d + 255)] = grey.b[r];
    }
    const int lastCol = ConnectMargins ? W - 1 : W - 2;
    const int lastRow = ConnectMargins ? H - 1 : H - 2;
    // Row y of the relief reads rows y and y + 1 as they were, the last one
    // row 0 in place of y + 1. Rows are done bottom to top, each relief and
    // grey at once, so only row 0 is kept.
    const std::vector<uint8_t> first(pic.row(0), pic.row(0) + size_t(W) * 4);
    Sweep sweep(2);
    for (int y = 0; y < H; ++y) {
        uint8_t *d = pic.row(y);
        int x = 0;
        if (y <= lastRow) {
            const uint8_t *ns = y == lastRow ? first.data() : pic.row(y + 1);
            const int sign = invert ? -1 : 1;
            for (; x <= lastCol; ++x) {
                const int nx = x == 0 ? 0 : x - 1;
                const uint8_t *a = d + x * 4, *b = ns + nx * 4;
                const size_t db = size_t(sign * (a[0] - b[0]) + 255);
                const size_t dg = size_t(sign * (a[1] - b[1]) + 255);
                const size_t dr = size_t(sign * (a[2] - b[2]) + 255);
                d[x * 4] = d[x * 4 + 1] = d[x * 4 + 2] = uint8_t(roundHalfEven(gd[dg] + rd[dr] + bd[db]));
            }
            emit Progress(sweep.next());
        }
        for (; x < W; ++x) {
            uint8_t *p = d + x * 4;
            p[0] = p[1] = p[2] = uint8_t(roundHalfEven(grey.g[p[1]] + grey.r[p[2]] + grey.b[p[0]]));
        }
        emit Progress(sweep.next());
    }
    emit ProgressEnd();
}

void cDIBFilter::Relieve(cDIB &DIB, int32_t Level)
{
    if (!hasBitmap(DIB))
        return;
    // Level 101 would make the factor 0; 0 and below give factors above 10.
    const double f = forms::single((101.0 - double(std::min<int32_t>(Level, 100))) / 10.0);
    std::array<int64_t, 256> scaled{};
    for (int c = 0; c < 256; ++c)
        scaled[size_t(c)] = std::llrint(double(float(c)) * f);
    // Results by centre and S (S within -765 ... 765): one table over t + S
    // while that range is small, else one row per centre value.
    const int64_t lo = scaled[0] - 765, hi = scaled[255] + 765;
    const bool byCentre = hi - lo >= (int64_t(1) << 22);
    std::vector<uint8_t> result(byCentre ? size_t(256 * 1531) : size_t(hi - lo + 1));
    if (byCentre) {
        for (int c = 0; c < 256; ++c)
            for (int S = -765; S <= 765; ++S)
                result[size_t(c * 1531 + S + 765)] = forms::roundByte(double(scaled[size_t(c)] + S) / f);
    } else {
        for (int64_t v = lo; v <= hi; ++v)
            result[size_t(v - lo)] = forms::roundByte(double(v) / f);
    }
    const uint8_t *const table = result.data();
    interiorPass(
        viewOf(DIB),
        [&](const uint8_t *dn, const uint8_t *md, const uint8_t *up, uint8_t *dst, size_t n) {
            auto S = [&](size_t i) { return dn[i] + dn[i + 4] + md[i + 4] - md[i - 4] - up[i - 4] - up[i]; };
            if (byCentre) {
                for (size_t p = 4; p < n - 4; p += 4)
                    for (size_t i = p; i < p + 3; ++i)
                        dst[i] = table[md[i] * 1531 + S(i) + 765];
            } else {
                const int64_t *t = scaled.data();
                for (size_t p = 4; p < n - 4; p += 4)
                    for (size_t i = p; i < p + 3; ++i)
                        dst[i] = table[t[md[i]] + S(i) - lo];
            }
        },
        [this](int y) { emit Progress(y); });
    emit ProgressEnd();
}

void cDIBFilter::Contour(cDIB &DIB)
{
    if (!hasBitmap(DIB))
        return;
    interiorPass(viewOf(DIB), contourRow, [this](int y) { emit Progress(y); });
    emit ProgressEnd();
}

void cDIBFilter::Outline(cDIB &DIB, int32_t Level, int32_t Shift)
{
    if (!hasBitmap(DIB))
        return;
    View pic = viewOf(DIB);
    const int W = pic.W, H = pic.H;
    const size_t n = size_t(W) * 4;
    const double f = forms::single(double(-int64_t(Level)) / 50.0);
    // Result of each pixel value d and block peak over the smoothed centre k.
    std::vector<uint8_t> result(256 * 256);
    for (int k = 0; k < 256; ++k)
        for (int d = 0; d < 256; ++d)
            result[size_t(k) * 256 + size_t(d)] = forms::roundByte(double(d) - f * double(k) + double(Shift));
    // The smoothed picture: its inner rows are smoothed bottom to top, each
    // from the smoothed row below and the rows above as they were, and the
    // outline of a row is written once the row above it is smoothed. Three
    // smoothed rows are all that is kept.
    std::vector<uint8_t> ring(H >= 3 ? 3 * n : 0), peak(n);
    auto smoothed = [&](int y) { return ring.data() + size_t(y % 3) * n; };
    Sweep sweep(2);
    auto outline = [&](int y) {
        uint8_t *d = pic.row(y);
        if (W >= 3) {
            peakRow(smoothed(y - 1), smoothed(y), smoothed(y + 1), peak.data(), n);
            for (size_t i = 4; i < n - 4; ++i)
                if ((i & 3) != 3)
                    d[i] = result[size_t(peak[i]) * 256 + d[i]];
        }
        emit Progress(sweep.next());
    };
    if (H < 3) {
        emit ProgressEnd();
        return;
    }
    std::memcpy(smoothed(0), pic.row(0), n);
    for (int y = 1; y <= H - 2; ++y) {
        uint8_t *s = smoothed(y);
        std::memcpy(s, pic.row(y), n);
        const uint8_t *dn = smoothed(y - 1), *up = pic.row(y + 1);
        for (size_t i = 4; i + 4 < n; i += 4)
            for (size_t c = i; c < i + 3; ++c)
                s[c] = uint8_t((dn[c] + up[c] + s[c - 4] + s[c + 4] + s[c]) / 5);
        emit Progress(sweep.next());
        if (y >= 2)
            outline(y - 1);
    }
    std::memcpy(smoothed(H - 1), pic.row(H - 1), n);
    outline(H - 2);
    emit ProgressEnd();
}

// ---------------------------------------------------------------------------
// Colour filters

void cDIBFilter::Greys(cDIB &DIB)
{
    if (!hasBitmap(DIB))
        return;
    View pic = viewOf(DIB);
    std::array<double, 256> g, b, r;
    for (int i = 0; i < 256; ++i) {
        g[size_t(i)] = 0.707 * i;
        b[size_t(i)] = 0.071 * i;
        r[size_t(i)] = 0.222 * i;
    }
    // In thousandths the grey is the whole number 707 G + 71 B + 222 R; the
    // tables' sum lies within 1e-12 of it, so it rounds as that number does,
    // except on an exact half, where the tables' own sum decides.
    for (int y = 0; y < pic.H; ++y) {
        uint8_t *d = pic.row(y);
        for (int x = 0; x < pic.W; ++x, d += 4) {
            const uint32_t t = 707u * d[1] + 71u * d[0] + 222u * d[2] + 500u;
            const uint32_t q = t / 1000u;
            const uint8_t v = q * 1000u != t ? uint8_t(q) : uint8_t(roundHalfEven(g[d[1]] + b[d[0]] + r[d[2]]));
            d[0] = d[1] = d[2] = v;
        }
        emit Progress(y);
    }
    emit ProgressEnd();
}

void cDIBFilter::Negative(cDIB &DIB)
{
    if (!hasBitmap(DIB))
        return;
    View pic = viewOf(DIB);
    for (int y = 0; y < pic.H; ++y) {
        uint32_t *d = pic.row32(y);
        for (int x = 0; x < pic.W; ++x)
            d[x] ^= kColourMask;
        emit Progress(y);
    }
    emit ProgressEnd();
}

void cDIBFilter::Contrast(cDIB &DIB, int32_t Level)
{
    if (!hasBitmap(DIB))
        return;
    View pic = viewOf(DIB);
    const int W = pic.W, H = pic.H;
    Sweep sweep(2);
    // The grey sum of a whole picture is 64-bit.
    int64_t sum = 0;
    for (int y = 0; y < H; ++y) {
        sum += rowThirds(pic.row(y), W);
        emit Progress(sweep.next());
    }
    const int64_t mean = sum / (int64_t(W) * H);
    const double f = forms::single(double(int64_t(Level) + 100) / 100.0);
    std::array<int32_t, 256> T{};
    for (int i = 0; i < 256; ++i)
        T[size_t(i)] = forms::roundEven(f * double(i - mean) + double(mean));
    const ContrastTable table(T);
    for (int y = 0; y < H; ++y) {
        contrastRow(pic.row(y), W, table);
        emit Progress(sweep.next());
    }
    emit ProgressEnd();
}

void cDIBFilter::Saturation(cDIB &DIB, int32_t Level)
{
    if (!hasBitmap(DIB))
        return;
    View pic = viewOf(DIB);
    const double f = forms::single(double(Level) / 100.0);
    // Every (channel, grey) pair's result, looked up instead of computed.
    std::vector<uint8_t> T(256 * 256);
    for (int c = 0; c < 256; ++c)
        for (int grey = 0; grey < 256; ++grey)
            T[size_t(c) * 256 + size_t(grey)] = forms::roundByte(f * double(c - grey) + double(c));
    for (int y = 0; y < pic.H; ++y) {
        uint8_t *d = pic.row(y);
        for (int x = 0; x < pic.W; ++x, d += 4) {
            const int grey = (d[0] + d[1] + d[2]) / 3;
            for (int c = 0; c < 3; ++c)
                d[c] = T[size_t(d[c]) * 256 + size_t(grey)];
        }
        emit Progress(y);
    }
    emit ProgressEnd();
}

void cDIBFilter::ShiftRGB(cDIB &DIB, int32_t RInc, int32_t GInc, int32_t BInc)
{
    if (!hasBitmap(DIB))
        return;
    std::array<uint8_t, 256> tb, tg, tr;
    for (int i = 0; i < 256; ++i) {
        tb[size_t(i)] = clampByte(int64_t(i) + BInc);
        tg[size_t(i)] = clampByte(int64_t(i) + GInc);
        tr[size_t(i)] = clampByte(int64_t(i) + RInc);
    }
    View pic = viewOf(DIB);
    for (int y = 0; y < pic.H; ++y) {
        uint8_t *d = pic.row(y);
        for (int x = 0; x < pic.W; ++x, d += 4) {
            d[0] = tb[d[0]];
            d[1] = tg[d[1]];
            d[2] = tr[d[2]];
        }
        emit Progress(y);
    }
    emit ProgressEnd();
}

void cDIBFilter::ScanLines(cDIB &DIB, int32_t BlackLevel, int32_t WhiteLevel)
{
    if (!hasBitmap(DIB))
        return;
    const double fw = forms::single(1.0 + double(WhiteLevel) / 100.0);
    const double fb = forms::single(1.0 - double(BlackLevel) / 100.0);
    std::array<uint8_t, 256> white, black;
    for (int i = 0; i < 256; ++i) {
        white[size_t(i)] = fw * i > 255.0 ? 255 : forms::roundByte(fw * i);
        black[size_t(i)] = fb * i < 0.0 ? 0 : forms::roundByte(fb * i);
    }
    View pic = viewOf(DIB);
    auto apply = [&](int y, const std::array<uint8_t, 256> &t) {
        uint8_t *d = pic.row(y);
        for (int x = 0; x < pic.W; ++x, d += 4) {
            d[0] = t[d[0]];
            d[1] = t[d[1]];
            d[2] = t[d[2]];
        }
    };
    for (int y = 0; y <= pic.H - 2; y += 2) {
        apply(y, white);
        apply(y + 1, black);
        emit Progress(y);
    }
    emit ProgressEnd();
}

void cDIBFilter::Colorize(cDIB &DIB, float Hue, float Saturation, float Luminosity)
{
    if (!hasBitmap(DIB))
        return;
    // The result depends on R + G + B only.
    std::array<std::array<uint8_t, 3>, 766> table;
    for (int sum = 0; sum <= 765; ++sum) {
        const double l = forms::single(double(sum) / 765.0);
        uint8_t R, G, B;
        mHSL::HSLToRGB(Hue, Saturation, static_cast<float>(l * Luminosity), R, G, B);
        table[size_t(sum)] = {B, G, R};
    }
    View pic = viewOf(DIB);
    for (int y = 0; y < pic.H; ++y) {
        uint8_t *d = pic.row(y);
        for (int x = 0; x < pic.W; ++x, d += 4) {
            const auto &t = table[size_t(d[0] + d[1] + d[2])];
            d[0] = t[0];
            d[1] = t[1];
            d[2] = t[2];
        }
        emit Progress(y);
    }
    emit ProgressEnd();
}

void cDIBFilter::Shift(cDIB &DIB, int32_t ColorFrom, int32_t Inc, int32_t Tolerance)
{
    if (!hasBitmap(DIB))
        return;
    std::array<int16_t, 256> T;
    for (int i = 0; i < 256; ++i)
        T[size_t(i)] = clampByte(int64_t(i) + Inc);
    const Selection sel(ColorFrom, Tolerance);
    View pic = viewOf(DIB);
    std::vector<Selected> picked(size_t(pic.W));
    for (int y = 0; y < pic.H; ++y) {
        eachSelected(sel, pic.row(y), pic.W, picked, [&](uint8_t *d, double w) {
            for (int c = 0; c < 3; ++c)
                d[c] = blend(w, T[d[c]], d[c]);
        });
        emit Progress(y);
    }
    emit ProgressEnd();
}

void cDIBFilter::ReplaceHS(cDIB &DIB, int32_t ColorFrom, int32_t ColorTo, int32_t Tolerance, int32_t HTolerance,
                           int32_t STolerance)
{
    if (!hasBitmap(DIB))
        return;
    const Selection sel(ColorFrom, Tolerance);
    float H0, S0, L0;
    mHSL::RGBToHSL(uint8_t(sel.rF), uint8_t(sel.gF), uint8_t(sel.bF), H0, S0, L0);
    const float hT = static_cast<float>(double(HTolerance) / 20.0);
    const float sT = static_cast<float>(double(STolerance) / 100.0);
    const int rT = redOf(ColorTo), gT = greenOf(ColorTo), bT = blueOf(ColorTo);
    View pic = viewOf(DIB);
    std::vector<Selected> picked(size_t(pic.W));
    for (int y = 0; y < pic.H; ++y) {
        eachSelected(sel, pic.row(y), pic.W, picked, [&](uint8_t *d, double w) {
            float H, S, L;
            mHSL::RGBToHSL(d[2], d[1], d[0], H, S, L);
            const float dh = static_cast<float>(double(H) - H0);
            const float ds = static_cast<float>(double(S) - S0);
            if (std::fabs(dh) > hT || std::fabs(ds) > sT)
                return;
            d[0] = blend(w, bT, d[0]);
            d[1] = blend(w, gT, d[1]);
            d[2] = blend(w, rT, d[2]);
        });
        emit Progress(y);
    }
    emit ProgressEnd();
}

void cDIBFilter::ReplaceL(cDIB &DIB, int32_t ColorFrom, int32_t ColorTo, int32_t Tolerance, int32_t LTolerance)
{
    if (!hasBitmap(DIB))
        return;
    const Selection sel(ColorFrom, Tolerance);
    const float lT = static_cast<float>(double(LTolerance) / 100.0);
    const int sumF = sel.rF + sel.gF + sel.bF;
    const int rT = redOf(ColorTo), gT = greenOf(ColorTo), bT = blueOf(ColorTo);
    View pic = viewOf(DIB);
    std::vector<Selected> picked(size_t(pic.W));
    for (int y = 0; y < pic.H; ++y) {
        eachSelected(sel, pic.row(y), pic.W, picked, [&](uint8_t *d, double w) {
            const float q = static_cast<float>(double((d[0] + d[1] + d[2]) - sumF) / 765.0);
            if (std::fabs(q) > lT)
                return;
            d[0] = blend(w, bT, d[0]);
            d[1] = blend(w, gT, d[1]);
            d[2] = blend(w, rT, d[2]);
        });
        emit Progress(y);
    }
    emit ProgressEnd();
}

// ---------------------------------------------------------------------------
// Rank, noise and blocks

void cDIBFilter::Noise(cDIB &DIB, int32_t Level, int32_t xyStep)
{
    if (!hasBitmap(DIB))
        return;
    // A step below 1 would never advance.
    const int64_t step = std::max<int32_t>(xyStep, 1);
    View pic = viewOf(DIB);
    const double span = 2.0 * double(Level);
    // A row's noise is drawn first, then added: an amount beyond +-256
    // saturates every channel as +-256 does.
    const int64_t visited = (pic.W + step - 1) / step;
    std::vector<int16_t> noise(size_t(visited) + 4);
    std::vector<float> u(static_cast<size_t>(visited));
    for (int64_t y = 0; y < pic.H; y += step) {
        forms::Rnd(u.data(), u.size());
        noiseAmounts(u.data(), noise.data(), visited, span, double(Level));
        addNoiseRow(pic.row(int(y)), noise.data(), visited, step);
        emit Progress(int(y));
    }
    emit ProgressEnd();
}

void cDIBFilter::Diffuse(cDIB &DIB, int32_t xRange, int32_t yRange, int32_t DiffuseStep)
{
    if (!hasBitmap(DIB))
        return;
    const int64_t step = std::max<int32_t>(DiffuseStep, 1);
    View pic = viewOf(DIB);
    const int W = pic.W, H = pic.H;
    const size_t n = size_t(W) * 4;
    // Sources are read as they were before the pass. Only visited rows
    // change, and a source lies at most |yRange| rows away, so the earlier
    // contents of the visited rows within that reach are all that is kept.
    const int64_t reach = std::abs(int64_t(yRange));
    const int64_t visitedRows = (H + step - 1) / step;
    const int64_t kept = std::min<int64_t>(reach / step + 1, visitedRows);
    std::vector<uint8_t> before(size_t(kept) * n);
    auto sourceRow = [&](int64_t sy, int64_t y) -> const uint32_t * {
        if (sy <= y && sy % step == 0)
            return reinterpret_cast<const uint32_t *>(&before[size_t((sy / step) % kept) * n]);
        return pic.row32(int(sy));
    };
    const double xSpan = 2.0 * double(xRange), ySpan = 2.0 * double(yRange);
    const double xMax = W - 1, yMax = H - 1;
    // Within a moderate reach, the source rows of a row are looked up once.
    const bool byTable = reach <= 2048;
    std::vector<const uint32_t *> sources(byTable ? size_t(2 * reach + 1) : 0);
    const int64_t visited = (W + step - 1) / step;
    std::vector<float> u(static_cast<size_t>(2 * visited));
    for (int64_t y = 0; y < H; y += step) {
        uint32_t *d = pic.row32(int(y));
        std::memcpy(&before[size_t((y / step) % kept) * n], d, n);
        for (size_t j = 0; j < sources.size(); ++j) {
            const int64_t sy = y - reach + int64_t(j);
            sources[j] = sy < 0 || sy >= H ? nullptr : sourceRow(sy, y);
        }
        forms::Rnd(u.data(), u.size());
        for (int64_t x = 0, k = 0; x < W; x += step, k += 2) {
            const double u1 = u[size_t(k)];
            const double u2 = u[size_t(k) + 1];
            const double sx = std::clamp(roundHalfEven(u1 * xSpan + double(x) - double(xRange)), 0.0, xMax);
            const double sy = std::clamp(roundHalfEven(u2 * ySpan + double(y) - double(yRange)), 0.0, yMax);
            const uint32_t *src = byTable ? sources[size_t(int64_t(sy) - (y - reach))] : sourceRow(int64_t(sy), y);
            d[x] = merge(src[int64_t(sx)], d[x]);
        }
        emit Progress(int(y));
    }
    emit ProgressEnd();
}

void cDIBFilter::Pixelize(cDIB &DIB, int32_t PixelSize)
{
    if (!hasBitmap(DIB))
        return;
    // A size below 1 would divide by zero; 1 leaves the picture as it is.
    const int64_t P = std::max<int32_t>(PixelSize, 1);
    View pic = viewOf(DIB);
    const int W = pic.W, H = pic.H;
    const size_t blocks = size_t((W + P - 1) / P);
    // A block's average depends only on the rows of its own block row, which
    // are all read before the first of them is written.
    std::vector<uint32_t> avg(blocks);
    std::vector<uint64_t> sums(size_t(W) * 3);
    int64_t blockRow = -1;
    for (int y = 0; y < H; ++y) {
        const int64_t by = (y / P) * P;
        if (by != blockRow) {
            blockRow = by;
            const int64_t rows = std::min<int64_t>(by + P, H) - by;
            std::fill(sums.begin(), sums.end(), 0);
            for (int64_t j = by; j < by + rows; ++j) {
                const uint8_t *s = pic.row(int(j));
                for (size_t x = 0; x < size_t(W); ++x) {
                    sums[x * 3] += s[x * 4];
                    sums[x * 3 + 1] += s[x * 4 + 1];
                    sums[x * 3 + 2] += s[x * 4 + 2];
                }
            }
            const int64_t fullCount = std::min<int64_t>(P, W) * rows;
            const ExactDivider full(uint64_t(std::max<int64_t>(fullCount, 1)));
            for (size_t k = 0; k < blocks; ++k) {
                const int64_t bx = int64_t(k) * P;
                const int64_t cols = std::min<int64_t>(bx + P, W) - bx;
                uint64_t b = 0, g = 0, r = 0;
                for (int64_t i = bx; i < bx + cols; ++i) {
                    b += sums[size_t(i) * 3];
                    g += sums[size_t(i) * 3 + 1];
                    r += sums[size_t(i) * 3 + 2];
                }
                const uint64_t count = uint64_t(cols * rows);
                const ExactDivider edge(count);
                const ExactDivider &div = count == uint64_t(fullCount) ? full : edge;
                avg[k] = uint32_t(div(b)) | uint32_t(div(g)) << 8 | uint32_t(div(r)) << 16;
            }
        }
        uint32_t *d = pic.row32(y);
        for (size_t k = 0; k < blocks; ++k) {
            const int64_t bx = int64_t(k) * P;
            const int64_t end = std::min<int64_t>(bx + P, W);
            const uint32_t a = avg[k];
            for (int64_t x = bx; x < end; ++x)
                d[x] = merge(a, d[x]);
        }
        emit Progress(y);
    }
    emit ProgressEnd();
}

void cDIBFilter::RankFilterMaximum(cDIB &DIB)
{
    rank(DIB, true);
}

void cDIBFilter::RankFilterMinimum(cDIB &DIB)
{
    rank(DIB, false);
}

void cDIBFilter::rank(cDIB &DIB, bool maximum)
{
    if (!hasBitmap(DIB))
        return;
    interiorPass(
        viewOf(DIB),
        [&](const uint8_t *dn, const uint8_t *md, const uint8_t *up, uint8_t *dst, size_t n) {
            rankRow(dn, md, up, dst, n, maximum);
        },
        [this](int y) { emit Progress(y); });
    emit ProgressEnd();
}

void cDIBFilter::SaltAndPepperRemoval(cDIB &DIB, int32_t Threshold)
{
    if (!hasBitmap(DIB))
        return;
    // Each window is an inner two by two pixels and the ring of twelve around
    // it. Repairs are written to the picture at once and read by the windows
    // after them. A window's ring is its four column sums less the inner
    // pixels; the column sums (blue, green, red, 0) of a row of windows are
    // taken as the row starts and follow every repair.
    View pic = viewOf(DIB);
    const int W = pic.W, H = pic.H;
    std::vector<uint16_t> cols(size_t(std::max(W, 0)) * 4);
    const int T = std::clamp<int32_t>(Threshold, -1, 255);
    for (int y = 1; y <= H - 3; ++y) {
        if (W < 4) {
            emit Progress(y);
            continue;
        }
        for (int x = 0; x < W; ++x) {
            for (int c = 0; c < 3; ++c)
                cols[size_t(x) * 4 + c] = uint16_t(pic.at(x, y - 1)[c] + pic.at(x, y)[c] + pic.at(x, y + 1)[c] +
                                                   pic.at(x, y + 2)[c]);
        }
        saltAndPepperRow(pic.row(y), pic.row(y + 1), cols.data(), W, T);
        emit Progress(y);
    }
    emit ProgressEnd();
}

// ---------------------------------------------------------------------------
// Texture

void cDIBFilter::Texturize(cDIB &DIB, cDIB &TextureDIB)
{
    if (!hasBitmap(DIB))
        return;
    // Without a texture there is nothing to lay over the picture.
    if (!hasBitmap(TextureDIB) || TextureDIB.Width() < 1 || TextureDIB.Height() < 1)
        return;
    // Result of each texture value t and channel value c.
    std::vector<uint8_t> table(256 * 256);
    for (int t = 0; t < 256; ++t) {
        const double f = forms::single(double(t) / 128.0);
        const int16_t o = int16_t(t - 128);
        for (int c = 0; c < 256; ++c)
            table[size_t(t) * 256 + size_t(c)] = forms::roundByte(double(float(c)) * f + double(o));
    }
    View tex = viewOf(TextureDIB);
    View pic = viewOf(DIB);
    const int W = pic.W, H = pic.H, TW = tex.W, TH = tex.H;
    for (int64_t y = 0; y < H; y += TH) {
        for (int64_t x = 0; x < W; x += TW) {
            const int rows = int(std::min<int64_t>(TH, H - y));
            const int cols = int(std::min<int64_t>(TW, W - x));
            for (int ty = 0; ty < rows; ++ty) {
                const uint8_t *t = tex.row(ty);
                uint8_t *d = pic.at(int(x), int(y) + ty);
                for (int tx = 0; tx < cols; ++tx, d += 4) {
                    const uint8_t *row = &table[size_t(t[tx * 4]) * 256];
                    d[0] = row[d[0]];
                    d[1] = row[d[1]];
                    d[2] = row[d[2]];
                }
            }
        }
        emit Progress(int(y));
    }
    emit ProgressEnd();
}
