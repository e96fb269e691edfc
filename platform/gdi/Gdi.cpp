/*
 * Keeps handle-style drawing surfaces in memory. A Bitmap owns or shares its pixel rows at 24 or
 * 32 bits per pixel, stored top-down or bottom-up, and a DC records the selected bitmap, brush,
 * pen and stretch mode. The transfer calls pass work among themselves: BitBlt copies plain 32-bit
 * rows itself, sends operations that never read the source to PatBlt and sends everything else to
 * StretchBlt, which sends one-to-one plain copies back to BitBlt. The raster operation is the byte
 * in bits 16 to 23 of rop, and storedImage and toImage give the pixels to Qt.
 */
#include "platform/gdi/Gdi.h"

#include "platform/gdi/Cpu.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gdi {

// Negative sizes become 0. 24-bit rows are padded to a multiple of 4 bytes, so width 5 gives 15
// bytes rounded up to 16; 32-bit rows are width * 4. A stride over INT_MAX throws std::bad_alloc,
// as does a failed allocation.
Bitmap::Bitmap(int width, int height, int bitsPerPixel, bool bottomUp, PixelMemory::Contents contents)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), bpp_(bitsPerPixel), bottomUp_(bottomUp)
{
    const long long stride = bpp_ == 24 ? ((width_ * 3LL + 3) & ~3LL) : width_ * 4LL;
    if (stride > INT_MAX)
        throw std::bad_alloc();
    stride_ = static_cast<int>(stride);
    allocate(size_t(stride_) * size_t(height_), contents);
}

// Makes a deep copy into new memory of the same size, so later writes to either surface stay
// apart; the new memory need not be cleared because the copy overwrites it, and an empty surface
// copies nothing.
Bitmap::Bitmap(const Bitmap &other)
    : width_(other.width_), height_(other.height_), bpp_(other.bpp_), bottomUp_(other.bottomUp_),
      stride_(other.stride_)
{
    allocate(other.byteSize(), PixelMemory::Contents::Overwritten);
    if (byteSize())
        std::memcpy(bits(), other.bits(), byteSize());
}

// Shares the other surface's pixel memory through the shared pointer: writes through either Bitmap
// show in both, and the memory lives until its last sharer is destroyed.
Bitmap::Bitmap(const Bitmap &other, SharePixels)
    : width_(other.width_), height_(other.height_), bpp_(other.bpp_), bottomUp_(other.bottomUp_),
      stride_(other.stride_), memory_(other.memory_)
{
}

// The memory object tests false when the bytes could not be had; that becomes std::bad_alloc,
// which the creating functions below turn into a null handle.
void Bitmap::allocate(size_t bytes, PixelMemory::Contents contents)
{
    memory_ = std::make_shared<PixelMemory>(bytes, contents);
    if (!*memory_)
        throw std::bad_alloc();
}

// x and y must lie on the surface, since GetPixel checks and the blits clip first. A 24-bit
// pixel's bytes B, G, R are put together as 0x00RRGGBB; a 32-bit pixel is read with memcpy, which
// needs no alignment and keeps its fourth byte.
uint32_t Bitmap::pixel(int x, int y) const
{
    const uint8_t *p = scanLine(y);
    if (bpp_ == 24) {
        p += x * 3;
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    }
    uint32_t v;
    std::memcpy(&v, p + x * 4, 4);
    return v;
}

// Does the reverse of pixel(): a 24-bit surface keeps the low three bytes and drops the top one,
// while a 32-bit surface stores all four.
void Bitmap::setPixel(int x, int y, uint32_t bgrx)
{
    uint8_t *p = scanLine(y);
    if (bpp_ == 24) {
        p += x * 3;
        p[0] = uint8_t(bgrx);
        p[1] = uint8_t(bgrx >> 8);
        p[2] = uint8_t(bgrx >> 16);
        return;
    }
    std::memcpy(p + x * 4, &bgrx, 4);
}

HDC CreateCompatibleDC(HDC)
{
    // The new DC starts with its own stock bitmap selected, so it has a surface even before
    // SelectObject is called.
    HDC dc = new DC;
    dc->bitmap = &dc->stock;
    return dc;
}

bool DeleteDC(HDC dc)
{
    if (!dc)
        return false;
    delete dc;
    return true;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFOHEADER &h, void **bits)
{
    // *bits is cleared first so that a caller sees null on every failure.
    if (bits)
        *bits = nullptr;
    if (h.biWidth <= 0 || h.biHeight == 0 || (h.biBitCount != 32 && h.biBitCount != 24))
        return nullptr;
    // A positive biHeight makes a bottom-up surface and a negative one a top-down surface of the
    // same height. More than 4 GiB of pixels, or a failed allocation, gives null.
    const long long height = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
    const long long bytes = (h.biBitCount == 24 ? ((h.biWidth * 3LL + 3) & ~3LL) : h.biWidth * 4LL) * height;
    if (bytes > (1LL << 32))
        return nullptr;
    HBITMAP b = nullptr;
    try {
        b = new Bitmap(h.biWidth, static_cast<int>(height), h.biBitCount, h.biHeight > 0);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    if (bits)
        *bits = b->bits();
    return b;
}

HBITMAP CreateSharedBitmap(HBITMAP source)
{
    if (!source)
        return nullptr;
    // The new handle shares the source's pixels (see the SharePixels constructor); deleting one
    // handle leaves the other handle's pixels in place.
    return new Bitmap(*source, Bitmap::SharePixels{});
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    // Always makes a 32-bit top-down surface; the DC argument is not read.
    if (width <= 0 || height <= 0)
        return nullptr;
    try {
        return new Bitmap(width, height, 32, false);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

HBITMAP SelectObject(HDC dc, HBITMAP bitmap)
{
    if (!dc || !bitmap)
        return nullptr;
    // Gives back the bitmap that was selected, which may be the DC's stock bitmap; a null DC or
    // bitmap changes nothing and gives null.
    HBITMAP old = dc->bitmap;
    dc->bitmap = bitmap;
    return old == &dc->stock ? &dc->stock : old;
}

HBRUSH SelectObject(HDC dc, HBRUSH brush)
{
    if (!dc)
        return nullptr;
    // Unlike the bitmap overload, this accepts and selects a null brush; brushPixel then uses
    // white.
    HBRUSH old = dc->brush;
    dc->brush = brush;
    return old;
}

HPEN SelectObject(HDC dc, HPEN pen)
{
    if (!dc)
        return nullptr;
    HPEN old = dc->pen;
    dc->pen = pen;
    return old;
}

bool DeleteObject(HBITMAP bitmap)
{
    if (!bitmap)
        return false;
    delete bitmap;
    return true;
}

bool DeleteObject(HBRUSH brush)
{
    if (!brush)
        return false;
    delete brush;
    return true;
}

bool DeleteObject(HPEN pen)
{
    if (!pen)
        return false;
    delete pen;
    return true;
}

HBITMAP GetCurrentBitmap(HDC dc)
{
    return dc ? dc->bitmap : nullptr;
}

int SetStretchBltMode(HDC dc, int mode)
{
    // Modes outside BLACKONWHITE to HALFTONE are refused with 0 and leave the mode as it was;
    // otherwise the previous mode is returned.
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    const int old = dc->stretchMode;
    dc->stretchMode = mode;
    return old;
}

int GetStretchBltMode(HDC dc)
{
    return dc ? dc->stretchMode : 0;
}

namespace {

// Applies a ternary raster operation bit by bit.
inline uint32_t applyRop(uint8_t code, uint32_t p, uint32_t s, uint32_t d)
{
    // Bit i of the code is the result for pattern bit (i & 4), source bit (i & 2) and destination
    // bit (i & 1). Common codes are answered directly and the rest are built from their set bits.
    // For example, 0x88 sets bits 3 and 7, where source and destination are both 1, which gives s
    // & d.
    switch (code) {
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFF;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x33: return ~s;
    case 0x55: return ~d;
    case 0x5A: return p ^ d;
    default: break;
    }
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(code & (1 << i)))
            continue;
        const uint32_t pm = (i & 4) ? p : ~p;
        const uint32_t sm = (i & 2) ? s : ~s;
        const uint32_t dm = (i & 1) ? d : ~d;
        r |= pm & sm & dm;
    }
    return r;
}

inline uint32_t brushPixel(HDC dc)
{
    return dc->brush ? colorToPixel(dc->brush->color) : 0x00FFFFFF;
}

// For each target index, the first source index and the count it covers.
struct Span { int first; int count; };

// Target index i starts at source index floor(i * srcLen / targetLen), computed in 64 bits, and
// covers up to the next start, at least one index, only when averaging while shrinking. So 3
// targets from 10 sources give (0,3), (3,3) and (6,4), and enlarging 2 sources to 4 targets gives
// starts 0, 0, 1, 1, each with count 1.
std::vector<Span> spans(int targetLen, int srcLen, bool average)
{
    std::vector<Span> out(static_cast<size_t>(targetLen));
    for (int i = 0; i < targetLen; ++i) {
        const int a = static_cast<int>((static_cast<long long>(i) * srcLen) / targetLen);
        int count = 1;
        if (average && srcLen > targetLen) {
            const int b = static_cast<int>((static_cast<long long>(i + 1) * srcLen) / targetLen);
            count = std::max(1, b - a);
        }
        out[static_cast<size_t>(i)] = {a, count};
    }
    return out;
}

// acc[k] += row[k] for k < bytes.
void addBytes(uint32_t *acc, const uint8_t *row, int bytes)
{
    // The SSE2 loop widens 16 bytes into 16 32-bit sums at a time, in the same order as the scalar
    // loop, which takes the remaining bytes. The run-time level check means a forced plain level
    // uses only the scalar loop, with equal results.
    int k = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (const bool sse2 = hasSse2(); sse2 && k + 16 <= bytes; k += 16) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + k));
        const __m128i lo = _mm_unpacklo_epi8(p, zero), hi = _mm_unpackhi_epi8(p, zero);
        __m128i *a = reinterpret_cast<__m128i *>(acc + k);
        _mm_storeu_si128(a, _mm_add_epi32(_mm_loadu_si128(a), _mm_unpacklo_epi16(lo, zero)));
        _mm_storeu_si128(a + 1, _mm_add_epi32(_mm_loadu_si128(a + 1), _mm_unpackhi_epi16(lo, zero)));
        _mm_storeu_si128(a + 2, _mm_add_epi32(_mm_loadu_si128(a + 2), _mm_unpacklo_epi16(hi, zero)));
        _mm_storeu_si128(a + 3, _mm_add_epi32(_mm_loadu_si128(a + 3), _mm_unpackhi_epi16(hi, zero)));
    }
#endif
    for (; k < bytes; ++k)
        acc[k] += row[k];
}

} // namespace

bool StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, uint32_t rop)
{
    // Returns false on a missing DC or surface and on any zero size. A negative size mirrors that
    // axis, and the target or source index then steps downward from its origin.
    if (!dst || !src || !dst->bitmap || !src->bitmap)
        return false;
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return false;
    Bitmap &D = *dst->bitmap;
    const uint8_t code = static_cast<uint8_t>(rop >> 16);

    // One source pixel to one target pixel, in every mode: whole rows.
    if (code == 0xCC && D.bitsPerPixel() == 32 && src->bitmap->bitsPerPixel() == 32 && width == srcWidth &&
        height == srcHeight && width > 0 && height > 0)
        return BitBlt(dst, x, y, width, height, src, xSrc, ySrc, rop);

    // Reading and writing one surface: read from a copy.
    std::unique_ptr<Bitmap> copy;
    const Bitmap *S = src->bitmap;
    // StretchBlt writes target pixels while still reading source pixels, so when both are the same
    // surface it reads from a deep copy taken first.
    if (S == &D) {
        copy = std::make_unique<Bitmap>(D);
        S = copy.get();
    }

    const int tw = std::abs(width), th = std::abs(height);
    const int sw = std::abs(srcWidth), sh = std::abs(srcHeight);
    // Only HALFTONE averages; the other modes take one source pixel per
    // target pixel (exact nearest-pixel sampling).
    const bool average = dst->stretchMode == HALFTONE;
    const std::vector<Span> xs = spans(tw, sw, average);
    const std::vector<Span> ys = spans(th, sh, average);
    const int dxStep = width > 0 ? 1 : -1, dyStep = height > 0 ? 1 : -1;
    const int sxStep = srcWidth > 0 ? 1 : -1, syStep = srcHeight > 0 ? 1 : -1;
    // The brush pattern is used only by raster operations other than a plain source copy; fast
    // means plain 32-bit copies with no raster operation.
    const uint32_t pat = brushPixel(dst);
    const bool fast = code == 0xCC && D.bitsPerPixel() == 32 && S->bitsPerPixel() == 32;

    // Source column of span element k for target column i.
    auto srcCol = [&](int i, int k) { return xSrc + sxStep * (xs[size_t(i)].first + k); };
    auto srcRow = [&](int j, int k) { return ySrc + syStep * (ys[size_t(j)].first + k); };

    // Only the target indices that land on the surface.
    auto visible = [](int origin, int step, int count, int limit) {
        // With step +1, target index i lands at origin + i, and with step -1 at origin - i; either
        // must fall in [0, limit), and the range is clamped to [0, count). For example, origin -2,
        // step 1, count 5 and limit 4 give indices 2 to 4, landing on 0 to 2.
        const long long lo = step > 0 ? -static_cast<long long>(origin) : static_cast<long long>(origin) - limit + 1;
        const long long hi = step > 0 ? static_cast<long long>(limit) - origin : static_cast<long long>(origin) + 1;
        return std::pair<int, int>(static_cast<int>(std::clamp<long long>(lo, 0, count)),
                                   static_cast<int>(std::clamp<long long>(hi, 0, count)));
    };
    const auto [j0, j1] = visible(y, dyStep, th, D.height());
    const auto [i0, i1] = visible(x, dxStep, tw, D.width());
    // An empty visible range returns true with nothing drawn.
    if (j0 >= j1 || i0 >= i1)
        return true;

    // The lowest and highest source index that target indices a ... b cover.
    auto reach = [](const std::vector<Span> &sp, int origin, int step, int a, int b) {
        // p and q are the outer ends of the first and last span, in whichever order the step gives
        // them.
        const int p = origin + step * sp[size_t(a)].first;
        const int q = origin + step * (sp[size_t(b)].first + sp[size_t(b)].count - 1);
        return std::pair<int, int>(std::min(p, q), std::max(p, q));
    };
    const auto [cLo, cHi] = reach(xs, xSrc, sxStep, i0, i1 - 1);
    const auto [rLo, rHi] = reach(ys, ySrc, syStep, j0, j1 - 1);
    // This path needs averaging, a 32-bit source and the whole covered area on that source, since
    // it reads rows without bounds checks. Otherwise the pixel-by-pixel loop below runs and skips
    // source pixels that fall off the surface.
    if (average && S->bitsPerPixel() == 32 && cLo >= 0 && cHi < S->width() && rLo >= 0 && rHi < S->height()) {
        // Everything covered lies on a 32-bit source: per target row, the
        // covered source rows are added up column by column, then each
        // target pixel adds up its columns. The sums, and so the averages,
        // are those of the pixel by pixel rule below.
        const int cols = cHi - cLo + 1;
        // Holds four sums per covered source column, one per byte of the pixel, cleared again for
        // every target row.
        std::vector<uint32_t> acc(size_t(cols) * 4);
        for (int j = j0; j < j1; ++j) {
            const int ty = y + dyStep * j;
            const Span &ysp = ys[size_t(j)];
            // The lowest covered row: with a negative step the span runs downward from its start,
            // so rows r0 to r0 + count - 1 are the same set in ascending order.
            const int r0 = reach(ys, ySrc, syStep, j, j).first;
            std::fill(acc.begin(), acc.end(), 0u);
            for (int v = 0; v < ysp.count; ++v)
                addBytes(acc.data(), S->scanLine(r0 + v) + size_t(cLo) * 4, cols * 4);
            uint8_t *drow = D.scanLine(ty);
            for (int i = i0; i < i1; ++i) {
                const int tx = x + dxStep * i;
                const Span &xsp = xs[size_t(i)];
                // The lowest covered column, found the same way as r0.
                const int c0 = reach(xs, xSrc, sxStep, i, i).first;
                uint32_t value;
                if (xsp.count == 1 && ysp.count == 1) {
                    value = S->pixel(c0, r0);
                } else {
                    uint64_t b = 0, g = 0, r = 0;
                    for (const uint32_t *a = &acc[size_t(c0 - cLo) * 4], *e = a + size_t(xsp.count) * 4; a != e;
                         a += 4) {
                        b += a[0];
                        g += a[1];
                        r += a[2];
                    }
                    // The sums are divided rounding halves up: a sum of 10 over n = 4 gives (10 +
                    // 2) / 4 = 3.
                    const uint64_t n = uint64_t(xsp.count) * uint64_t(ysp.count), half = n / 2;
                    value = uint32_t((b + half) / n) | (uint32_t((g + half) / n) << 8) |
                            (uint32_t((r + half) / n) << 16);
                }
                // fast writes the 32-bit value directly; otherwise the raster operation combines
                // the brush, the value and the current target pixel.
                if (fast)
                    std::memcpy(drow + tx * 4, &value, 4);
                else
                    D.setPixel(tx, ty, code == 0xCC ? value : applyRop(code, pat, value, D.pixel(tx, ty)));
            }
        }
        return true;
    }
    // Pixel by pixel: target pixels whose source lies off the surface are left untouched.
    for (int j = j0; j < j1; ++j) {
        const int ty = y + dyStep * j;
        if (ty < 0 || ty >= D.height())
            continue;
        const Span &ysp = ys[size_t(j)];
        uint8_t *drow = D.scanLine(ty);
        for (int i = i0; i < i1; ++i) {
            const int tx = x + dxStep * i;
            if (tx < 0 || tx >= D.width())
                continue;
            const Span &xsp = xs[size_t(i)];
            uint32_t value;
            if (xsp.count == 1 && ysp.count == 1) {
                const int sx = srcCol(i, 0), sy = srcRow(j, 0);
                if (sx < 0 || sx >= S->width() || sy < 0 || sy >= S->height())
                    continue;
                if (fast) {
                    std::memcpy(drow + tx * 4, S->scanLine(sy) + sx * 4, 4);
                    continue;
                }
                value = S->pixel(sx, sy);
            } else {
                // HALFTONE shrinking: the average of the covered area.
                uint64_t b = 0, g = 0, r = 0;
                // Only covered pixels that lie on the source count in n; when none does, the
                // target pixel stays as it was.
                int n = 0;
                for (int v = 0; v < ysp.count; ++v) {
                    const int sy = srcRow(j, v);
                    if (sy < 0 || sy >= S->height())
                        continue;
                    for (int u = 0; u < xsp.count; ++u) {
                        const int sx = srcCol(i, u);
                        if (sx < 0 || sx >= S->width())
                            continue;
                        const uint32_t p = S->pixel(sx, sy);
                        b += p & 0xFF;
                        g += (p >> 8) & 0xFF;
                        r += (p >> 16) & 0xFF;
                        ++n;
                    }
                }
                if (n == 0)
                    continue;
                const uint64_t half = uint64_t(n) / 2;
                value = uint32_t((b + half) / n) | (uint32_t((g + half) / n) << 8) | (uint32_t((r + half) / n) << 16);
            }
            // The old target pixel is read before the write so that raster operations that use the
            // destination see it.
            const uint32_t d = D.pixel(tx, ty);
            D.setPixel(tx, ty, code == 0xCC ? value : applyRop(code, pat, value, d));
        }
    }
    return true;
}

bool BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, uint32_t rop)
{
    if (!dst || !dst->bitmap || width <= 0 || height <= 0)
        return false;
    const uint8_t code = static_cast<uint8_t>(rop >> 16);
    // The result depends on the source exactly when the four code bits with source 1 (mask 0xCC),
    // shifted down by 2, differ from the matching four bits with source 0 (mask 0x33). 0xF0 gives
    // 0x30 both ways and goes to PatBlt, while 0xCC gives 0x33 against 0.
    const bool usesSource = ((code >> 2) & 0x33) != (code & 0x33);
    if (!usesSource)
        return PatBlt(dst, x, y, width, height, rop);
    if (!src || !src->bitmap)
        return false;
    Bitmap &D = *dst->bitmap;
    Bitmap &S = *src->bitmap;
    // Every other operation or bit depth goes to StretchBlt at scale one. StretchBlt sends back
    // only plain 32-bit copies with positive sizes, so the two never loop.
    if (code != 0xCC || D.bitsPerPixel() != 32 || S.bitsPerPixel() != 32)
        return StretchBlt(dst, x, y, width, height, src, xSrc, ySrc, width, height, rop);

    // Clip against both surfaces.
    int x0 = std::max({0, -x, -xSrc});
    int y0 = std::max({0, -y, -ySrc});
    // x0 to x1 are the offsets where both target and source lie on their surfaces. For example, x
    // = -3, xSrc = 1, width 10, target width 5 and source width 8 give x0 = 3 and x1 = 7, which
    // copies source columns 4 to 7 to target columns 0 to 3.
    int x1 = std::min({width, D.width() - x, S.width() - xSrc});
    int y1 = std::min({height, D.height() - y, S.height() - ySrc});
    if (x0 >= x1 || y0 >= y1)
        return true;
    const size_t bytes = size_t(x1 - x0) * 4;
    // On one surface, walk rows so that no row is overwritten before it is read.
    const bool backwards = &D == &S && y > ySrc;
    for (int k = 0; k < y1 - y0; ++k) {
        // When moving rows down, say y = 5 from ySrc = 0, a forward walk would write row 5 before
        // reading it for row 10, so the rows run last to first; memmove handles overlap within a
        // row.
        const int j = backwards ? y1 - 1 - k : y0 + k;
        std::memmove(D.scanLine(y + j) + (x + x0) * 4, S.scanLine(ySrc + j) + (xSrc + x0) * 4, bytes);
    }
    return true;
}

bool PatBlt(HDC dst, int x, int y, int width, int height, uint32_t rop)
{
    if (!dst || !dst->bitmap)
        return false;
    Bitmap &D = *dst->bitmap;
    const uint8_t code = static_cast<uint8_t>(rop >> 16);
    const uint32_t pat = brushPixel(dst);
    // A negative size spans back from the given corner: x = 10 with width -4 fills columns 6 to 9.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    const int x0 = std::max(0, x), x1 = std::min(D.width(), x + width);
    const int y0 = std::max(0, y), y1 = std::min(D.height(), y + height);
    for (int ty = y0; ty < y1; ++ty)
        for (int tx = x0; tx < x1; ++tx)
            D.setPixel(tx, ty, applyRop(code, pat, 0, D.pixel(tx, ty)));
    return true;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    // Only the low 24 bits of the colour are kept, as with pens below.
    return new Brush{color & 0x00FFFFFFu};
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    return new Pen{style, width, color & 0x00FFFFFFu};
}

int FillRect(HDC dc, const RECT &rc, HBRUSH brush)
{
    // Right and Bottom are exclusive. The rectangle is clipped to the surface, and an empty result
    // still returns 1.
    if (!dc || !dc->bitmap || !brush)
        return 0;
    Bitmap &D = *dc->bitmap;
    const uint32_t v = colorToPixel(brush->color);
    const int x0 = std::max(0, rc.Left), x1 = std::min(D.width(), rc.Right);
    const int y0 = std::max(0, rc.Top), y1 = std::min(D.height(), rc.Bottom);
    if (x0 >= x1 || y0 >= y1)
        return 1;
    for (int y = y0; y < y1; ++y) {
        // 32-bit rows are filled as whole words, while 24-bit rows go pixel by pixel.
        if (D.bitsPerPixel() == 32) {
            uint32_t *row = reinterpret_cast<uint32_t *>(D.scanLine(y));
            std::fill(row + x0, row + x1, v);
        } else {
            for (int x = x0; x < x1; ++x)
                D.setPixel(x, y, v);
        }
    }
    return 1;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    // A point off the surface, or a missing DC or bitmap, gives 0xFFFFFFFF.
    if (!dc || !dc->bitmap || x < 0 || y < 0 || x >= dc->bitmap->width() || y >= dc->bitmap->height())
        return 0xFFFFFFFF;
    return pixelToColor(dc->bitmap->pixel(x, y));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    if (!dc || !dc->bitmap || x < 0 || y < 0 || x >= dc->bitmap->width() || y >= dc->bitmap->height())
        return 0xFFFFFFFF;
    dc->bitmap->setPixel(x, y, colorToPixel(color));
    // Returns the colour that was set, reduced to 24 bits.
    return color & 0x00FFFFFF;
}

QImage storedImage(HBITMAP b)
{
    if (!b)
        return {};
    // BGR888 matches the B, G, R byte order of 24-bit rows; RGB32 treats each 32-bit pixel as
    // 0xffRRGGBB and ignores its top byte.
    const QImage::Format f = b->bitsPerPixel() == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32;
    // The image wraps the surface's memory without copying, so it must not outlive the surface,
    // and a bottom-up surface appears upside down; see topDownTransform.
    return QImage(b->bits(), b->width(), b->height(), b->stride(), f);
}

QTransform topDownTransform(HBITMAP b)
{
    if (!b || !b->bottomUp())
        return {};
    // Maps y to height - y, so with height 100 the stored row 0 is drawn at the bottom.
    return QTransform(1, 0, 0, -1, 0, b->height());
}

QImage toImage(HBITMAP b)
{
    if (!b)
        return {};
    // Always a copy: the result must outlive the surface.
    QImage img = storedImage(b).convertToFormat(QImage::Format_RGB32);
    // mirrored already gives a new image; copy() is needed otherwise because converting to the
    // format the image already has can keep sharing the wrapped memory.
    return b->bottomUp() ? img.mirrored(false, true) : img.copy();
}

} // namespace gdi
