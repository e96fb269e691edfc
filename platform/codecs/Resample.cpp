#include "Resample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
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

bool resampleBicubic(const PixelRect &src, const MutablePixelRect &dst)
{
    if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0)
        return false;
    const Taps tx = makeTaps(src.width, dst.width);
    const Taps ty = makeTaps(src.height, dst.height);

    // Horizontal pass over the source rows the vertical pass needs.
    std::vector<uint8_t> mid;
    try {
        mid.resize(size_t(dst.width) * 4 * size_t(src.height));
    } catch (const std::bad_alloc &) {
        return false;
    }
    const size_t midStride = size_t(dst.width) * 4;
    for (int y = 0; y < src.height; ++y) {
        const uint8_t *s = src.bits + ptrdiff_t(y) * src.stride;
        uint8_t *m = mid.data() + size_t(y) * midStride;
        for (int x = 0; x < dst.width; ++x) {
            const int16_t *w = &tx.weights[size_t(x) * size_t(tx.count)];
            const uint8_t *p = s + size_t(tx.first[size_t(x)]) * 4;
            int a0 = kOne / 2, a1 = kOne / 2, a2 = kOne / 2, a3 = kOne / 2;
            for (int k = 0; k < tx.count; ++k, p += 4) {
                const int wk = w[k];
                a0 += wk * p[0];
                a1 += wk * p[1];
                a2 += wk * p[2];
                a3 += wk * p[3];
            }
            // Arithmetic shift of a possibly negative sum: divide instead.
            m[x * 4 + 0] = clampByte(a0 < 0 ? -1 : a0 / kOne);
            m[x * 4 + 1] = clampByte(a1 < 0 ? -1 : a1 / kOne);
            m[x * 4 + 2] = clampByte(a2 < 0 ? -1 : a2 / kOne);
            m[x * 4 + 3] = clampByte(a3 < 0 ? -1 : a3 / kOne);
        }
    }

    // Vertical pass, whole rows at a time.
    std::vector<int32_t> acc(midStride);
    for (int y = 0; y < dst.height; ++y) {
        std::fill(acc.begin(), acc.end(), kOne / 2);
        const int16_t *w = &ty.weights[size_t(y) * size_t(ty.count)];
        for (int k = 0; k < ty.count; ++k) {
            const int32_t wk = w[k];
            if (!wk)
                continue;
            const uint8_t *m = mid.data() + size_t(ty.first[size_t(y)] + k) * midStride;
            int32_t *a = acc.data();
            for (size_t i = 0; i < midStride; ++i)
                a[i] += wk * int32_t(m[i]);
        }
        uint8_t *d = dst.bits + ptrdiff_t(y) * dst.stride;
        for (size_t i = 0; i < midStride; ++i) {
            const int32_t v = acc[i];
            d[i] = clampByte(v < 0 ? -1 : v / kOne);
        }
    }
    return true;
}

} // namespace codecs
