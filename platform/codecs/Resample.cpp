#include "platform/codecs/Resample.h"

#include "platform/gdi/Cpu.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>
#include <new>
#include <vector>

namespace codecs {

void resampleNearest(const PixelRect &src, const MutablePixelRect &dst)
{
    if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0)
        return;
    std::vector<int> xs(size_t(dst.width));
    for (int x = 0; x < dst.width; ++x)
        xs[size_t(x)] = int(((2 * int64_t(x) + 1) * src.width) / (2 * int64_t(dst.width)));
    for (int y = 0; y < dst.height; ++y) {
        const int sy = int(((2 * int64_t(y) + 1) * src.height) / (2 * int64_t(dst.height)));
        const uint32_t *s = reinterpret_cast<const uint32_t *>(src.bits + ptrdiff_t(sy) * src.stride);
        uint32_t *d = reinterpret_cast<uint32_t *>(dst.bits + ptrdiff_t(y) * dst.stride);
        for (int x = 0; x < dst.width; ++x)
            d[x] = s[xs[size_t(x)]];
    }
}

namespace {

constexpr int kShift = 14; // weights in fixed point, 1.0 = 16384
constexpr int kOne = 1 << kShift;

double catmullRom(double t)
{
    t = std::fabs(t);
    if (t < 1.0)
        return 1.5 * t * t * t - 2.5 * t * t + 1.0;
    if (t < 2.0)
        return -0.5 * t * t * t + 2.5 * t * t - 4.0 * t + 2.0;
    return 0.0;
}

// For each target position: first source index and fixed-point weights.
struct Taps {
    int count = 0;
    std::vector<int> first;
    std::vector<int16_t> weights; // count per target position
};

Taps makeTaps(int srcSize, int dstSize)
{
    Taps t;
    const double scale = double(srcSize) / double(dstSize);
    const double widen = std::max(1.0, scale);
    const double support = 2.0 * widen;
    const int span = int(std::ceil(support)) * 2 + 1;
    t.count = std::min(span, srcSize);
    t.first.resize(size_t(dstSize));
    t.weights.assign(size_t(dstSize) * size_t(t.count), 0);
    std::vector<double> folded(size_t(t.count));
    for (int i = 0; i < dstSize; ++i) {
        const double centre = (i + 0.5) * scale - 0.5;
        const int first = int(std::floor(centre - support)) + 1;
        // The window of source pixels used lies inside the picture; taps
        // beyond an edge fold onto the edge pixel.
        const int start = std::clamp(first, 0, srcSize - t.count);
        std::fill(folded.begin(), folded.end(), 0.0);
        double sum = 0;
        for (int k = 0; k < span; ++k) {
            const double w = catmullRom((first + k - centre) / widen);
            const int s = std::clamp(first + k, start, start + t.count - 1);
            folded[size_t(s - start)] += w;
            sum += w;
        }
        t.first[size_t(i)] = start;
        int16_t *out = &t.weights[size_t(i) * size_t(t.count)];
        int total = 0, biggest = 0;
        for (int k = 0; k < t.count; ++k) {
            const int v = int(std::nearbyint(folded[size_t(k)] / sum * kOne));
            out[k] = int16_t(v);
            total += v;
            if (std::abs(v) > std::abs(int(out[biggest])))
                biggest = k;
        }
        // The weights sum to exactly one, so flat areas stay flat.
        out[biggest] = int16_t(out[biggest] + (kOne - total));
    }
    return t;
}

inline uint8_t clampByte(int v)
{
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

} // namespace

namespace {

// Two neighbouring taps' weights as the two 16-bit halves of one lane.
int32_t weightPair(const int16_t *w)
{
    return int32_t(uint16_t(w[0])) | int32_t(uint32_t(uint16_t(w[1])) << 16);
}

// One target pixel through its horizontal taps: four channels, two taps at
// a time with 16-bit multiplies summed in 32 bits.
int32_t horizontalPixel(const uint8_t *p, const int16_t *w, int count)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = _mm_set1_epi32(kOne / 2);
    int k = 0;
    for (; k + 1 < count; k += 2, p += 8) {
        __m128i px = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
        px = _mm_unpacklo_epi8(px, zero);                   // a0 a1 a2 a3 b0 b1 b2 b3
        px = _mm_unpacklo_epi16(px, _mm_srli_si128(px, 8)); // a0 b0 a1 b1 a2 b2 a3 b3
        acc = _mm_add_epi32(acc, _mm_madd_epi16(px, _mm_set1_epi32(weightPair(w + k))));
    }
    if (k < count) {
        int32_t one;
        std::memcpy(&one, p, 4);
        __m128i px = _mm_unpacklo_epi8(_mm_cvtsi32_si128(one), zero); // a0 a1 a2 a3
        px = _mm_unpacklo_epi16(px, zero);                             // a0 0 a1 0 ...
        acc = _mm_add_epi32(acc, _mm_madd_epi16(px, _mm_set1_epi32(int32_t(uint16_t(w[k])))));
    }
    // Negative sums become 0 (the shift keeps them negative, the unsigned
    // pack takes them to 0); the rest divide by one and stop at 255.
    const __m128i v = _mm_srai_epi32(acc, kShift);
    return _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(v, v), zero));
}

// horizontalPixel one channel at a time, without vectors.
int32_t horizontalPixelPlain(const uint8_t *p, const int16_t *w, int count)
{
    uint8_t bytes[4];
    for (int c = 0; c < 4; ++c) {
        int32_t v = kOne / 2;
        for (int k = 0; k < count; ++k)
            v += int32_t(w[k]) * int32_t(p[k * 4 + c]);
        bytes[c] = clampByte(v >> kShift);
    }
    int32_t out;
    std::memcpy(&out, bytes, 4);
    return out;
}

// One row through the horizontal taps, one pixel at a time.
template <int32_t (*pixel)(const uint8_t *, const int16_t *, int)>
void horizontalRow(const uint8_t *s, uint8_t *m, int dstWidth, const Taps &tx)
{
    for (int x = 0; x < dstWidth; ++x) {
        const int32_t bytes =
            pixel(s + size_t(tx.first[size_t(x)]) * 4, &tx.weights[size_t(x) * size_t(tx.count)], tx.count);
        std::memcpy(m + size_t(x) * 4, &bytes, 4);
    }
}

// horizontalRow with two target pixels at once, one in each half of an AVX2
// register; the same sums pixel by pixel.
__attribute__((target("avx2"))) void horizontalRowWide(const uint8_t *s, uint8_t *m, int dstWidth, const Taps &tx)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi32(kOne / 2);
    int x = 0;
    for (; x + 2 <= dstWidth; x += 2) {
        const int16_t *w0 = &tx.weights[size_t(x) * size_t(tx.count)];
        const int16_t *w1 = w0 + tx.count;
        const uint8_t *p0 = s + size_t(tx.first[size_t(x)]) * 4;
        const uint8_t *p1 = s + size_t(tx.first[size_t(x) + 1]) * 4;
        __m256i acc = half;
        int k = 0;
        for (; k + 1 < tx.count; k += 2, p0 += 8, p1 += 8) {
            __m256i px = _mm256_setr_m128i(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p0)),
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p1)));
            px = _mm256_unpacklo_epi8(px, zero);
            px = _mm256_unpacklo_epi16(px, _mm256_srli_si256(px, 8));
            const __m256i pair =
                _mm256_setr_m128i(_mm_set1_epi32(weightPair(w0 + k)), _mm_set1_epi32(weightPair(w1 + k)));
            acc = _mm256_add_epi32(acc, _mm256_madd_epi16(px, pair));
        }
        if (k < tx.count) {
            int32_t one0, one1;
            std::memcpy(&one0, p0, 4);
            std::memcpy(&one1, p1, 4);
            __m256i px = _mm256_setr_m128i(_mm_cvtsi32_si128(one0), _mm_cvtsi32_si128(one1));
            px = _mm256_unpacklo_epi16(_mm256_unpacklo_epi8(px, zero), zero);
            const __m256i single = _mm256_setr_m128i(_mm_set1_epi32(int32_t(uint16_t(w0[k]))),
                                                     _mm_set1_epi32(int32_t(uint16_t(w1[k]))));
            acc = _mm256_add_epi32(acc, _mm256_madd_epi16(px, single));
        }
        const __m256i v = _mm256_srai_epi32(acc, kShift);
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(v, v), zero);
        const int32_t b0 = _mm_cvtsi128_si32(_mm256_castsi256_si128(bytes));
        const int32_t b1 = _mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1));
        std::memcpy(m + size_t(x) * 4, &b0, 4);
        std::memcpy(m + size_t(x) * 4 + 4, &b1, 4);
    }
    if (x < dstWidth) {
        const int32_t bytes = horizontalPixel(s + size_t(tx.first[size_t(x)]) * 4,
                                              &tx.weights[size_t(x) * size_t(tx.count)], tx.count);
        std::memcpy(m + size_t(x) * 4, &bytes, 4);
    }
}

// One target row from the ring rows of its vertical taps: sixteen bytes at a
// time, two taps per 16-bit multiply summed in 32 bits.
void verticalRow(const uint8_t *const *rows, const int16_t *w, int count, uint8_t *d, size_t bytes)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(kOne / 2);
    size_t i = 0;
    for (const bool sse2 = gdi::hasSse2(); sse2 && i + 16 <= bytes; i += 16) {
        __m128i a0 = half, a1 = half, a2 = half, a3 = half;
        for (int k = 0; k < count; k += 2) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[k] + i));
            const __m128i q = k + 1 < count ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[k + 1] + i)) : zero;
            const int16_t wq = k + 1 < count ? w[k + 1] : 0;
            const __m128i pair = _mm_set1_epi32(int32_t(uint16_t(w[k])) | int32_t(uint32_t(uint16_t(wq)) << 16));
            const __m128i pl = _mm_unpacklo_epi8(p, zero), ph = _mm_unpackhi_epi8(p, zero);
            const __m128i ql = _mm_unpacklo_epi8(q, zero), qh = _mm_unpackhi_epi8(q, zero);
            a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi16(pl, ql), pair));
            a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi16(pl, ql), pair));
            a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi16(ph, qh), pair));
            a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi16(ph, qh), pair));
        }
        // Negative sums become 0 (the shift keeps them negative, the unsigned
        // pack takes them to 0); the rest divide by one and stop at 255.
        const __m128i lo = _mm_packs_epi32(_mm_srai_epi32(a0, kShift), _mm_srai_epi32(a1, kShift));
        const __m128i hi = _mm_packs_epi32(_mm_srai_epi32(a2, kShift), _mm_srai_epi32(a3, kShift));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < bytes; ++i) {
        int32_t v = kOne / 2;
        for (int k = 0; k < count; ++k)
            v += int32_t(w[k]) * int32_t(rows[k][i]);
        d[i] = clampByte(v < 0 ? -1 : v / kOne);
    }
}

} // namespace

bool resampleBicubic(const PixelRect &src, const MutablePixelRect &dst)
{
    if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0)
        return false;
    const Taps tx = makeTaps(src.width, dst.width);
    const Taps ty = makeTaps(src.height, dst.height);

    // Rows after the horizontal pass, kept in a ring of ty.count rows: the
    // windows of successive target rows only move down.
    const size_t midStride = size_t(dst.width) * 4;
    std::vector<uint8_t> ring;
    std::vector<const uint8_t *> rows;
    try {
        ring.resize(midStride * size_t(ty.count));
        rows.resize(size_t(ty.count));
    } catch (const std::bad_alloc &) {
        return false;
    }
    auto *const horizontal = gdi::hasAvx2()   ? &horizontalRowWide
                             : gdi::hasSse2() ? &horizontalRow<horizontalPixel>
                                              : &horizontalRow<horizontalPixelPlain>;
    int nextRow = 0; // first source row not yet in the ring
    for (int y = 0; y < dst.height; ++y) {
        const int first = ty.first[size_t(y)];
        nextRow = std::max(nextRow, first);
        for (; nextRow < first + ty.count; ++nextRow)
            horizontal(src.bits + ptrdiff_t(nextRow) * src.stride,
                       ring.data() + size_t(nextRow % ty.count) * midStride, dst.width, tx);
        for (int k = 0; k < ty.count; ++k)
            rows[size_t(k)] = ring.data() + size_t((first + k) % ty.count) * midStride;
        verticalRow(rows.data(), &ty.weights[size_t(y) * size_t(ty.count)], ty.count,
                    dst.bits + ptrdiff_t(y) * dst.stride, midStride);
    }
    return true;
}

} // namespace codecs
