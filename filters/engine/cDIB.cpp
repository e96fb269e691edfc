/*
 * Implements cDIB's bottom-up 32-bit picture. Create allocates a DC and DIB section and fills them
 * with a colour; CreateFromStdPicture copies a bitmap in and, for 8 bits per pixel or fewer, also
 * copies the colour table into a cDIBPal and the index rows into a cDIBDither. Orientation mirrors
 * the pixels in place and rotates them into a new surface that replaces the old one only after the
 * copy, emitting Progress per row and ProgressEnd at the end.
 */
#include "cDIB.h"

#include "cDIBDither.h"
#include "cDIBPal.h"
#include "clipboard/Clipboard.h"
#include "forms/Numbers.h"
#include "gdi/StdPicture.h"

#include <cstring>

cDIB::cDIB(QObject *parent) : QObject(parent) {}

cDIB::~cDIB()
{
    Destroy();
}

bool cDIB::Create(int NewWidth, int NewHeight, gdi::COLORREF BackColor)
{
    // Destroy comes first, so re-creating never keeps old handles, and a failed Create leaves the
    // object empty.
    Destroy();
    header_ = gdi::BITMAPINFOHEADER{};
    header_.biWidth = NewWidth;
    header_.biHeight = NewHeight;
    // Four bytes per pixel in 32-bit unsigned arithmetic; example: 100 x 50 gives 20000.
    header_.biSizeImage = uint32_t(NewWidth) * uint32_t(NewHeight) * 4u;
    hDC_ = gdi::CreateCompatibleDC(nullptr);
    if (!hDC_)
        return false;
    void *bits = nullptr;
    // A zero or negative size skips allocation, so hDIB_ stays null and the DC is freed below.
    if (NewWidth > 0 && NewHeight > 0)
        hDIB_ = gdi::CreateDIBSection(hDC_, header_, &bits);
    if (!hDIB_) {
        Destroy();
        return false;
    }
    bits_ = static_cast<uint8_t *>(bits);
    hOldDIB_ = gdi::SelectObject(hDC_, hDIB_);
    gdi::HBRUSH brush = gdi::CreateSolidBrush(BackColor);
    gdi::FillRect(hDC_, gdi::RECT{0, 0, NewWidth, NewHeight}, brush);
    gdi::DeleteObject(brush);
    return hDIB_ != nullptr;
}

int cDIB::CreateFromStdPicture(const gdi::StdPicture *Picture, cDIBPal &Pal, cDIBDither &Dither)
{
    // Null, non-bitmap or handle-less pictures return 0 before the current picture is touched.
    if (!Picture || Picture->objectType() != gdi::OBJ_BITMAP || !Picture->Handle())
        return 0;
    const int w = Picture->width(), h = Picture->height(), bpp = Picture->sourceBpp();
    // The new surface is first filled with colour 0, then the picture is blitted over it.
    if (!Create(w, h, 0))
        return 0;
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    // If this DC fails, the new blank surface stays in place while 0 is returned.
    if (!dc)
        return 0;
    gdi::HBITMAP old = gdi::SelectObject(dc, Picture->Handle());
    gdi::BitBlt(hDC_, 0, 0, w, h, dc, 0, 0, gdi::SRCCOPY);
    if (bpp <= 8) {
        // Example: 4 bits per pixel gives 16 entries; no more entries are copied than the
        // picture's table holds, 4 bytes each.
        const int n = 1 << bpp;
        RGBQUAD *entries = Pal.InitializePalette(int16_t(n));
        const std::vector<uint32_t> &table = Picture->colorTable();
        for (int i = 0; i < n && size_t(i) < table.size(); ++i)
            std::memcpy(static_cast<void *>(&entries[i]), &table[size_t(i)], 4);
        uint8_t *rows = Dither.InitializePalID(w, h, uint8_t(bpp));
        const std::vector<uint8_t> &src = Picture->indexRows();
        // The byte count is the dither stride times the height, capped at the source size; the
        // rest stays zero, since InitializePalID zero-fills.
        const size_t bytes = size_t(Dither.PalIDStride()) * size_t(h);
        std::memcpy(rows, src.data(), std::min(bytes, src.size()));
    }
    gdi::SelectObject(dc, old);
    gdi::DeleteDC(dc);
    // Depths above 8 are all reported as 24; for example a 32-bit source returns 24.
    return bpp <= 8 ? bpp : 24;
}

void cDIB::LoadBlt(gdi::HDC hSrcDC, int X, int Y)
{
    if (hDIB_)
        gdi::BitBlt(hDC_, 0, 0, Width(), Height(), hSrcDC, X, Y, gdi::SRCCOPY);
}

void cDIB::LoadDIBBlt(cDIB &DIB)
{
    // Stretches the whole other picture over this one's full size in COLORONCOLOR mode; both must
    // hold a DIB.
    if (hDIB_ && DIB.hDIB())
        DIB.Stretch(hDC_, 0, 0, Width(), Height(), 0, 0, DIB.Width(), DIB.Height(), gdi::COLORONCOLOR);
}

void cDIB::Paint(gdi::HDC hDstDC, int X, int Y, double ScaleFactor)
{
    if (!hDIB_)
        return;
    const int w = forms::roundEven(Width() * ScaleFactor);
    const int h = forms::roundEven(Height() * ScaleFactor);
    gdi::StretchBlt(hDstDC, X, Y, w, h, hDC_, 0, 0, Width(), Height(), gdi::SRCCOPY);
}

void cDIB::Stretch(gdi::HDC hDstDC, int X, int Y, int nWidth, int nHeight, int xSrc, int ySrc, int nSrcWidth,
                   int nSrcHeight, int StretchColorMode)
{
    if (!hDIB_)
        return;
    const int old = gdi::GetStretchBltMode(hDstDC);
    // The destination's stretch mode is put back after the blit.
    gdi::SetStretchBltMode(hDstDC, StretchColorMode);
    gdi::StretchBlt(hDstDC, X, Y, nWidth, nHeight, hDC_, xSrc, ySrc, nSrcWidth, nSrcHeight, gdi::SRCCOPY);
    gdi::SetStretchBltMode(hDstDC, old);
}

void cDIB::Destroy()
{
    if (hDC_) {
        if (hDIB_) {
            gdi::SelectObject(hDC_, hOldDIB_);
            gdi::DeleteObject(hDIB_);
        }
        gdi::DeleteDC(hDC_);
    }
    hDC_ = nullptr;
    hDIB_ = nullptr;
    hOldDIB_ = nullptr;
    bits_ = nullptr;
}

void cDIB::Orientation(bool Rotate90, bool FlipH, bool FlipV)
{
    if (!hDIB_)
        return;
    const int W0 = Width(), H0 = Height();
    // The turned picture is made before anything changes, so a failed
    // allocation leaves the picture as it was.
    gdi::HDC newDC = nullptr;
    gdi::HBITMAP newDIB = nullptr;
    void *newBits = nullptr;
    // The copy keeps the positive height, so the turned picture is bottom-up too, with width and
    // height swapped below.
    gdi::BITMAPINFOHEADER newHeader = header_;
    if (Rotate90) {
        newHeader.biWidth = H0;
        newHeader.biHeight = W0;
        newHeader.biSizeImage = uint32_t(H0) * uint32_t(W0) * 4u;
        newDC = gdi::CreateCompatibleDC(nullptr);
        if (newDC)
            newDIB = gdi::CreateDIBSection(newDC, newHeader, &newBits);
        if (!newDIB) {
            if (newDC)
                gdi::DeleteDC(newDC);
            // ProgressEnd is emitted on this early return as well, so a listener that shows
            // progress still sees the end.
            emit ProgressEnd();
            return;
        }
    }
    // The mirrors in place: the same result as stretching the picture onto
    // itself with a negative extent, without a copy of it.
    if ((FlipH && !Rotate90) || (FlipV && Rotate90))
        MirrorColumns(BuildBitsArray(*this));
    // With Rotate90 the flags trade places: the mirrors run on the picture before it is turned, so
    // FlipV picks columns above and FlipH picks rows here.
    if ((FlipV && !Rotate90) || (FlipH && Rotate90))
        MirrorRows(BuildBitsArray(*this));
    if (Rotate90) {
        const PixelView src = BuildBitsArray(*this);
        PixelView dst{static_cast<uint32_t *>(newBits), H0, W0};
        // new (i, j) = old (j, H0 - 1 - i), by blocks of columns; Progress
        // for each column once its block is done.
        constexpr int B = 64;
        // Example: H0 = 150 gives bands 0 to 63, 64 to 127 and 128 to 149, so Progress values
        // arrive in three bursts.
        for (int i0 = 0; i0 < H0; i0 += B) {
            const int i1 = std::min(H0, i0 + B);
            for (int j0 = 0; j0 < W0; j0 += B) {
                const int j1 = std::min(W0, j0 + B);
                for (int i = i0; i < i1; ++i) {
                    const uint32_t *s = src.row(H0 - 1 - i);
                    for (int j = j0; j < j1; ++j)
                        dst(i, j) = s[j];
                }
            }
            for (int i = i0; i < i1; ++i)
                emit Progress(i);
        }
        // The old surface is destroyed only after the copy is complete; the new DIB is then
        // selected into the new DC, keeping its previous bitmap for the next Destroy.
        Destroy();
        header_ = newHeader;
        hDC_ = newDC;
        hDIB_ = newDIB;
        bits_ = static_cast<uint8_t *>(newBits);
        hOldDIB_ = gdi::SelectObject(hDC_, hDIB_);
    }
    emit ProgressEnd();
}

void cDIB::GetBestFitInfo(int DstW, int DstH, int &bfx, int &bfy, int &bfW, int &bfH, bool StretchFit) const
{
    const int W = Width(), H = Height();
    // A picture that fits without StretchFit keeps its size; otherwise the smaller of the two
    // ratios scales it. Example: 300 x 600 into 300 x 300 gives cW 1, cH 0.5, so bfH 300, bfW 150,
    // bfx 75, bfy 0.
    if (W <= DstW && H <= DstH && !StretchFit) {
        bfW = W;
        bfH = H;
    } else if (W <= 0 || H <= 0) {
        bfW = 0;
        bfH = 0;
    } else {
        const double cW = forms::single(double(DstW) / W);
        const double cH = forms::single(double(DstH) / H);
        if (cW < cH) {
            bfW = DstW;
            bfH = forms::roundEven(cW * H);
        } else {
            bfH = DstH;
            bfW = forms::roundEven(cH * W);
        }
    }
    bfx = (DstW - bfW) / 2;
    bfy = (DstH - bfH) / 2;
}

void cDIB::CopyToClipboard()
{
    // After the clipboard is opened, each path closes it again.
    if (!hDIB_ || !clipboard::OpenClipboard())
        return;
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HBITMAP bmp = dc ? gdi::CreateCompatibleBitmap(dc, Width(), Height()) : nullptr;
    if (!dc || !bmp) {
        if (dc)
            gdi::DeleteDC(dc);
        clipboard::CloseClipboard();
        return;
    }
    gdi::HBITMAP old = gdi::SelectObject(dc, bmp);
    // Painted at scale 1 into a compatible bitmap that is deselected before it goes to the
    // clipboard; bmp is not deleted here.
    Paint(dc, 0, 0, 1);
    gdi::SelectObject(dc, old);
    clipboard::EmptyClipboard();
    clipboard::SetClipboardData(clipboard::CF_BITMAP, bmp);
    clipboard::CloseClipboard();
    gdi::DeleteDC(dc);
}
