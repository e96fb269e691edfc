/*
 * Wraps a memory device context with a DIB section selected into it and a pointer to the section's
 * pixels. makeSurface builds the surface from header_, while makePending builds a second one apart
 * and adopt installs it only after Destroy has freed the current one, so a failed allocation
 * leaves the current surface intact. The drawing calls do nothing without a DIB, and stretchTo
 * restores the destination's stretch mode after use.
 */
#include "DIBSurface.h"

#include "clipboard/Clipboard.h"
#include "forms/Numbers.h"
#include "gdi/StdPicture.h"

bool DIBSurface::makeSurface()
{
    hDC_ = gdi::CreateCompatibleDC(nullptr);
    // If the DC cannot be made, nothing else is created and hDIB_ is left as it was.
    if (!hDC_)
        return false;
    void *bits = nullptr;
    // A negative height is allowed here; a zero height or non-positive width skips allocation, so
    // hDIB_ stays null and Destroy frees the DC.
    if (header_.biWidth > 0 && header_.biHeight != 0)
        hDIB_ = gdi::CreateDIBSection(hDC_, header_, &bits);
    if (!hDIB_) {
        Destroy();
        return false;
    }
    bits_ = static_cast<uint8_t *>(bits);
    // The bitmap that was selected before is kept so Destroy can put it back before deleting the
    // DIB.
    hOldDIB_ = gdi::SelectObject(hDC_, hDIB_);
    return true;
}

void DIBSurface::fill(gdi::COLORREF color)
{
    gdi::HBRUSH brush = gdi::CreateSolidBrush(color);
    gdi::FillRect(hDC_, gdi::RECT{0, 0, Width(), rows()}, brush);
    gdi::DeleteObject(brush);
}

bool DIBSurface::blitFrom(const gdi::StdPicture &picture)
{
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    if (!dc)
        return false;
    // The picture's bitmap is selected into a temporary DC and the previous one restored before
    // DeleteDC, so the picture's handle is not left selected.
    gdi::HBITMAP old = gdi::SelectObject(dc, picture.Handle());
    gdi::BitBlt(hDC_, 0, 0, picture.width(), picture.height(), dc, 0, 0, gdi::SRCCOPY);
    gdi::SelectObject(dc, old);
    gdi::DeleteDC(dc);
    return true;
}

void DIBSurface::LoadBlt(gdi::HDC hSrcDC, int X, int Y)
{
    if (hDIB_)
        gdi::BitBlt(hDC_, 0, 0, Width(), rows(), hSrcDC, X, Y, gdi::SRCCOPY);
}

void DIBSurface::Paint(gdi::HDC hDstDC, int X, int Y, double ScaleFactor)
{
    if (!hDIB_)
        return;
    // Example: a surface 200 wide at ScaleFactor 0.5 is drawn 100 wide.
    const int w = forms::roundEven(Width() * ScaleFactor);
    const int h = forms::roundEven(rows() * ScaleFactor);
    gdi::StretchBlt(hDstDC, X, Y, w, h, hDC_, 0, 0, Width(), rows(), gdi::SRCCOPY);
}

int DIBSurface::stretchTo(gdi::HDC hDstDC, int X, int Y, int nWidth, int nHeight, int xSrc, int ySrc,
                          int nSrcWidth, int nSrcHeight, int mode)
{
    if (!hDIB_)
        return 0;
    // The destination's own mode is saved and put back after the blit.
    const int old = gdi::GetStretchBltMode(hDstDC);
    gdi::SetStretchBltMode(hDstDC, mode);
    const bool ok =
        gdi::StretchBlt(hDstDC, X, Y, nWidth, nHeight, hDC_, xSrc, ySrc, nSrcWidth, nSrcHeight, gdi::SRCCOPY);
    gdi::SetStretchBltMode(hDstDC, old);
    return ok ? 1 : 0;
}

void DIBSurface::Destroy()
{
    if (hDC_) {
        if (hDIB_) {
            // The DIB is deselected before DeleteObject because it is selected into hDC_.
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

bool DIBSurface::makePending(Pending &p)
{
    p.dc = gdi::CreateCompatibleDC(nullptr);
    if (!p.dc)
        return false;
    void *bits = nullptr;
    // The new DIB is not selected into p.dc here; adopt does that.
    p.dib = gdi::CreateDIBSection(p.dc, p.header, &bits);
    if (!p.dib) {
        // On failure the DC is freed and p.dc cleared, so adopt never sees a half-built Pending
        // from this path.
        gdi::DeleteDC(p.dc);
        p.dc = nullptr;
        return false;
    }
    p.bits = static_cast<uint8_t *>(bits);
    return true;
}

void DIBSurface::adopt(Pending &p)
{
    // The current surface is freed first; p is reset afterwards so the caller's Pending no longer
    // refers to handles this object now owns.
    Destroy();
    header_ = p.header;
    hDC_ = p.dc;
    hDIB_ = p.dib;
    bits_ = p.bits;
    hOldDIB_ = gdi::SelectObject(hDC_, hDIB_);
    p = Pending{};
}

void DIBSurface::GetBestFitInfo(int DstW, int DstH, int &bfx, int &bfy, int &bfW, int &bfH, bool StretchFit) const
{
    const int W = Width(), H = rows();
    // A picture that fits and no StretchFit keeps its own size; otherwise both ratios are taken
    // and the smaller one scales it. Example: 400 x 200 into 200 x 200 gives cW 0.5, cH 1, so bfW
    // 200, bfH 100, bfx 0, bfy 50.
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

void DIBSurface::CopyToClipboard()
{
    // After the clipboard is opened, each return path closes it again.
    if (!hDIB_ || !clipboard::OpenClipboard())
        return;
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HBITMAP bmp = dc ? gdi::CreateCompatibleBitmap(dc, Width(), rows()) : nullptr;
    if (!dc || !bmp) {
        if (dc)
            gdi::DeleteDC(dc);
        clipboard::CloseClipboard();
        return;
    }
    gdi::HBITMAP old = gdi::SelectObject(dc, bmp);
    // The surface is painted at scale 1 into a compatible bitmap, which is deselected before it is
    // passed under CF_BITMAP; bmp is not deleted here.
    Paint(dc, 0, 0, 1);
    gdi::SelectObject(dc, old);
    clipboard::EmptyClipboard();
    clipboard::SetClipboardData(clipboard::CF_BITMAP, bmp);
    clipboard::CloseClipboard();
    gdi::DeleteDC(dc);
}
