#include "engine/cDIBFilterRows.h"

#include "platform/forms/Numbers.h"
#include "platform/gdi/Cpu.h"

#include <algorithm>
#include <cstdlib>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace filterrows {

Divider16::Divider16(int d)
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

namespace {

#ifdef __SSE2__
inline __m128i divide(const Divider16 &d, __m128i v)
{
    return _mm_srl_epi16(_mm_mulhi_epu16(v, _mm_set1_epi16(int16_t(d.m))), _mm_cvtsi32_si128(d.s));
}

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

// Bytes of a row of n bytes handled by the vector loops: from 4 in steps of
// 16 while the store stays before the last pixel; none at the plain level.
inline size_t vectorEnd(size_t n)
{
#ifdef __SSE2__
    if (gdi::hasSse2())
        return n >= 24 ? 4 + ((n - 8) / 16) * 16 : 4;
#endif
    return 4;
}

} // namespace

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
        for (const size_t end = vectorEnd(n); i < end; i += 16) {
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
                q[h] = divide(d16, sum);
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
        for (const size_t end = vectorEnd(n); i < end; i += 16) {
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
                q[h] = divide(d16, v);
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
    for (const size_t end = vectorEnd(n); i < end; i += 16) {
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
    for (const size_t end = vectorEnd(n); i < end; i += 16) {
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
void acrossRow(uint8_t *row, ptrdiff_t offA, ptrdiff_t offB, int W)
{
    size_t i = 4;
    const size_t n = size_t(W) * 4;
    for (const size_t end = vectorEnd(n); i < end; i += 16) {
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
void alongSixteenRows(uint8_t *first, size_t stride, int W)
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

void despeckleRowAcross(uint8_t *row, ptrdiff_t offA, ptrdiff_t offB, int W, bool more)
{
#ifdef __SSE2__
    if (gdi::hasSse2()) {
        more ? acrossRow<true>(row, offA, offB, W) : acrossRow<false>(row, offA, offB, W);
        return;
    }
#endif
    more ? despeckleRowSerial<true>(row, offA, offB, W) : despeckleRowSerial<false>(row, offA, offB, W);
}

int despeckleRowsAlong(uint8_t *first, size_t stride, int W, int rowsLeft, bool more)
{
#ifdef __SSE2__
    if (rowsLeft >= 16 && gdi::hasSse2()) {
        more ? alongSixteenRows<true>(first, stride, W) : alongSixteenRows<false>(first, stride, W);
        return 16;
    }
#endif
    more ? despeckleRowSerial<true>(first, -4, 4, W) : despeckleRowSerial<false>(first, -4, 4, W);
    return 1;
}

Selection::Selection(int32_t ColorFrom, int32_t Tolerance)
    : rF(redOf(ColorFrom)), gF(greenOf(ColorFrom)), bF(blueOf(ColorFrom))
{
    const double reach = double(Tolerance) * 127.5 / 100.0;
    maxd = forms::roundEven(reach * reach + 1.0);
}

bool Selection::weight(int B, int G, int R, double &w) const
{
    const int64_t d = int64_t(B - bF) * (B - bF) + int64_t(G - gF) * (G - gF) + int64_t(R - rF) * (R - rF);
    if (d > maxd)
        return false;
    w = forms::single(1.0 - double(d) / double(maxd));
    return true;
}

// Four pixels whose distances all pass the selection's reach are passed over
// at once.
int selectRow(const Selection &sel, const uint8_t *row, int n, Selected *out)
{
    int count = 0;
    auto one = [&](int x) {
        const uint8_t *d = row + size_t(x) * 4;
        double w;
        if (sel.weight(d[0], d[1], d[2], w))
            out[count++] = {x, w};
    };
    int x = 0;
#ifdef __SSE2__
    if (gdi::hasSse2()) {
        const __m128i zero = _mm_setzero_si128(), colour = colourMask(), limit = _mm_set1_epi32(sel.maxd);
        const __m128i from = _mm_setr_epi16(int16_t(sel.bF), int16_t(sel.gF), int16_t(sel.rF), 0, int16_t(sel.bF),
                                            int16_t(sel.gF), int16_t(sel.rF), 0);
        // Squared distances of two pixels: blue and green in lane 0 or 2, red
        // in lane 1 or 3, then added into lanes 0 and 2.
        auto distances = [&](__m128i pixels) {
            const __m128i v = _mm_sub_epi16(pixels, from);
            const __m128i sq = _mm_madd_epi16(v, v);
            return _mm_add_epi32(sq, _mm_srli_epi64(sq, 32));
        };
        for (; x + 4 <= n; x += 4) {
            const __m128i p = _mm_and_si128(load(row + size_t(x) * 4), colour);
            const __m128i far = _mm_and_si128(_mm_cmpgt_epi32(distances(_mm_unpacklo_epi8(p, zero)), limit),
                                              _mm_cmpgt_epi32(distances(_mm_unpackhi_epi8(p, zero)), limit));
            if ((_mm_movemask_epi8(far) & 0x0F0F) == 0x0F0F)
                continue;
            for (int k = 0; k < 4; ++k)
                one(x + k);
        }
    }
#endif
    for (; x < n; ++x)
        one(x);
    return count;
}

// The largest of each colour byte's 3 x 3 block less the centre, for bytes
// 4 ... n - 5 of a row.
void peakRow(const uint8_t *dn, const uint8_t *md, const uint8_t *up, uint8_t *out, size_t n)
{
    size_t i = 4;
#ifdef __SSE2__
    for (const size_t end = vectorEnd(n); i < end; i += 16) {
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


// Sum of (B + G + R) \ 3 over the n pixels of a row.
int64_t rowThirds(const uint8_t *s, int n)
{
    int64_t sum = 0;
    int x = 0;
#ifdef __SSE2__
    if (gdi::hasSse2()) {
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
    }
#endif
    for (const uint8_t *p = s + size_t(x) * 4; x < n; ++x, p += 4)
        sum += (p[0] + p[1] + p[2]) / 3;
    return sum;
}

namespace {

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

// The hand-over on eight pixels at once in 16-bit lanes, for values within
// -kReach ... 255 + kReach: one round of it moves no value more than
// 2.25 x kReach outside, well inside 16 bits. Before a round that would start
// outside the reach it gives up (false) and the caller takes the 64-bit way.
// Lanes already within 0 ... 255 are left alone by every step.
constexpr int kReach = 4096;

#ifdef __SSE2__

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

// One pixel the plain way.
void contrastPixel(uint8_t *d, const std::array<int32_t, 256> &T)
{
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
}

} // namespace

ContrastTable::ContrastTable(const std::array<int32_t, 256> &table) : T(table), T16{}, T32{}
{
    const auto [lo, hi] = std::minmax_element(T.begin(), T.end());
    narrow = *lo >= -kReach && *hi <= 255 + kReach;
    for (size_t i = 0; i < 256; ++i) {
        T16[i] = int16_t(narrow ? T[i] : 0);
        T32[i] = T16[i];
    }
}

void contrastRow(uint8_t *d, int W, const ContrastTable &table)
{
    int x = 0;
    const bool narrow = table.narrow;
#if defined(__x86_64__)
    if (narrow && gdi::hasAvx2()) {
        x = contrastRowWide(d, W, table.T32.data());
        d += size_t(x) * 4;
    }
#endif
#ifdef __SSE2__
    const int16_t *T16 = table.T16.data();
    for (const bool sse2 = narrow && gdi::hasSse2(); sse2 && x + 8 <= W; x += 8, d += 32) {
        auto gather = [&](int c) {
            const uint8_t *p = d + c;
            return _mm_setr_epi16(T16[p[0]], T16[p[4]], T16[p[8]], T16[p[12]], T16[p[16]], T16[p[20]], T16[p[24]],
                                  T16[p[28]]);
        };
        __m128i b = gather(0), g = gather(1), r = gather(2);
        // Any value outside 0 ... 255 has a bit above the lowest eight.
        const __m128i over = _mm_srli_epi16(_mm_or_si128(_mm_or_si128(b, g), r), 8);
        const bool any = _mm_movemask_epi8(_mm_cmpeq_epi16(over, _mm_setzero_si128())) != 0xFFFF;
        if (any && !handOver8(b, g, r)) {
            for (int k = 0; k < 8; ++k)
                contrastPixel(d + k * 4, table.T);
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
        contrastPixel(d, table.T);
}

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

} // namespace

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

void addNoiseRow(uint8_t *row, const int16_t *noise, int64_t visited, int64_t step)
{
    int64_t k = 0;
#ifdef __SSE2__
    // Four pixels at a time, the reserved byte's amount 0.
    const __m128i zero = _mm_setzero_si128(), colours = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    for (const bool sse2 = step == 1 && gdi::hasSse2(); sse2 && k + 4 <= visited; k += 4) {
        uint8_t *d = row + k * 4;
        const __m128i n = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(noise + k));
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
        const int n = noise[k];
        uint8_t *d = row + k * step * 4;
        d[0] = clampByte(d[0] + n);
        d[1] = clampByte(d[1] + n);
        d[2] = clampByte(d[2] + n);
    }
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

void saltAndPepperRow(uint8_t *r0, uint8_t *r1, uint16_t *cols, int W, int T)
{
    // A repair: the pixel takes the average, its column sum follows.
    auto repair = [&](uint8_t *s, int col, const uint16_t *avg) {
        for (int c = 0; c < 3; ++c) {
            cols[size_t(col) * 4 + c] = uint16_t(cols[size_t(col) * 4 + c] + avg[c] - s[c]);
            s[c] = uint8_t(avg[c]);
        }
    };
    [[maybe_unused]] const bool sse2 = gdi::hasSse2();
    for (int x = 1; x <= W - 3; ++x) {
        uint8_t *p[4] = {r0 + x * 4, r0 + x * 4 + 4, r1 + x * 4, r1 + x * 4 + 4};
#ifdef __SSE2__
        if (sse2) {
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
            continue;
        }
#endif
        uint16_t a[3];
        for (int c = 0; c < 3; ++c) {
            const int block = cols[size_t(x - 1) * 4 + c] + cols[size_t(x) * 4 + c] + cols[size_t(x + 1) * 4 + c] +
                              cols[size_t(x + 2) * 4 + c];
            a[c] = uint16_t((block - p[0][c] - p[1][c] - p[2][c] - p[3][c]) / 12);
        }
        for (int k = 0; k < 4; ++k) {
            bool far = false;
            for (int c = 0; c < 3; ++c)
                far = far || std::abs(a[c] - p[k][c]) > T;
            if (far)
                repair(p[k], x + (k & 1), a);
        }
    }
}

// ---------------------------------------------------------------------------
// Texture
} // namespace filterrows
