#include "engine/cDIBFilter.h"

#include "engine/cDIB.h"
#include "engine/mHSL.h"

#include "platform/forms/Numbers.h"
#include "platform/forms/Random.h"
#include "platform/gdi/Cpu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Pixels are four bytes: blue, green, red, reserved. No filter writes the
// reserved byte; loops that work on whole 32-bit pixels merge it back.
namespace {

constexpr uint32_t kColourMask = 0x00FFFFFFu;

// A pixel view over one picture: stored row y, column x, no range checks.
struct View {
    uint8_t *bits = nullptr;
    int W = 0;
    int H = 0;
    uint8_t *row(int y) const { return bits + size_t(y) * size_t(W) * 4; }
    uint32_t *row32(int y) const { return reinterpret_cast<uint32_t *>(row(y)); }
    uint8_t *at(int x, int y) const { return row(y) + size_t(x) * 4; }
};

inline uint8_t clampByte(int64_t v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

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

// Round half to even for |v| < 2^51 in the default rounding mode, without
// the cost of a library call per pixel.
inline double roundHalfEven(double v)
{
    constexpr double magic = 6755399441055744.0; // 2^52 + 2^51
    return (v + magic) - magic;
}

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

// Channels of a 0x00BBGGRR colour argument; the top byte is ignored.
inline int redOf(int32_t colour)
{
    return int(uint32_t(colour) & 0xFFu);
}
inline int greenOf(int32_t colour)
{
    return int((uint32_t(colour) >> 8) & 0xFFu);
}
inline int blueOf(int32_t colour)
{
    return int((uint32_t(colour) >> 16) & 0xFFu);
}

// The colour selection of Shift, ReplaceHS and ReplaceL.
struct Selection {
    int rF, gF, bF;
    int32_t maxd;
    Selection(int32_t ColorFrom, int32_t Tolerance)
        : rF(redOf(ColorFrom)), gF(greenOf(ColorFrom)), bF(blueOf(ColorFrom))
    {
        const double reach = double(Tolerance) * 127.5 / 100.0;
        maxd = forms::roundEven(reach * reach + 1.0);
    }
    // False when the pixel is not selected; else its weight in w.
    bool weight(int B, int G, int R, double &w) const
    {
        const int64_t d = int64_t(B - bF) * (B - bF) + int64_t(G - gF) * (G - gF) + int64_t(R - rF) * (R - rF);
        if (d > maxd)
            return false;
        w = forms::single(1.0 - double(d) / double(maxd));
        return true;
    }
};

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
// Row kernels of the 3 x 3 interior filters. Each computes row y of the
// picture from the rows below (dn), at (md) and above (up) as they were
// before the pass; n is the row length in bytes. Bytes 4 ... n - 5 are
// written, the reserved byte of each pixel taken back from md.
namespace {

// Exact n / d for 0 <= n <= 255 * d (d from 1 to 108) by one multiplication:
// with m = 2^22 / d + 1 the error n * (m * d - 2^22) stays below 2^22.
struct Divider {
    uint32_t m;
    explicit Divider(int d) : m((1u << 22) / uint32_t(d) + 1u) {}
    uint32_t operator()(uint32_t n) const { return (n * m) >> 22; }
};

#ifdef __SSE2__
// The same division on eight 16-bit lanes: (n * m) >> 16 >> s, with the
// constants checked against every numerator that can occur.
struct Divider16 {
    bool exact = false;
    uint16_t m = 0;
    int s = 0;
    explicit Divider16(int d)
    {
        const uint32_t top = 255u * uint32_t(d);
        if (top > 0xFFFF)
            return;
        for (int k = 16 + 8; k >= 16 && !exact; --k) {
            const uint64_t mm = ((uint64_t(1) << k) + uint64_t(d) - 1) / uint64_t(d);
            if (mm > 0xFFFF)
                continue;
            bool ok = true;
            for (uint32_t v = 0; v <= top && ok; ++v)
                ok = uint32_t((uint64_t(v) * mm) >> k) == v / uint32_t(d);
            if (ok) {
                exact = true;
                m = uint16_t(mm);
                s = k - 16;
            }
        }
    }
    __m128i operator()(__m128i v) const
    {
        return _mm_srl_epi16(_mm_mulhi_epu16(v, _mm_set1_epi16(int16_t(m))), _mm_cvtsi32_si128(s));
    }
};

inline __m128i colourMask()
{
    return _mm_set1_epi32(int32_t(kColourMask));
}

// Stores the colour bytes of v at p, the reserved bytes of orig with them.
inline void storeColours(uint8_t *p, __m128i v, __m128i orig)
{
    const __m128i m = colourMask();
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), _mm_or_si128(_mm_and_si128(v, m), _mm_andnot_si128(m, orig)));
}

inline __m128i load(const uint8_t *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}
#endif

// Calls f(pixel, weight) for each selected pixel of a row of n pixels, in
// order. Four pixels whose distances all pass the selection's reach are
// passed over at once.
template <class F>
void eachSelected(const Selection &sel, uint8_t *row, int n, F f)
{
    auto one = [&](uint8_t *d) {
        double w;
        if (sel.weight(d[0], d[1], d[2], w))
            f(d, w);
    };
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), colour = colourMask(), limit = _mm_set1_epi32(sel.maxd);
    const __m128i from = _mm_setr_epi16(int16_t(sel.bF), int16_t(sel.gF), int16_t(sel.rF), 0, int16_t(sel.bF),
                                        int16_t(sel.gF), int16_t(sel.rF), 0);
    // Squared distances of two pixels: blue and green in lane 0 or 2, red in
    // lane 1 or 3, then added into lanes 0 and 2.
    auto distances = [&](__m128i pixels) {
        const __m128i v = _mm_sub_epi16(pixels, from);
        const __m128i sq = _mm_madd_epi16(v, v);
        return _mm_add_epi32(sq, _mm_srli_epi64(sq, 32));
    };
    for (; x + 4 <= n; x += 4) {
        uint8_t *d = row + size_t(x) * 4;
        const __m128i p = _mm_and_si128(load(d), colour);
        const __m128i far = _mm_and_si128(_mm_cmpgt_epi32(distances(_mm_unpacklo_epi8(p, zero)), limit),
                                          _mm_cmpgt_epi32(distances(_mm_unpackhi_epi8(p, zero)), limit));
        if ((_mm_movemask_epi8(far) & 0x0F0F) == 0x0F0F)
            continue;
        for (int k = 0; k < 4; ++k)
            one(d + k * 4);
    }
#endif
    for (; x < n; ++x)
        one(row + size_t(x) * 4);
}

// Bytes handled by the vector loops: from 4 in steps of 16 while the
// store stays before the last pixel.
inline size_t vectorEnd(size_t n)
{
#ifdef __SSE2__
    return n >= 24 ? 4 + ((n - 8) / 16) * 16 : 4;
#else
    return 4;
#endif
}

// The divisions of one pass, set up once.
struct RowDivider {
    int divisor;
    Divider d;
#ifdef __SSE2__
    Divider16 d16;
#endif
    explicit RowDivider(int v)
        : divisor(v), d(v)
#ifdef __SSE2__
          ,
          d16(v)
#endif
    {
    }
};

// Blur (corners) and Soften: (w x centre + neighbours) \ divisor.
void smoothRow(const uint8_t *dn, const uint8_t *md, const uint8_t *up, uint8_t *dst, size_t n, int w,
               const RowDivider &rd, bool corners)
{
    size_t i = 4;
#ifdef __SSE2__
    const Divider16 &d16 = rd.d16;
    if (d16.exact) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i wc = _mm_set1_epi16(int16_t(corners ? w - 1 : w));
        for (; i < vectorEnd(n); i += 16) {
            const __m128i c = load(md + i);
            const __m128i parts[2][6] = {
                {_mm_unpacklo_epi8(load(dn + i - 4), zero), _mm_unpacklo_epi8(load(dn + i), zero),
                 _mm_unpacklo_epi8(load(dn + i + 4), zero), _mm_unpacklo_epi8(load(up + i - 4), zero),
                 _mm_unpacklo_epi8(load(up + i), zero), _mm_unpacklo_epi8(load(up + i + 4), zero)},
                {_mm_unpackhi_epi8(load(dn + i - 4), zero), _mm_unpackhi_epi8(load(dn + i), zero),
                 _mm_unpackhi_epi8(load(dn + i + 4), zero), _mm_unpackhi_epi8(load(up + i - 4), zero),
                 _mm_unpackhi_epi8(load(up + i), zero), _mm_unpackhi_epi8(load(up + i + 4), zero)}};
            const __m128i left = load(md + i - 4), right = load(md + i + 4);
            __m128i q[2];
            for (int h = 0; h < 2; ++h) {
                const auto &p = parts[h];
                const __m128i cc = h ? _mm_unpackhi_epi8(c, zero) : _mm_unpacklo_epi8(c, zero);
                const __m128i l = h ? _mm_unpackhi_epi8(left, zero) : _mm_unpacklo_epi8(left, zero);
                const __m128i r = h ? _mm_unpackhi_epi8(right, zero) : _mm_unpacklo_epi8(right, zero);
                __m128i sum = _mm_add_epi16(_mm_mullo_epi16(cc, wc), _mm_add_epi16(l, r));
                sum = _mm_add_epi16(sum, _mm_add_epi16(p[1], p[4]));
                if (corners) {
                    sum = _mm_add_epi16(sum, _mm_add_epi16(p[0], p[2]));
                    sum = _mm_add_epi16(sum, _mm_add_epi16(p[3], p[5]));
                    sum = _mm_add_epi16(sum, cc);
                }
                q[h] = d16(sum);
            }
            storeColours(dst + i, _mm_packus_epi16(q[0], q[1]), c);
        }
    }
#endif
    const Divider &div = rd.d;
    for (; i < n - 4; ++i) {
        if ((i & 3) == 3)
            continue;
        uint32_t sum = uint32_t(w) * md[i] + md[i - 4] + md[i + 4] + dn[i] + up[i];
        if (corners)
            sum += uint32_t(dn[i - 4]) + dn[i + 4] + up[i - 4] + up[i + 4];
        dst[i] = uint8_t(div(sum));
    }
}

// Sharpen: (w x centre - eight neighbours) \ divisor, clamped; a quotient
// of 255 or more is reached from a numerator of 255 x divisor.
void sharpenRow(const uint8_t *dn, const uint8_t *md, const uint8_t *up, uint8_t *dst, size_t n, int w,
                const RowDivider &rd)
{
    const int32_t top = 255 * rd.divisor;
    size_t i = 4;
#ifdef __SSE2__
    const Divider16 &d16 = rd.d16;
    if (d16.exact && (w + 1) * 255 <= 32767) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i wc = _mm_set1_epi16(int16_t(w + 1));
        const __m128i hi = _mm_set1_epi16(int16_t(top));
        for (; i < vectorEnd(n); i += 16) {
            const __m128i c = load(md + i);
            const __m128i rows[9] = {load(dn + i - 4), load(dn + i), load(dn + i + 4),
                                     load(md + i - 4), c,           load(md + i + 4),
                                     load(up + i - 4), load(up + i), load(up + i + 4)};
            __m128i q[2];
            for (int h = 0; h < 2; ++h) {
                __m128i s9 = zero;
                for (const __m128i &r : rows)
                    s9 = _mm_add_epi16(s9, h ? _mm_unpackhi_epi8(r, zero) : _mm_unpacklo_epi8(r, zero));
                const __m128i cc = h ? _mm_unpackhi_epi8(c, zero) : _mm_unpacklo_epi8(c, zero);
                __m128i v = _mm_sub_epi16(_mm_mullo_epi16(cc, wc), s9);
                v = _mm_min_epi16(_mm_max_epi16(v, zero), hi);
                q[h] = d16(v);
            }
            storeColours(dst + i, _mm_packus_epi16(q[0], q[1]), c);
        }
    }
#endif
    const Divider &div = rd.d;
    for (; i < n - 4; ++i) {
        if ((i & 3) == 3)
            continue;
        const int32_t s9 = int32_t(dn[i - 4]) + dn[i] + dn[i + 4] + md[i - 4] + md[i] + md[i + 4] + up[i - 4] +
                           up[i] + up[i + 4];
        const int32_t v = std::clamp((w + 1) * int32_t(md[i]) - s9, 0, top);
        dst[i] = uint8_t(div(uint32_t(v)));
    }
}

// Contour: 255 - (largest of the 3 x 3 block - centre).
void contourRow(const uint8_t *dn, const uint8_t *md, const uint8_t *up, uint8_t *dst, size_t n)
{
    size_t i = 4;
#ifdef __SSE2__
    const __m128i ones = _mm_set1_epi8(-1);
    for (; i < vectorEnd(n); i += 16) {
        const __m128i c = load(md + i);
        __m128i M = _mm_max_epu8(_mm_max_epu8(load(dn + i - 4), load(dn + i)), load(dn + i + 4));
        M = _mm_max_epu8(M, _mm_max_epu8(_mm_max_epu8(load(md + i - 4), c), load(md + i + 4)));
        M = _mm_max_epu8(M, _mm_max_epu8(_mm_max_epu8(load(up + i - 4), load(up + i)), load(up + i + 4)));
        // 255 - M + c, with c <= M: no carry out of any byte
        storeColours(dst + i, _mm_add_epi8(_mm_xor_si128(M, ones), c), c);
    }
#endif
    for (; i < n - 4; ++i) {
        if ((i & 3) == 3)
            continue;
        const uint8_t M = std::max({dn[i - 4], dn[i], dn[i + 4], md[i - 4], md[i], md[i + 4], up[i - 4], up[i],
                                    up[i + 4]});
        dst[i] = uint8_t(255 - M + md[i]);
    }
}

// Rank filters: largest or smallest of the centre and its four edge neighbours.
void rankRow(const uint8_t *dn, const uint8_t *md, const uint8_t *up, uint8_t *dst, size_t n, bool maximum)
{
    size_t i = 4;
#ifdef __SSE2__
    for (; i < vectorEnd(n); i += 16) {
        const __m128i c = load(md + i);
        const __m128i a = load(dn + i), b = load(up + i), l = load(md + i - 4), r = load(md + i + 4);
        const __m128i v = maximum ? _mm_max_epu8(_mm_max_epu8(_mm_max_epu8(a, b), _mm_max_epu8(l, r)), c)
                                  : _mm_min_epu8(_mm_min_epu8(_mm_min_epu8(a, b), _mm_min_epu8(l, r)), c);
        storeColours(dst + i, v, c);
    }
#endif
    for (; i < n - 4; ++i) {
        if ((i & 3) == 3)
            continue;
        dst[i] = maximum ? std::max({dn[i], up[i], md[i - 4], md[i + 4], md[i]})
                         : std::min({dn[i], up[i], md[i - 4], md[i + 4], md[i]});
    }
}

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

namespace {

// One despeckle step of a channel value v against its neighbours a and b.
template <bool More>
inline int despeckleStep(int v, int a, int b)
{
    if (!More) {
        v -= a < v - 1;
        v -= b < v - 1;
        v += a > v + 1;
        v += b > v + 1;
    } else {
        v -= a < v - 1;
        v -= a < v && b <= v;
        v -= b < v && a <= v;
        v -= b < v - 1;
        v += a > v + 1;
        v += a > v && b >= v;
        v += b > v && a >= v;
        v += b > v + 1;
    }
    return v;
}

// The inner pixels of one row, bytes first to last from byte `from`; the
// reserved byte keeps its value. Each step reads the value just written to
// its left.
template <bool More>
void despeckleRowSerial(uint8_t *row, ptrdiff_t offA, ptrdiff_t offB, int W, int from = 4)
{
    const int end = (W - 1) * 4;
    for (int i = from; i < end; ++i)
        if ((i & 3) != 3)
            row[i] = uint8_t(despeckleStep<More>(row[i], row[i + offA], row[i + offB]));
}

#ifdef __SSE2__
// The step on sixteen bytes at once. Values are biased by 0x80 so that the
// signed byte comparisons order them as unsigned; v - 1 and v + 1 saturate,
// which keeps each comparison's outcome (a value never passes 0 or 255).
template <bool More>
inline __m128i despeckleStep16(__m128i v, __m128i a, __m128i b)
{
    const __m128i one = _mm_set1_epi8(1);
    auto gt = [](__m128i x, __m128i y) { return _mm_cmpgt_epi8(x, y); };
    // v -= condition: adding the all-ones mask; v += condition: subtracting it.
    v = _mm_add_epi8(v, gt(_mm_subs_epi8(v, one), a));
    if (More)
        v = _mm_add_epi8(v, _mm_andnot_si128(gt(b, v), gt(v, a)));
    if (More)
        v = _mm_add_epi8(v, _mm_andnot_si128(gt(a, v), gt(v, b)));
    v = _mm_add_epi8(v, gt(_mm_subs_epi8(v, one), b));
    v = _mm_sub_epi8(v, gt(a, _mm_adds_epi8(v, one)));
    if (More)
        v = _mm_sub_epi8(v, _mm_andnot_si128(gt(v, b), gt(a, v)));
    if (More)
        v = _mm_sub_epi8(v, _mm_andnot_si128(gt(v, a), gt(b, v)));
    v = _mm_sub_epi8(v, gt(b, _mm_adds_epi8(v, one)));
    return v;
}

inline __m128i biased(const uint8_t *p)
{
    return _mm_xor_si128(load(p), _mm_set1_epi8(char(0x80)));
}

// A pass whose neighbours lie on other rows: nothing read is written in the
// same row, so sixteen bytes go at once.
template <bool More>
void despeckleRowAcross(uint8_t *row, ptrdiff_t offA, ptrdiff_t offB, int W)
{
    size_t i = 4;
    const size_t n = size_t(W) * 4;
    for (; i < vectorEnd(n); i += 16) {
        const __m128i v = despeckleStep16<More>(biased(row + i), biased(row + i + offA), biased(row + i + offB));
        storeColours(row + i, _mm_xor_si128(v, _mm_set1_epi8(char(0x80))), load(row + i));
    }
    despeckleRowSerial<More>(row, offA, offB, W, int(i));
}

// Sixteen by sixteen bytes turned over their diagonal.
inline void transpose16(__m128i r[16])
{
    for (int s = 0; s < 4; ++s) {
        __m128i t[16];
        for (int k = 0; k < 8; ++k) {
            t[2 * k] = _mm_unpacklo_epi8(r[k], r[k + 8]);
            t[2 * k + 1] = _mm_unpackhi_epi8(r[k], r[k + 8]);
        }
        for (int k = 0; k < 16; ++k)
            r[k] = t[k];
    }
}

// The left-right pass over sixteen rows at once: blocks of four pixels are
// turned so that each vector holds one byte of the block from every row,
// and the pixels are stepped left to right as in a single row.
template <bool More>
void despeckleRowsAlong(uint8_t *first, size_t stride, int W)
{
    // Every block but the row's last whole one, whose first pixel the block
    // before it reads.
    const int blocks = std::max(W / 4 - 1, 0);
    auto fetch = [&](int k, __m128i r[16]) {
        for (int j = 0; j < 16; ++j)
            r[j] = biased(first + j * stride + size_t(k) * 16);
        transpose16(r);
    };
    __m128i cur[16], next[16], left[3] = {};
    if (blocks > 0)
        fetch(0, cur);
    for (int k = 0; k < blocks; ++k) {
        fetch(k + 1, next);
        for (int p = 0; p < 4; ++p) {
            const int x = k * 4 + p;
            if (x < 1)
                continue;
            for (int c = 0; c < 3; ++c) {
                const __m128i a = p > 0 ? cur[(p - 1) * 4 + c] : left[c];
                const __m128i b = p < 3 ? cur[(p + 1) * 4 + c] : next[c];
                cur[p * 4 + c] = despeckleStep16<More>(cur[p * 4 + c], a, b);
            }
        }
        for (int c = 0; c < 3; ++c)
            left[c] = cur[12 + c];
        transpose16(cur);
        for (int j = 0; j < 16; ++j)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(first + j * stride + size_t(k) * 16),
                             _mm_xor_si128(cur[j], _mm_set1_epi8(char(0x80))));
        std::copy(next, next + 16, cur);
    }
    for (int j = 0; j < 16; ++j)
        despeckleRowSerial<More>(first + j * stride, -4, 4, W, std::max(4, blocks * 16));
}
#endif

} // namespace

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
        [[maybe_unused]] const bool along = p[1] == 0 && p[3] == 0;
        int y = 1;
#ifdef __SSE2__
        for (; along && y + 16 <= H - 1; y += 16) {
            more ? despeckleRowsAlong<true>(pic.row(y), size_t(W) * 4, W)
                 : despeckleRowsAlong<false>(pic.row(y), size_t(W) * 4, W);
            for (int j = 0; j < 16; ++j)
                emit Progress(sweep.next());
        }
#endif
        for (; y <= H - 2; ++y) {
            uint8_t *row = pic.row(y);
#ifdef __SSE2__
            if (!along) {
                more ? despeckleRowAcross<true>(row, offA, offB, W) : despeckleRowAcross<false>(row, offA, offB, W);
                emit Progress(sweep.next());
                continue;
            }
#endif
            more ? despeckleRowSerial<true>(row, offA, offB, W) : despeckleRowSerial<false>(row, offA, offB, W);
            emit Progress(sweep.next());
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

namespace {

// The largest of each colour byte's 3 x 3 block less the centre, for bytes
// 4 ... n - 5 of a row.
void peakRow(const uint8_t *dn, const uint8_t *md, const uint8_t *up, uint8_t *out, size_t n)
{
    size_t i = 4;
#ifdef __SSE2__
    for (; i < vectorEnd(n); i += 16) {
        const __m128i c = load(md + i);
        __m128i M = _mm_max_epu8(_mm_max_epu8(load(dn + i - 4), load(dn + i)), load(dn + i + 4));
        M = _mm_max_epu8(M, _mm_max_epu8(_mm_max_epu8(load(md + i - 4), c), load(md + i + 4)));
        M = _mm_max_epu8(M, _mm_max_epu8(_mm_max_epu8(load(up + i - 4), load(up + i)), load(up + i + 4)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_sub_epi8(M, c));
    }
#endif
    for (; i < n - 4; ++i)
        out[i] = uint8_t(std::max({dn[i - 4], dn[i], dn[i + 4], md[i - 4], md[i], md[i + 4], up[i - 4], up[i],
                                   up[i + 4]}) -
                         md[i]);
}

} // namespace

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

namespace {

// Sum of (B + G + R) \ 3 over the n pixels of a row.
int64_t rowThirds(const uint8_t *s, int n)
{
    int64_t sum = 0;
    int x = 0;
#ifdef __SSE2__
    // (v * 21846) >> 16 is v \ 3 for every v up to 765.
    const __m128i byte = _mm_set1_epi32(0xFF), third = _mm_set1_epi32(21846);
    __m128i acc = _mm_setzero_si128();
    for (; x + 4 <= n; x += 4) {
        const __m128i p = load(s + size_t(x) * 4);
        __m128i v = _mm_add_epi32(_mm_and_si128(p, byte), _mm_and_si128(_mm_srli_epi32(p, 8), byte));
        v = _mm_add_epi32(v, _mm_and_si128(_mm_srli_epi32(p, 16), byte));
        acc = _mm_add_epi32(acc, _mm_mulhi_epu16(v, third));
    }
    alignas(16) uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes), acc);
    sum = int64_t(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
#endif
    for (const uint8_t *p = s + size_t(x) * 4; x < n; ++x, p += 4)
        sum += (p[0] + p[1] + p[2]) / 3;
    return sum;
}

// Contrast's hand-over: while a channel lies outside 0 ... 255, half of its
// excess or deficit goes to each of the other two (in 64 bits, so that no
// level can overflow it).
void handOver(int64_t &b, int64_t &g, int64_t &r)
{
    auto spill = [](int64_t &c, int64_t &o1, int64_t &o2) {
        int64_t t;
        if (c < 0) {
            t = c / 2;
            c = 0;
        } else if (c > 255) {
            t = (c - 255) / 2;
            c = 255;
        } else {
            return;
        }
        o1 += t;
        o2 += t;
    };
    auto outside = [](int64_t v) { return v < 0 || v > 255; };
    while (outside(b) || outside(g) || outside(r)) {
        if (b <= 0 && g <= 0 && r <= 0)
            b = g = r = 0;
        if (b >= 255 && g >= 255 && r >= 255)
            b = g = r = 255;
        spill(b, g, r);
        spill(g, b, r);
        spill(r, g, b);
    }
}

#ifdef __SSE2__
// The hand-over on eight pixels at once in 16-bit lanes, for values within
// -kReach ... 255 + kReach: one round of it moves no value more than
// 2.25 x kReach outside, well inside 16 bits. Before a round that would start
// outside the reach it gives up (false) and the caller takes the 64-bit way.
// Lanes already within 0 ... 255 are left alone by every step.
constexpr int kReach = 4096;

bool handOver8(__m128i &b, __m128i &g, __m128i &r)
{
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), top = _mm_set1_epi16(255),
                  below = _mm_set1_epi16(-kReach), above = _mm_set1_epi16(255 + kReach),
                  least = _mm_set1_epi16(-32768), most = _mm_set1_epi16(32767);
    auto spill = [&](__m128i &c, __m128i &o1, __m128i &o2) {
        // The excess over 0 ... 255 (negative below), halved truncated toward
        // zero, as the integer division does.
        const __m128i kept = _mm_min_epi16(_mm_max_epi16(c, zero), top);
        const __m128i excess = _mm_sub_epi16(c, kept);
        const __m128i t = _mm_srai_epi16(_mm_add_epi16(excess, _mm_srli_epi16(excess, 15)), 1);
        c = kept;
        o1 = _mm_add_epi16(o1, t);
        o2 = _mm_add_epi16(o2, t);
    };
    for (;;) {
        const __m128i mn = _mm_min_epi16(_mm_min_epi16(b, g), r);
        const __m128i mx = _mm_max_epi16(_mm_max_epi16(b, g), r);
        if (!_mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi16(mn, zero), _mm_cmpgt_epi16(mx, top))))
            return true;
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi16(mn, below), _mm_cmpgt_epi16(mx, above))))
            return false;
        // All three at or below 0 become 0; all three at or above 255 become 255.
        const __m128i floor = _mm_andnot_si128(_mm_cmplt_epi16(mx, one), least);
        const __m128i ceiling = _mm_or_si128(_mm_andnot_si128(_mm_cmpgt_epi16(mn, _mm_sub_epi16(top, one)), most), top);
        b = _mm_min_epi16(_mm_max_epi16(b, floor), ceiling);
        g = _mm_min_epi16(_mm_max_epi16(g, floor), ceiling);
        r = _mm_min_epi16(_mm_max_epi16(r, floor), ceiling);
        spill(b, g, r);
        spill(g, b, r);
        spill(r, g, b);
    }
}
#endif

#if defined(__x86_64__)
// handOver8's steps on N sets of sixteen pixels at once (AVX2): the sets'
// steps are independent and overlap in the processor, which a single set's
// chain of steps leaves waiting.
template <int N>
__attribute__((target("avx2"))) bool handOverWide(__m256i (&b)[N], __m256i (&g)[N], __m256i (&r)[N])
{
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi16(1), top = _mm256_set1_epi16(255),
                  below = _mm256_set1_epi16(-kReach), above = _mm256_set1_epi16(255 + kReach),
                  least = _mm256_set1_epi16(-32768), most = _mm256_set1_epi16(32767);
    auto spill = [&](__m256i &c, __m256i &o1, __m256i &o2) __attribute__((target("avx2"))) {
        const __m256i kept = _mm256_min_epi16(_mm256_max_epi16(c, zero), top);
        const __m256i excess = _mm256_sub_epi16(c, kept);
        const __m256i t = _mm256_srai_epi16(_mm256_add_epi16(excess, _mm256_srli_epi16(excess, 15)), 1);
        c = kept;
        o1 = _mm256_add_epi16(o1, t);
        o2 = _mm256_add_epi16(o2, t);
    };
    for (;;) {
        __m256i mn[N], mx[N], outside = zero, far = zero;
        for (int k = 0; k < N; ++k) {
            mn[k] = _mm256_min_epi16(_mm256_min_epi16(b[k], g[k]), r[k]);
            mx[k] = _mm256_max_epi16(_mm256_max_epi16(b[k], g[k]), r[k]);
            outside = _mm256_or_si256(outside, _mm256_or_si256(_mm256_cmpgt_epi16(zero, mn[k]),
                                                               _mm256_cmpgt_epi16(mx[k], top)));
            far = _mm256_or_si256(far, _mm256_or_si256(_mm256_cmpgt_epi16(below, mn[k]),
                                                       _mm256_cmpgt_epi16(mx[k], above)));
        }
        if (!_mm256_movemask_epi8(outside))
            return true;
        if (_mm256_movemask_epi8(far))
            return false;
        for (int k = 0; k < N; ++k) {
            const __m256i floor = _mm256_andnot_si256(_mm256_cmpgt_epi16(one, mx[k]), least);
            const __m256i ceiling =
                _mm256_or_si256(_mm256_andnot_si256(_mm256_cmpgt_epi16(mn[k], _mm256_sub_epi16(top, one)), most), top);
            b[k] = _mm256_min_epi16(_mm256_max_epi16(b[k], floor), ceiling);
            g[k] = _mm256_min_epi16(_mm256_max_epi16(g[k], floor), ceiling);
            r[k] = _mm256_min_epi16(_mm256_max_epi16(r[k], floor), ceiling);
            spill(b[k], g[k], r[k]);
            spill(g[k], b[k], r[k]);
            spill(r[k], g[k], b[k]);
        }
    }
}

// Sixteen pixels at p through the table T into sixteen-bit lanes, in the
// order p0-3, p8-11 | p4-7, p12-15; putSixteen brings them back in order.
__attribute__((target("avx2"), always_inline)) inline void takeSixteen(const uint8_t *p, const int32_t *T,
                                                                        __m256i &b, __m256i &g, __m256i &r)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i p0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
    auto channel = [&](int shift) __attribute__((target("avx2"))) {
        const __m256i i0 = _mm256_and_si256(_mm256_srli_epi32(p0, shift), byte);
        const __m256i i1 = _mm256_and_si256(_mm256_srli_epi32(p1, shift), byte);
        return _mm256_packs_epi32(_mm256_i32gather_epi32(T, i0, 4), _mm256_i32gather_epi32(T, i1, 4));
    };
    b = channel(0);
    g = channel(8);
    r = channel(16);
}

__attribute__((target("avx2"), always_inline)) inline void putSixteen(uint8_t *p, __m256i b, __m256i g, __m256i r)
{
    const __m256i keep = _mm256_set1_epi32(int32_t(~kColourMask));
    auto *q = reinterpret_cast<__m256i *>(p);
    const __m256i bg = _mm256_or_si256(b, _mm256_slli_epi16(g, 8));
    _mm256_storeu_si256(q, _mm256_or_si256(_mm256_unpacklo_epi16(bg, r),
                                           _mm256_and_si256(_mm256_loadu_si256(q), keep)));
    _mm256_storeu_si256(q + 1, _mm256_or_si256(_mm256_unpackhi_epi16(bg, r),
                                               _mm256_and_si256(_mm256_loadu_si256(q + 1), keep)));
}

// Contrast through T on the pixels from x on, N sets of sixteen at a time,
// while N sets are left; false before a step whose hand-over would leave the
// reach, with x and d at that step.
template <int N>
__attribute__((target("avx2"))) bool contrastSets(uint8_t *&d, int &x, int W, const int32_t *T)
{
    for (; x + 16 * N <= W; x += 16 * N, d += 64 * N) {
        __m256i b[N], g[N], r[N];
        // Any value outside 0 ... 255 has a bit above the lowest eight.
        __m256i any = _mm256_setzero_si256();
        for (int k = 0; k < N; ++k) {
            takeSixteen(d + 64 * k, T, b[k], g[k], r[k]);
            any = _mm256_or_si256(any, _mm256_or_si256(_mm256_or_si256(b[k], g[k]), r[k]));
        }
        const __m256i over = _mm256_srli_epi16(any, 8);
        const bool inRange = _mm256_movemask_epi8(_mm256_cmpeq_epi16(over, _mm256_setzero_si256())) == -1;
        if (!inRange && !handOverWide<N>(b, g, r))
            return false;
        for (int k = 0; k < N; ++k)
            putSixteen(d + 64 * k, b[k], g[k], r[k]);
    }
    return true;
}

// Contrast through the table T (values within kReach of 0 ... 255) on a
// row's pixels from the start, sixty-four at a time, then sixteen; stops
// before the first step whose hand-over would leave the reach, and returns
// how many pixels it did.
__attribute__((target("avx2"))) int contrastRowWide(uint8_t *d, int W, const int32_t *T)
{
    int x = 0;
    if (contrastSets<4>(d, x, W, T))
        contrastSets<1>(d, x, W, T);
    return x;
}
#endif

} // namespace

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
    auto pixel = [&](uint8_t *d) {
        const int32_t tb = T[d[0]], tg = T[d[1]], tr = T[d[2]];
        if ((uint32_t(tb) | uint32_t(tg) | uint32_t(tr)) < 256) {
            d[0] = uint8_t(tb);
            d[1] = uint8_t(tg);
            d[2] = uint8_t(tr);
            return;
        }
        int64_t b = tb, g = tg, r = tr;
        handOver(b, g, r);
        d[0] = uint8_t(b);
        d[1] = uint8_t(g);
        d[2] = uint8_t(r);
    };
#ifdef __SSE2__
    const auto [lo, hi] = std::minmax_element(T.begin(), T.end());
    const bool narrow = *lo >= -kReach && *hi <= 255 + kReach;
    std::array<int16_t, 256> T16{};
    for (size_t i = 0; i < 256; ++i)
        T16[i] = int16_t(narrow ? T[i] : 0);
#endif
#if defined(__x86_64__)
    const bool avx2 = gdi::hasAvx2();
    std::array<int32_t, 256> T32{};
    for (size_t i = 0; i < 256; ++i)
        T32[i] = T16[i];
#endif
    for (int y = 0; y < H; ++y) {
        uint8_t *d = pic.row(y);
        int x = 0;
#if defined(__x86_64__)
        if (narrow && avx2) {
            x = contrastRowWide(d, W, T32.data());
            d += size_t(x) * 4;
        }
#endif
#ifdef __SSE2__
        for (; narrow && x + 8 <= W; x += 8, d += 32) {
            auto gather = [&](int c) {
                const uint8_t *p = d + c;
                return _mm_setr_epi16(T16[p[0]], T16[p[4]], T16[p[8]], T16[p[12]], T16[p[16]], T16[p[20]],
                                      T16[p[24]], T16[p[28]]);
            };
            __m128i b = gather(0), g = gather(1), r = gather(2);
            // Any value outside 0 ... 255 has a bit above the lowest eight.
            const __m128i over = _mm_srli_epi16(_mm_or_si128(_mm_or_si128(b, g), r), 8);
            const bool any = _mm_movemask_epi8(_mm_cmpeq_epi16(over, _mm_setzero_si128())) != 0xFFFF;
            if (any && !handOver8(b, g, r)) {
                for (int k = 0; k < 8; ++k)
                    pixel(d + k * 4);
                continue;
            }
            const __m128i bg = _mm_or_si128(b, _mm_slli_epi16(g, 8));
            const __m128i keep = _mm_set1_epi32(int32_t(~kColourMask));
            uint8_t *q = d;
            for (const __m128i &v : {_mm_unpacklo_epi16(bg, r), _mm_unpackhi_epi16(bg, r)}) {
                const __m128i old = load(q);
                _mm_storeu_si128(reinterpret_cast<__m128i *>(q), _mm_or_si128(v, _mm_and_si128(old, keep)));
                q += 16;
            }
        }
#endif
        for (; x < W; ++x, d += 4)
            pixel(d);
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
    for (int y = 0; y < pic.H; ++y) {
        eachSelected(sel, pic.row(y), pic.W, [&](uint8_t *d, double w) {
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
    for (int y = 0; y < pic.H; ++y) {
        eachSelected(sel, pic.row(y), pic.W, [&](uint8_t *d, double w) {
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
    for (int y = 0; y < pic.H; ++y) {
        eachSelected(sel, pic.row(y), pic.W, [&](uint8_t *d, double w) {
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

namespace {
// One amount: u * span - level, rounded half to even, held to +-256.
int16_t noiseAmount(float u, double span, double level)
{
    return int16_t(std::clamp(roundHalfEven(double(u) * span - level), -256.0, 256.0));
}

#if defined(__x86_64__)
// The same, eight at a time in the same double steps.
__attribute__((target("avx2"))) int64_t noiseAmountsWide(const float *u, int16_t *out, int64_t n, double span,
                                                         double level)
{
    const __m256d vs = _mm256_set1_pd(span), vl = _mm256_set1_pd(level), magic = _mm256_set1_pd(6755399441055744.0),
                  lo = _mm256_set1_pd(-256.0), hi = _mm256_set1_pd(256.0);
    int64_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256 f = _mm256_loadu_ps(u + k);
        __m256d a = _mm256_sub_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(f)), vs), vl);
        __m256d b = _mm256_sub_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(f, 1)), vs), vl);
        a = _mm256_min_pd(_mm256_max_pd(_mm256_sub_pd(_mm256_add_pd(a, magic), magic), lo), hi);
        b = _mm256_min_pd(_mm256_max_pd(_mm256_sub_pd(_mm256_add_pd(b, magic), magic), lo), hi);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + k),
                         _mm_packs_epi32(_mm256_cvttpd_epi32(a), _mm256_cvttpd_epi32(b)));
    }
    return k;
}
#endif

// A row's amounts from its random numbers.
void noiseAmounts(const float *u, int16_t *out, int64_t n, double span, double level)
{
    int64_t k = 0;
#if defined(__x86_64__)
    if (gdi::hasAvx2())
        k = noiseAmountsWide(u, out, n, span, level);
#endif
    for (; k < n; ++k)
        out[k] = noiseAmount(u[k], span, level);
}
} // namespace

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
        uint8_t *row = pic.row(int(y));
        int64_t k = 0;
#ifdef __SSE2__
        // Four pixels at a time, the reserved byte's amount 0.
        const __m128i zero = _mm_setzero_si128(), colours = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
        for (; step == 1 && k + 4 <= visited; k += 4) {
            uint8_t *d = row + k * 4;
            const __m128i n = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&noise[size_t(k)]));
            const __m128i pairs = _mm_unpacklo_epi16(n, n); // n0 n0 n1 n1 n2 n2 n3 n3
            const __m128i lo = _mm_and_si128(_mm_unpacklo_epi32(pairs, pairs), colours);
            const __m128i hi = _mm_and_si128(_mm_unpackhi_epi32(pairs, pairs), colours);
            const __m128i p = load(d);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d),
                             _mm_packus_epi16(_mm_add_epi16(_mm_unpacklo_epi8(p, zero), lo),
                                              _mm_add_epi16(_mm_unpackhi_epi8(p, zero), hi)));
        }
#endif
        for (; k < visited; ++k) {
            const int n = noise[size_t(k)];
            uint8_t *d = row + k * step * 4;
            d[0] = clampByte(d[0] + n);
            d[1] = clampByte(d[1] + n);
            d[2] = clampByte(d[2] + n);
        }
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

namespace {

// (v * 5462) >> 16 is v \ 12 for every ring sum v up to 12 x 255.
constexpr bool exactTwelfths()
{
    for (uint32_t v = 0; v <= 12 * 255; ++v)
        if (((v * 5462) >> 16) != v / 12)
            return false;
    return true;
}
static_assert(exactTwelfths());

} // namespace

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
        uint8_t *r0 = pic.row(y), *r1 = pic.row(y + 1);
        // A repair: the pixel takes the average, its column sum follows.
        auto repair = [&](uint8_t *s, int col, const uint16_t *avg) {
            for (int c = 0; c < 3; ++c) {
                cols[size_t(col) * 4 + c] = uint16_t(cols[size_t(col) * 4 + c] + avg[c] - s[c]);
                s[c] = uint8_t(avg[c]);
            }
        };
        for (int x = 1; x <= W - 3; ++x) {
            uint8_t *p[4] = {r0 + x * 4, r0 + x * 4 + 4, r1 + x * 4, r1 + x * 4 + 4};
#ifdef __SSE2__
            const __m128i zero = _mm_setzero_si128();
            const uint16_t *cs = &cols[size_t(x - 1) * 4];
            __m128i block = _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(cs)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i *>(cs + 8)));
            block = _mm_add_epi16(block, _mm_unpackhi_epi64(block, block));
            const __m128i u0 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p[0])), zero);
            const __m128i u1 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p[2])), zero);
            __m128i inner = _mm_add_epi16(u0, u1);
            inner = _mm_add_epi16(inner, _mm_unpackhi_epi64(inner, inner));
            __m128i avg = _mm_mulhi_epu16(_mm_sub_epi16(block, inner), _mm_set1_epi16(5462));
            avg = _mm_unpacklo_epi64(avg, avg);
            const __m128i limit = _mm_set1_epi16(int16_t(T));
            auto far = [&](__m128i u) {
                return _mm_cmpgt_epi16(_mm_sub_epi16(_mm_max_epi16(u, avg), _mm_min_epi16(u, avg)), limit);
            };
            // Four bits a pixel, the reserved lane's left out.
            const int bits = _mm_movemask_epi8(_mm_packs_epi16(far(u0), far(u1))) & 0x7777;
            if (!bits)
                continue;
            alignas(16) uint16_t a[8];
            _mm_store_si128(reinterpret_cast<__m128i *>(a), avg);
            for (int k = 0; k < 4; ++k)
                if (bits & (0xF << (k * 4)))
                    repair(p[k], x + (k & 1), a);
#else
            uint16_t a[3];
            for (int c = 0; c < 3; ++c) {
                const int block = cols[size_t(x - 1) * 4 + c] + cols[size_t(x) * 4 + c] +
                                  cols[size_t(x + 1) * 4 + c] + cols[size_t(x + 2) * 4 + c];
                a[c] = uint16_t((block - p[0][c] - p[1][c] - p[2][c] - p[3][c]) / 12);
            }
            for (int k = 0; k < 4; ++k) {
                bool far = false;
                for (int c = 0; c < 3; ++c)
                    far = far || std::abs(a[c] - p[k][c]) > T;
                if (far)
                    repair(p[k], x + (k & 1), a);
            }
#endif
        }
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
