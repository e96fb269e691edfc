/*
 * Manages a 24-bit device-independent bitmap that is selected into its own memory DC, with blits
 * to and from other DCs and byte-level filters. Create makes the DC and the bitmap. Filters reach
 * the raw bytes through MapArray, which returns a view and remembers it in holder_ so that release
 * can empty it when the bitmap goes. The helpers withBits, eachPixel, eachAhead and eachInner map,
 * walk and unmap the bytes for each filter. Rows are stored bottom-up, which is why AlphaBlend
 * converts top-based rows with H - 1 - row.
 */
#include "engine/CDIBb.h"

#include "platform/forms/Numbers.h"
#include "platform/gdi/StdPicture.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// 3 bytes a pixel, rows of `stride` bytes; pixel p of the sequence is
// column p mod W of stored row p div W.
struct Seq {
    // The row stride can include padding, so pixels are found through the column and row instead
    // of by a flat byte offset. Example: W 4 and stride 12 put p 6 at row 1, column 2, which is
    // byte 12 + 6 = 18.
    uint8_t *bits;
    int64_t W;
    int64_t stride;
    uint8_t *operator()(int64_t p) const { return bits + (p / W) * stride + (p % W) * 3; }
};

} // namespace

CDIBb::~CDIBb()
{
    release();
}

void CDIBb::release()
{
    // Without a DC, Create has never run or release has already run.
    if (!hDC_)
        return;
    if (hOldDIB_) {
        // Selecting the old bitmap back returns the DIB, and that DIB is what gets deleted.
        gdi::DeleteObject(gdi::SelectObject(hDC_, hOldDIB_));
        hOldDIB_ = nullptr;
    }
    gdi::DeleteDC(hDC_);
    hDC_ = nullptr;
    // The bitmap went with the selection; no view may outlive it.
    hDIB_ = nullptr;
    bits_ = nullptr;
    // The view last handed out by MapArray is emptied so that it cannot point into the freed bits.
    if (holder_)
        *holder_ = ByteArrayView{};
    holder_ = nullptr;
}

void CDIBb::Create(int32_t W, int32_t H)
{
    release();
    report_ = {};
    // Each row is rounded up to a multiple of 4 bytes: width 5 needs 15 bytes and gets a stride of
    // 16.
    const int64_t stride = (int64_t(W) * 3 + 3) & ~int64_t(3);
    const int64_t size = stride * int64_t(H);
    // The header describes a 40-byte header, 1 plane and 24 bits per pixel; the image size is
    // clamped to the 32-bit field.
    header_ = gdi::BITMAPINFOHEADER{40, W, H, 1, 24, 0, uint32_t(std::clamp<int64_t>(size, 0, UINT32_MAX)), 0, 0, 0, 0};
    // The DC is made even if the bitmap fails, so Width, release and the blits still have a DC to
    // use.
    hDC_ = gdi::CreateCompatibleDC(nullptr);
    void *bits = nullptr;
    // The image size must stay a Long; larger pictures are not made.
    if (W > 0 && H > 0 && size <= INT32_MAX)
        hDIB_ = gdi::CreateDIBSection(hDC_, header_, &bits);
    if (hDIB_) {
        bits_ = static_cast<uint8_t *>(bits);
        hOldDIB_ = gdi::SelectObject(hDC_, hDIB_);
        // A new bitmap starts all black.
        Cls();
    } else {
        // Failure is recorded in report_ rather than raised; hDIB_ stays null, so every filter
        // does nothing.
        report_ = {825, QStringLiteral("DIB failed to create\r\nPlease restart your system and try again")};
    }
}

void CDIBb::Clone(const gdi::StdPicture &pic, bool FitSize)
{
    gdi::HBITMAP src = pic.Handle();
    // With FitSize the DIB is remade at the source's size; otherwise the source is stretched to
    // the current size.
    if (FitSize && src)
        Create(src->width(), src->height());
    if (!hDIB_) {
        report_ = {-1, QStringLiteral("DIB has to be created first")};
        return;
    }
    if (!src)
        return;
    // A temporary DC holds the source bitmap, and its old selection is restored before the DC is
    // deleted.
    gdi::HDC tmp = gdi::CreateCompatibleDC(hDC_);
    gdi::HBITMAP old = gdi::SelectObject(tmp, src);
    gdi::StretchBlt(hDC_, 0, 0, Width(), Height(), tmp, 0, 0, src->width(), src->height(), gdi::SRCCOPY);
    gdi::SelectObject(tmp, old);
    gdi::DeleteDC(tmp);
}

void CDIBb::CloneHDC(gdi::HDC theHDC, uint32_t dwRop, int32_t X, int32_t Y)
{
    // Copies a region the size of this DIB, starting at X, Y in theHDC.
    gdi::BitBlt(hDC_, 0, 0, Width(), Height(), theHDC, X, Y, dwRop);
}

void CDIBb::PaintTo(gdi::HDC toDC, int32_t atX, int32_t atY, uint32_t dwRop)
{
    gdi::BitBlt(toDC, atX, atY, Width(), Height(), hDC_, 0, 0, dwRop);
}

void CDIBb::PaintZoom(gdi::HDC toDC, int32_t atX, int32_t atY, int32_t Ratio, uint32_t dwRop)
{
    // Ratio is a percentage: 150 paints a 200×100 picture at 300×150.
    const double r = Ratio * 0.01;
    gdi::StretchBlt(toDC, atX, atY, forms::roundEven(r * Width()), forms::roundEven(r * Height()), hDC_, 0, 0,
                    Width(), Height(), dwRop);
}

void CDIBb::Cls()
{
    if (hDIB_)
        std::memset(bits_, 0, hDIB_->byteSize());
}

int32_t CDIBb::RGBSize() const
{
    if (hDIB_)
        return int32_t(hDIB_->byteSize());
    // Without a bitmap, the size from the last header is given, capped at INT32_MAX.
    return int32_t(std::min<uint32_t>(header_.biSizeImage, INT32_MAX));
}

int32_t CDIBb::MapArray(ByteArrayView &A)
{
    // Only one view is tracked. A different view that was recorded earlier is forgotten but not
    // emptied.
    if (holder_ && holder_ != &A)
        holder_ = nullptr;
    if (!hDIB_) {
        A = {};
        return 0;
    }
    A = ByteArrayView{bits_, hDIB_->byteSize()};
    holder_ = &A;
    // The stride is returned so callers can step from row to row.
    return hDIB_->stride();
}

void CDIBb::UnMapArray(ByteArrayView &A)
{
    A = {};
    if (holder_ == &A)
        holder_ = nullptr;
}

void CDIBb::PrintTxt(const QString &theText, int32_t X, int32_t Y)
{
    // The text box is 16 pixels per character and 50 high; it is recorded even when no bitmap
    // exists.
    textRect_ = {X, Y, int32_t(X + 16LL * theText.size()), Y + 50};
    if (!hDIB_)
        return;
    QImage img = gdi::storedImage(hDIB_);
    QPainter p(&img);
    p.setTransform(gdi::topDownTransform(hDIB_));
    const QRect r(textRect_.Left, textRect_.Top, textRect_.Right - textRect_.Left, textRect_.Bottom - textRect_.Top);
    p.setClipRect(r);
    p.setPen(QColor(gdi::colorToPixel(hDC_->textColor) | 0xFF000000u));
    // Background mode 2 (opaque) fills behind the glyphs with the DC's background colour; any
    // other mode leaves the background as it is.
    if (hDC_->bkMode == 2) {
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(QColor(gdi::colorToPixel(hDC_->bkColor) | 0xFF000000u));
    }
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop, theText);
}

template <class F>
void CDIBb::withBits(F f)
{
    ByteArrayView a;
    const int64_t s = MapArray(a);
    // Without a bitmap the view is empty and f is not called.
    if (a.empty())
        return;
    f(a, s);
    UnMapArray(a);
}

template <class F>
void CDIBb::eachPixel(F f)
{
    withBits([&](ByteArrayView &a, int64_t s) {
        const int w = hDIB_->width(), h = hDIB_->height();
        for (int y = 0; y < h; ++y) {
            // Each row starts at a multiple of the stride, and the padding bytes after the last
            // pixel are never visited. Bytes run blue, green, red within a pixel.
            uint8_t *px = a.data + y * s;
            for (int x = 0; x < w; ++x, px += 3)
                f(px[0], px[1], px[2]);
        }
    });
}

template <class F>
void CDIBb::eachAhead(int64_t k, F f)
{
    withBits([&](ByteArrayView &a, int64_t s) {
        const int64_t W = hDIB_->width();
        const Seq q{a.data, W, s};
        const int64_t N = W * hDIB_->height();
        // The last p is N-1-k, so p+k stays inside the picture. The walk runs forward in place, so
        // the pixel k ahead has not been changed yet. With W 100, H 50 and k 101, the last p is
        // 4898.
        for (int64_t p = 0; p <= N - 1 - k; ++p) {
            uint8_t *c = q(p);
            f(c, q(p + k));
        }
    });
}

template <class F>
void CDIBb::eachInner(F f)
{
    withBits([&](ByteArrayView &a, int64_t s) {
        // Neighbours are read from a snapshot, so each output uses the original values rather than
        // already-blurred ones.
        const std::vector<uint8_t> copy(a.data, a.data + a.size);
        const int64_t W = hDIB_->width();
        const Seq live{a.data, W, s};
        const Seq src{const_cast<uint8_t *>(copy.data()), W, s};
        const int64_t N = W * hDIB_->height();
        // The range keeps p-W-1 and p+W+1 inside the picture. Pixels in the first and last columns
        // of inner rows are still processed; their left and right neighbours lie at the far end of
        // the adjacent row.
        for (int64_t p = W + 1; p <= N - W - 2; ++p)
            f(live(p), src, p);
    });
}

void CDIBb::ShiftColors(int32_t addRed, int32_t addGreen, int32_t addBlue)
{
    eachPixel([&](uint8_t &B, uint8_t &G, uint8_t &R) {
        B = ClampByte(B + addBlue);
        G = ClampByte(G + addGreen);
        R = ClampByte(R + addRed);
    });
}

void CDIBb::ShiftColorsEx(int32_t addRed, int32_t addGreen, int32_t addBlue, gdi::COLORREF ExCol)
{
    eachPixel([&](uint8_t &B, uint8_t &G, uint8_t &R) {
        // The pixel is compared in COLORREF order, with red in the low byte: a pure red pixel
        // gives 255 and matches ExCol 255, so it is left unchanged.
        if (R + 256u * G + 65536u * B == ExCol)
            return;
        B = ClampByte(B + addBlue);
        G = ClampByte(G + addGreen);
        R = ClampByte(R + addRed);
    });
}

void CDIBb::Brightness(int32_t bValue)
{
    ShiftColors(bValue, bValue, bValue);
}

void CDIBb::FilterOutColors(bool red, bool green, bool blue)
{
    // A channel that is filtered out has 255 subtracted from it; a kept channel is shifted by 0.
    ShiftColors(red ? 0 : -255, green ? 0 : -255, blue ? 0 : -255);
}

void CDIBb::ExchangeRGB(int32_t Oper)
{
    if (Oper < 1 || Oper > 3)
        return;
    eachPixel([&](uint8_t &B, uint8_t &G, uint8_t &R) {
        const uint8_t b = B, g = G, r = R;
        // Oper 1 rotates the channels so that blue takes the old green, green the old red and red
        // the old blue. Oper 2 rotates the other way, and Oper 3 swaps red and blue.
        if (Oper == 1) {
            B = g;
            G = r;
            R = b;
        } else if (Oper == 2) {
            G = b;
            B = r;
            R = g;
        } else {
            B = r;
            R = b;
        }
    });
}

void CDIBb::Greyscale()
{
    // Integer mean: 10, 20 and 31 give 20.
    eachPixel([](uint8_t &B, uint8_t &G, uint8_t &R) { B = G = R = uint8_t((R + G + B) / 3); });
}

void CDIBb::InvertColors()
{
    eachPixel([](uint8_t &B, uint8_t &G, uint8_t &R) {
        B = 255 - B;
        G = 255 - G;
        R = 255 - R;
    });
}

void CDIBb::Monochrome(uint8_t Threshold)
{
    eachPixel([&](uint8_t &B, uint8_t &G, uint8_t &R) {
        const int v = (R + G + B) / 3;
        // A pixel whose mean is below Threshold turns black and any other turns white, so
        // Threshold 0 whitens every pixel.
        B = G = R = v < Threshold ? 0 : 255;
    });
}

void CDIBb::Flame()
{
    eachPixel([](uint8_t &B, uint8_t &G, uint8_t &R) {
        const int g = (R + G + B) / 3;
        R = ClampByte(R + g);
        B = ClampByte(B - g);
    });
}

void CDIBb::Freeze(bool Strong)
{
    const double f = forms::single(Strong ? 1.8 : 1.5);
    auto v = [f](int x) { return ClampByte(forms::roundEvenClamp(std::abs(f * x), 0, 255)); };
    eachPixel([&](uint8_t &B, uint8_t &G, uint8_t &R) {
        // The channels are updated in turn, so G is computed from the new R, and B from the new R
        // and G.
        R = v(R - G - B);
        G = v(G - R - B);
        B = v(B - G - R);
    });
}

void CDIBb::Brown()
{
    eachPixel([](uint8_t &B, uint8_t &G, uint8_t &R) {
        // As in Freeze, each line reads the channels already changed above it.
        R = ClampByte((G * B) / 256);
        G = ClampByte((R * B) / 256);
        B = ClampByte((G * R) / 256);
    });
}

void CDIBb::Aqua()
{
    auto sq = [](int x) { return x * x; };
    eachPixel([&](uint8_t &B, uint8_t &G, uint8_t &R) {
        // R is limited by ClampByte before scaling, while G and B are scaled first and then passed
        // to roundEvenClamp.
        R = uint8_t(forms::roundEven(ClampByte(sq(G - B)) * 0.008));
        G = uint8_t(forms::roundEvenClamp(sq(R - B) * 0.008, 0, 255));
        B = uint8_t(forms::roundEvenClamp(sq(R - G) * 0.008, 0, 255));
    });
}

void CDIBb::NightShade()
{
    eachPixel([](uint8_t &B, uint8_t &G, uint8_t &R) {
        // G and B are both computed from the new R. For example, R 100 becomes 36, and G and B
        // both become |36 - 64| = 28.
        R = ClampByte(std::abs(R - 64));
        G = ClampByte(std::abs(R - 64));
        B = ClampByte(std::abs(R - 64));
    });
}

void CDIBb::PurpleStain()
{
    eachPixel([](uint8_t &B, uint8_t &G, uint8_t &R) {
        // B uses the R just computed on the line above.
        R = ClampByte(R / 2 + G);
        G = ClampByte(G / 2 + B);
        B = ClampByte(B / 2 + R);
    });
}

void CDIBb::Spooky()
{
    eachPixel([](uint8_t &B, uint8_t &G, uint8_t &R) {
        // Red is left unchanged, and green and blue each add it to half of themselves.
        G = ClampByte(G / 2 + R);
        B = ClampByte(B / 2 + R);
    });
}

void CDIBb::Psycho()
{
    auto v = [](int x, double f) { return uint8_t(forms::roundEvenClamp(std::abs(x * f), 0, 255)); };
    eachPixel([&](uint8_t &B, uint8_t &G, uint8_t &R) {
        // The offsets are added before scaling, and each line uses the channels already changed
        // above it.
        R = v(R - G - B + 96, 1.2);
        G = v(G - R - B + 64, 1.4);
        B = v(B - G - R + 48, 1.6);
    });
}

void CDIBb::RotatePic()
{
    withBits([&](ByteArrayView &a, int64_t s) {
        // Reads come from a copy because the pixels are rewritten in place.
        const std::vector<uint8_t> copy(a.data, a.data + a.size);
        const int W = hDIB_->width(), H = hDIB_->height();
        // new (c, r) = old (r, W - 1 - c). On a picture that is not square, the
        // pixels whose source lies outside it keep their value.
        for (int r = 0; r < H; ++r) {
            // The source column is r, so rows at or beyond the width have no source.
            if (r >= W)
                break;
            for (int c = 0; c < W; ++c) {
                // The source row is counted back from the width. In a 3×3 picture, the new row 0,
                // column 0 comes from old row 2, column 0.
                const int sr = W - 1 - c;
                if (sr >= H)
                    continue;
                std::memcpy(a.data + r * s + c * 3, copy.data() + sr * s + int64_t(r) * 3, 3);
            }
        }
    });
}

void CDIBb::FlipHorZ()
{
    withBits([&](ByteArrayView &a, int64_t s) {
        const int W = hDIB_->width(), H = hDIB_->height();
        for (int y = 0; y < H; ++y) {
            uint8_t *row = a.data + y * s;
            // Pixels are swapped from both ends toward the middle; in an odd width the middle
            // pixel stays where it is.
            for (int x = 0, z = W - 1; x < z; ++x, --z)
                std::swap_ranges(row + x * 3, row + x * 3 + 3, row + z * 3);
        }
    });
}

void CDIBb::FlipVert()
{
    withBits([&](ByteArrayView &a, int64_t s) {
        // Whole rows are swapped, padding included.
        for (int y = 0, z = hDIB_->height() - 1; y < z; ++y, --z)
            std::swap_ranges(a.data + y * s, a.data + (y + 1) * s, a.data + z * s);
    });
}

void CDIBb::FastRot()
{
    withBits([&](ByteArrayView &a, int64_t s) {
        const Seq q{a.data, hDIB_->width(), s};
        const int64_t N = int64_t(hDIB_->width()) * hDIB_->height();
        // Reversing the flat pixel sequence turns the picture by 180 degrees. In a 2×2 picture, p0
        // swaps with p3 and p1 with p2.
        for (int64_t p = 0, z = N - 1; p < z; ++p, --z)
            std::swap_ranges(q(p), q(p) + 3, q(z));
    });
}

void CDIBb::ScanLines(uint8_t Percent)
{
    if (Percent == 0)
        return;
    // Percent 25 gives a step of 4, so stored rows 0, 4, 8 and so on turn black; Percent 100
    // blackens every row.
    const int step = forms::roundEven(forms::single(100.0 / Percent));
    // Percent 200 and above round the step to 0: no row is blackened.
    if (step < 1)
        return;
    withBits([&](ByteArrayView &a, int64_t s) {
        for (int64_t y = 0; y < hDIB_->height(); y += step)
            std::memset(a.data + y * s, 0, size_t(s));
    });
}

void CDIBb::MakeEmboss(int32_t embFactor, bool Extended, bool useGreyscale)
{
    // The neighbour is the next pixel, or with Extended the pixel one row and one column on in
    // storage order.
    eachAhead(Extended ? int64_t(Width()) + 1 : 1, [&](uint8_t *c, const uint8_t *o) {
        const uint8_t r = ClampByte(c[2] - o[2] + embFactor);
        const uint8_t g = ClampByte(c[1] - o[1] + embFactor);
        const uint8_t b = ClampByte(c[0] - o[0] + embFactor);
        if (useGreyscale) {
            // Grey output is the integer mean of the three embossed channels.
            c[0] = c[1] = c[2] = uint8_t((r + g + b) / 3);
        } else {
            c[0] = b;
            c[1] = g;
            c[2] = r;
        }
    });
}

void CDIBb::Sharpen()
{
    // Each channel becomes twice itself minus its diagonal neighbour.
    eachAhead(int64_t(Width()) + 1, [](uint8_t *c, const uint8_t *o) {
        for (int i = 0; i < 3; ++i)
            c[i] = ClampByte(2 * c[i] - o[i]);
    });
}

void CDIBb::FastBlur()
{
    eachInner([](uint8_t *d, const Seq &src, int64_t p) {
        const int64_t W = src.W;
        // The weights are 1, 1, 2, 1 and 1, summing to 6. Neighbours of 60 around a centre of 120
        // give (240 + 240) / 6 = 80.
        const uint8_t *dn = src(p - W), *up = src(p + W), *c = src(p), *l = src(p - 1), *r = src(p + 1);
        for (int i = 0; i < 3; ++i)
            d[i] = uint8_t((dn[i] + up[i] + 2 * c[i] + l[i] + r[i]) / 6);
    });
}

void CDIBb::DynamicBlur(uint8_t bFormat, uint8_t Strength)
{
    // Every bit of a byte maps to a neighbour, so a nonzero bFormat always selects at least one
    // neighbour and cw + n is never 0.
    if (bFormat == 0 || Strength < 1 || Strength > 100)
        return;
    const int64_t W = Width();
    // Neighbours in table order with the bit that chooses each.
    const struct { int bit; int64_t off; } table[8] = {
        {5, -W - 1}, {6, -W}, {7, -W + 1}, {3, -1}, {4, 1}, {0, W - 1}, {1, W}, {2, W + 1},
    };
    int64_t offs[8];
    int n = 0;
    for (const auto &t : table)
        if (bFormat & (1 << t.bit))
            offs[n++] = t.off;
    // cw is 2n(1 - Strength/100). With n 8 and Strength 50, cw is 8 and m is 1/16, so the centre
    // counts as much as all the neighbours together; Strength 100 ignores the centre.
    const double cw = forms::single(2.0 * n - 2.0 * (n / (100.0 / Strength)));
    const double m = forms::single(1.0 / (cw + n));
    eachInner([&](uint8_t *d, const Seq &src, int64_t p) {
        const uint8_t *c = src(p);
        for (int i = 0; i < 3; ++i) {
            int sum = 0;
            for (int k = 0; k < n; ++k)
                sum += src(p + offs[k])[i];
            d[i] = uint8_t(forms::roundEvenClamp((c[i] * cw + sum) * m, 0, 255));
        }
    });
}

void CDIBb::AlphaBlend(CDIBb &dibToBlend, int32_t atX, int32_t atY, int32_t Visibility, gdi::COLORREF ExCol)
{
    // Visibility is the blended picture's percentage, from 1 to 100.
    if (Visibility < 1 || Visibility > 100 || atX > Width() || atY > Height())
        return;
    ByteArrayView a, b;
    const int64_t s = MapArray(a);
    const int64_t bs = dibToBlend.MapArray(b);
    if (!a.empty() && !b.empty()) {
        const int64_t W = hDIB_->width(), H = hDIB_->height();
        const int64_t bW = dibToBlend.hDIB_->width(), bH = dibToBlend.hDIB_->height();
        // The overlap, in the blended picture's columns and rows from the top,
        // clipped in 64 bits so that no position can wrap.
        const int64_t x0 = std::max<int64_t>(0, -int64_t(atX)), x1 = std::min<int64_t>(bW, W - atX);
        const int64_t y0 = std::max<int64_t>(0, -int64_t(atY)), y1 = std::min<int64_t>(bH, H - atY);
        const int v = Visibility, iv = 100 - Visibility;
        for (int64_t by = y0; by < y1; ++by) {
            // Rows counted from the top become stored rows counted from the bottom in both
            // pictures.
            const uint8_t *srow = b.data + (bH - 1 - by) * bs;
            uint8_t *drow = a.data + (H - 1 - (atY + by)) * s;
            for (int64_t bx = x0; bx < x1; ++bx) {
                const uint8_t *sp = srow + bx * 3;
                // Pixels of the blended picture that equal ExCol are skipped, so that colour shows
                // through.
                if (sp[2] + 256u * sp[1] + 65536u * sp[0] == ExCol)
                    continue;
                uint8_t *dp = drow + (atX + bx) * 3;
                for (int i = 0; i < 3; ++i)
                    dp[i] = uint8_t((sp[i] * v + dp[i] * iv) / 100);
            }
        }
    }
    // Both pictures are unmapped even if one view came back empty.
    dibToBlend.UnMapArray(b);
    UnMapArray(a);
}
