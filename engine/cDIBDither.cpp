/*
 * Reduces a cDIB picture to palette indices. Each dither method sizes palID_ through
 * InitializePalID for the picture and the bit depth, walks a PixelView from BuildBitsArray row by
 * row, writes each index into its packed row and the chosen colour back into the pixel, then
 * detaches the view and emits ProgressEnd. Error diffusion pushes a pixel's error either straight
 * onto later pixels of the picture or, for black and white, into three row buffers of carried
 * error. CountColors marks each 24-bit colour seen in a bit set.
 */
#include "engine/cDIBDither.h"

#include "engine/cDIB.h"
#include "engine/cDIBPal.h"
#include "platform/forms/Error.h"
#include "platform/forms/Numbers.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

cDIBDither::cDIBDither(QObject *parent) : QObject(parent)
{
    // masks_[i] holds bit i alone; the black and white pass reads masks_[7 - x % 8], so pixel 0 of
    // a byte takes its top bit.
    for (int i = 0; i < 32; ++i)
        masks_[i] = 1u << i;
}

cDIBDither::~cDIBDither() = default;

int cDIBDither::strideFor(int width, int bpp)
{
    // Bits per row are rounded up to whole 32-bit words, then turned to bytes: width 10 at 4 bits
    // is 40 bits, 2 words, 8 bytes; at 1 bit it is 1 word, 4 bytes.
    return int(((int64_t(width) * bpp + 31) / 32) * 4);
}

uint8_t *cDIBDither::InitializePalID(int nWidth, int nHeight, uint8_t nbpp)
{
    // Negative sizes become 0, which leaves an empty buffer.
    width_ = nWidth > 0 ? nWidth : 0;
    height_ = nHeight > 0 ? nHeight : 0;
    bpp_ = nbpp;
    stride_ = strideFor(width_, bpp_);
    // The whole buffer starts at 0, padding included; the 1-bit and 4-bit writes change only their
    // own bits.
    palID_.assign(size_t(stride_) * size_t(height_), 0);
    return palID_.data();
}

namespace {

int bppForCount(int count)
{
    switch (count) {
    case 256: return 8;
    case 16: return 4;
    case 2: return 1;
    default:
        throw forms::Error(forms::errInvalidProcedureCall, QStringLiteral("cDIBDither"),
                           QStringLiteral("The palette must have 2, 16 or 256 entries"));
    }
}

inline uint8_t clampByte(int v)
{
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Floyd-Steinberg: spreads the errors of pixel (x, y) onto its neighbours.
inline void spread(const PixelView &v, int x, int y, int eB, int eG, int eR)
{
    // The weights 7, 5, 1 and 3 add to 16 and each share is truncated, so an error of 3 moves only
    // 1 to the right and nothing below; clamping drops any excess.
    auto add = [&](int nx, int ny, int w) {
        BGRX &p = v.px(nx, ny);
        p.B = clampByte(p.B + (eB * w) / 16);
        p.G = clampByte(p.G + (eG * w) / 16);
        p.R = clampByte(p.R + (eR * w) / 16);
    };
    const int W = v.Width, H = v.Height;
    // Shares that would fall outside the picture are dropped.
    if (x < W - 1)
        add(x + 1, y, 7);
    if (y < H - 1) {
        add(x, y + 1, 5);
        if (x < W - 1)
            add(x + 1, y + 1, 1);
        if (x > 0)
            add(x - 1, y + 1, 3);
    }
}

// Writes index i of pixel x into a packed row.
inline void putIndex(uint8_t *row, int x, int bpp, int i)
{
    if (bpp == 8)
        row[x] = uint8_t(i);
    else if (bpp == 4) {
        uint8_t &b = row[x / 2];
        // Even pixels take the high nibble: pixel 3 goes into the low nibble of byte 1.
        b = (x % 2 == 0) ? uint8_t((b & 0x0F) | (i << 4)) : uint8_t((b & 0xF0) | (i & 0x0F));
    } else {
        uint8_t &b = row[x / 8];
        // Pixel 9 uses byte 1 with mask 0x40.
        const uint8_t m = uint8_t(0x80 >> (x % 8));
        b = i ? uint8_t(b | m) : uint8_t(b & ~m);
    }
}

} // namespace

void cDIBDither::DitherToBlackAndWhite(cDIB &DIB, int PalWeight)
{
    if (!DIB.hDIB())
        return;
    const int W = DIB.Width(), H = DIB.Height();
    InitializePalID(W, H, 1);

    // The grey of a pixel is its channel sum divided by 3: 200 + 100 + 50 = 350 gives 116.
    std::array<uint8_t, 766> grey;
    for (int s = 0; s <= 765; ++s)
        grey[size_t(s)] = uint8_t(s / 3);
    // Stucki weights: two pixels to the right, then five pixels on each of the next two rows, 42
    // in all; part holds every error times each weight over 42, so e = -100 at weight 8 gives -19.
    static constexpr int weights[12] = {8, 4, 2, 4, 8, 4, 2, 1, 2, 4, 2, 1};
    // part[k][e + 255]
    std::vector<std::array<int, 511>> part(12);
    for (int k = 0; k < 12; ++k)
        for (int e = -255; e <= 255; ++e)
            part[size_t(k)][size_t(e + 255)] = (e * weights[k]) / 42;

    // cur carries the error for the current row, next for the row after it and after for the row
    // after that.
    std::vector<int32_t> cur(size_t(W), 0), next(size_t(W), 0), after(size_t(W), 0);
    float counter = 0;
    // Two passes over H rows, 0.5 per row, end near H; half values round to even, so 0.5 reports 0
    // and 1.5 reports 2.
    auto rowDone = [&] {
        counter += 0.5f;
        emit Progress(forms::roundEven(counter));
    };

    PixelView v = BuildBitsArray(DIB);
    // First pass: the mean grey, summed in 64 bits.
    int64_t sum = 0;
    for (int y = 0; y < H; ++y) {
        const BGRX *row = reinterpret_cast<const BGRX *>(v.row(y));
        int64_t rs = 0;
        for (int x = 0; x < W; ++x)
            rs += grey[size_t(row[x].R + row[x].G + row[x].B)];
        sum += rs;
        rowDone();
    }
    const int64_t mean = sum / (int64_t(W) * H);
    // PalWeight is checked only after the first pass; the view is detached before error 11 leaves.
    if (PalWeight == 0) {
        v.detach();
        throw forms::Error(11, QStringLiteral("cDIBDither"), QStringLiteral("Division by zero"));
    }

    // Second pass: Stucki diffusion.
    for (int y = 0; y < H; ++y) {
        BGRX *row = reinterpret_cast<BGRX *>(v.row(y));
        uint8_t *ids = &palID_[size_t(y) * size_t(stride_)];
        const bool hasNext = y < H - 2, hasAfter = y < H - 3;
        for (int x = 0; x < W; ++x) {
            BGRX &p = row[x];
            // Carried error is scaled by 10 / PalWeight: 10 keeps it whole, 20 halves it.
            int g = grey[size_t(p.R + p.G + p.B)] + (cur[size_t(x)] * 10) / PalWeight;
            g = g < 0 ? 0 : (g > 255 ? 255 : g);
            int nv;
            uint8_t &b = ids[x / 8];
            const uint8_t m = uint8_t(masks_[7 - (x % 8)]);
            // The threshold is the picture's mean grey from the first pass, not a fixed middle.
            if (g < mean) {
                nv = 0;
                b = uint8_t(b & ~m);
            } else {
                nv = 255;
                b = uint8_t(b | m);
            }
            p.B = p.G = p.R = uint8_t(nv);
            // g is clamped to 0 ... 255 and nv is 0 or 255, so the index stays within 0 ... 510.
            const size_t e = size_t(g - nv + 255);
            if (x < W - 2)
                cur[size_t(x + 1)] += part[0][e];
            if (x < W - 3)
                cur[size_t(x + 2)] += part[1][e];
            if (hasNext) {
                if (x > 1)
                    next[size_t(x - 2)] += part[2][e];
                if (x > 0)
                    next[size_t(x - 1)] += part[3][e];
                next[size_t(x)] += part[4][e];
                if (x < W - 2)
                    next[size_t(x + 1)] += part[5][e];
                if (x < W - 3)
                    next[size_t(x + 2)] += part[6][e];
            }
            if (hasAfter) {
                if (x > 1)
                    after[size_t(x - 2)] += part[7][e];
                if (x > 0)
                    after[size_t(x - 1)] += part[8][e];
                after[size_t(x)] += part[9][e];
                if (x < W - 2)
                    after[size_t(x + 1)] += part[10][e];
                if (x < W - 3)
                    after[size_t(x + 2)] += part[11][e];
            }
        }
        // After the two swaps cur holds the old next, next the old after, and after the old cur,
        // which is cleared for reuse.
        std::swap(cur, next);
        std::swap(next, after);
        std::fill(after.begin(), after.end(), 0);
        rowDone();
    }
    v.detach();
    emit ProgressEnd();
}

void cDIBDither::DitherToGreyPalette(cDIB &DIB, cDIBPal &Pal, bool Diffuse)
{
    if (!DIB.hDIB())
        return;
    const int bpp = bppForCount(Pal.Count());
    const int W = DIB.Width(), H = DIB.Height();
    InitializePalID(W, H, uint8_t(bpp));
    PixelView v = BuildBitsArray(DIB);
    for (int y = 0; y < H; ++y) {
        BGRX *row = reinterpret_cast<BGRX *>(v.row(y));
        uint8_t *ids = &palID_[size_t(y) * size_t(stride_)];
        for (int x = 0; x < W; ++x) {
            BGRX &p = row[x];
            const int g0 = forms::roundByte(p.G * 0.707 + p.B * 0.071 + p.R * 0.222);
            int gq;
            if (bpp == 8) {
                ids[x] = uint8_t(g0);
                gq = g0;
            } else if (bpp == 4) {
                // Sixteen greys 17 apart: g0 = 100 gives 5.88, index 6, grey 102, error -2.
                const int q = forms::roundEven(g0 / 17.0);
                putIndex(ids, x, 4, q);
                gq = 17 * q;
            } else {
                gq = g0 < 128 ? 0 : 255;
                putIndex(ids, x, 1, gq ? 1 : 0);
            }
            if (Diffuse) {
                const int e = g0 - gq;
                p.B = p.G = p.R = uint8_t(gq);
                // Errors of -1, 0 or 1 are not spread. Without Diffuse the pixel keeps its exact
                // grey g0, while the index is still quantized.
                if (3 * std::abs(e) > 3)
                    spread(v, x, y, e, e, e);
            } else {
                p.B = p.G = p.R = uint8_t(g0);
            }
        }
        emit Progress(y);
    }
    v.detach();
    emit ProgressEnd();
}

void cDIBDither::DitherToColorPalette(cDIB &DIB, cDIBPal &Pal, bool Diffuse)
{
    if (!DIB.hDIB())
        return;
    const int bpp = bppForCount(Pal.Count());
    const int W = DIB.Width(), H = DIB.Height();
    InitializePalID(W, H, uint8_t(bpp));
    const int n = Pal.Count();
    std::vector<uint32_t> entries(static_cast<size_t>(n));
    // The entries are copied as raw 32-bit values so a chosen entry can be written as a whole
    // pixel.
    std::memcpy(entries.data(), Pal.PalettePtr(), size_t(n) * 4);
    // Nearest colours are matched against the present entries (a handle
    // made from them), never a stale handle of earlier entries.
    LogPalette handle;
    handle.entries.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const RGBQUAD &e = Pal.PalettePtr()[i];
        handle.entries[size_t(i)] = PALETTEENTRY{e.rgbBlue, e.rgbGreen, e.rgbRed, e.rgbReserved};
    }
    // A 16 by 16 by 16 cube of nearest indices, one per step of 17 in each channel, replaces a
    // palette search per pixel.
    std::vector<uint8_t> lut(4096);
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b) {
                const gdi::COLORREF c = gdi::COLORREF(17 * b) | (gdi::COLORREF(17 * g) << 8) | (gdi::COLORREF(17 * r) << 16);
                lut[size_t((r * 16 + g) * 16 + b)] = uint8_t(GetNearestPaletteIndex(&handle, c));
            }
    std::array<uint8_t, 256> step;
    for (int i = 0; i < 256; ++i)
        step[size_t(i)] = uint8_t(forms::roundEven(i / 17.0));

    PixelView v = BuildBitsArray(DIB);
    for (int y = 0; y < H; ++y) {
        uint32_t *row = v.row(y);
        uint8_t *ids = &palID_[size_t(y) * size_t(stride_)];
        for (int x = 0; x < W; ++x) {
            const uint32_t px = row[x];
            const int B = int(px & 0xFF), G = int((px >> 8) & 0xFF), R = int((px >> 16) & 0xFF);
            // R 200, G 100, B 50 give steps 12, 6 and 3, so cell (12 * 16 + 6) * 16 + 3 = 3171.
            const int i = lut[size_t((step[size_t(R)] * 16 + step[size_t(G)]) * 16 + step[size_t(B)])];
            // At 1 bit any non-zero index is written as 1.
            putIndex(ids, x, bpp, bpp == 1 ? (i != 0) : i);
            const uint32_t e = entries[size_t(i)];
            // The whole pixel, reserved byte included, becomes the palette entry.
            row[x] = e;
            if (Diffuse) {
                const int eB = B - int(e & 0xFF), eG = G - int((e >> 8) & 0xFF), eR = R - int((e >> 16) & 0xFF);
                if (std::abs(eB) + std::abs(eG) + std::abs(eR) > 3)
                    spread(v, x, y, eB, eG, eR);
            }
        }
        emit Progress(y);
    }
    v.detach();
    emit ProgressEnd();
}

void cDIBDither::DitherToTrueColor(cDIB &DIB)
{
    if (!DIB.hDIB())
        return;
    // No reduction happens here; Progress runs from 0 through Height inclusive.
    for (int y = 0; y <= DIB.Height(); ++y)
        emit Progress(y);
    emit ProgressEnd();
}

int32_t cDIBDither::CountColors(cDIB &DIB)
{
    if (!DIB.hDIB())
        return 0;
    // One bit per 24-bit colour: exact for any picture.
    std::unique_ptr<uint64_t[]> seen(new uint64_t[(1u << 24) / 64]());
    int32_t count = 0;
    const PixelView v = BuildBitsArray(DIB);
    for (int y = 0; y < v.Height; ++y) {
        const uint32_t *row = v.row(y);
        for (int x = 0; x < v.Width; ++x) {
            // The reserved byte is masked off, so pixels that differ only there count once.
            const uint32_t c = row[x] & 0x00FFFFFFu;
            uint64_t &w = seen[c >> 6];
            const uint64_t m = uint64_t(1) << (c & 63);
            if (!(w & m)) {
                w |= m;
                ++count;
            }
        }
    }
    return count;
}
