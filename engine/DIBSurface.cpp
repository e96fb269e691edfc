/*
 * Implements the picture core that the 32-bit picture classes share: a section selected into a
 * private memory device context, drawing to and from other device contexts, and replacement of the
 * pixel memory. makeSurface or adopt set hDC_, hDIB_, hOldDIB_ and bits_ together, and Destroy
 * clears all four, so the members test hDIB_ before they touch pixels. Size changes go through a
 * Pending surface that is built while the old one still exists and is swapped in only on success.
 * That is how orient keeps the picture intact when a turned surface cannot be made.
 */
#include "engine/DIBSurface.h"
#include "engine/PixelView.h"

#include "platform/clipboard/Clipboard.h"
#include "platform/forms/Numbers.h"
#include "platform/gdi/PixelPrefault.h"
#include "platform/gdi/StdPicture.h"

#include <algorithm>

bool DIBSurface::makeSurface(std::unique_ptr<gdi::Bitmap> surface)
{
    hDC_ = gdi::CreateCompatibleDC(nullptr);
    if (!hDC_)
        return false;
    void *bits = nullptr;
    // A given surface is taken over only when it matches header_; one that does not match is freed
    // with the unique_ptr on return, and the call fails.
    if (surface) {
        if (surface->width() == header_.biWidth && surface->height() == rows() && surface->bitsPerPixel() == 32 &&
            surface->bottomUp() == (header_.biHeight > 0)) {
            bits = surface->bits();
            hDIB_ = surface.release();
        }
    } else if (header_.biWidth > 0 && header_.biHeight != 0) {
        hDIB_ = gdi::CreateDIBSection(hDC_, header_, &bits);
    }
    if (!hDIB_) {
        Destroy();
        return false;
    }
    bits_ = static_cast<uint8_t *>(bits);
    // The previous selection is kept so that Destroy can put it back before the section is
    // deleted.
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
    // Example: a 100 x 60 picture at ScaleFactor 1.5 draws 150 x 90; at 1 the sizes match and the
    // plain BitBlt is used.
    const int w = forms::roundEven(Width() * ScaleFactor);
    const int h = forms::roundEven(rows() * ScaleFactor);
    // At full size a stretch is a plain copy of the rows.
    if (w == Width() && h == rows())
        gdi::BitBlt(hDstDC, X, Y, w, h, hDC_, 0, 0, gdi::SRCCOPY);
    else
        gdi::StretchBlt(hDstDC, X, Y, w, h, hDC_, 0, 0, Width(), rows(), gdi::SRCCOPY);
}

int DIBSurface::stretchTo(gdi::HDC hDstDC, int X, int Y, int nWidth, int nHeight, int xSrc, int ySrc,
                          int nSrcWidth, int nSrcHeight, int mode)
{
    if (!hDIB_)
        return 0;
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
            // The section is selected out before it is deleted, as GDI requires for an object
            // still selected into a device context.
            gdi::SelectObject(hDC_, hOldDIB_);
            gdi::DeleteObject(hDIB_);
        }
        gdi::DeleteDC(hDC_);
    }
    // All four members are cleared even when nothing was made, so a second Destroy, including the
    // one in the destructor, does nothing.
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
    p.dib = gdi::CreateDIBSection(p.dc, p.header, &bits);
    if (!p.dib) {
        gdi::DeleteDC(p.dc);
        // The device context is nulled so that a later dropPending does not delete it a second
        // time.
        p.dc = nullptr;
        return false;
    }
    p.bits = static_cast<uint8_t *>(bits);
    return true;
}

void DIBSurface::dropPending(Pending &p)
{
    if (p.dib)
        gdi::DeleteObject(p.dib);
    if (p.dc)
        gdi::DeleteDC(p.dc);
    p = Pending{};
}

void DIBSurface::adopt(Pending &p)
{
    // The old surface is released only here, after the pending one was fully made.
    Destroy();
    header_ = p.header;
    hDC_ = p.dc;
    hDIB_ = p.dib;
    bits_ = p.bits;
    hOldDIB_ = gdi::SelectObject(hDC_, hDIB_);
    // Clearing p keeps a later dropPending from deleting handles that the picture now owns.
    p = Pending{};
}

bool DIBSurface::replacePixels(int NewWidth, int NewHeight, const std::function<bool(uint8_t *bits)> &fill)
{
    // Four bytes per pixel must fit in biSizeImage: 40000 x 30000 x 4 is 4.8e9, above UINT32_MAX,
    // so it is refused before anything is made.
    if (NewWidth <= 0 || NewHeight <= 0 || uint64_t(NewWidth) * uint64_t(NewHeight) * 4 > UINT32_MAX)
        return false;
    Pending pending{header_};
    pending.header.biWidth = NewWidth;
    // The sign of biHeight, and with it the row order, carries over to the new surface.
    pending.header.biHeight = header_.biHeight < 0 ? -NewHeight : NewHeight;
    pending.header.biSizeImage = uint32_t(NewWidth) * uint32_t(NewHeight) * 4u;
    if (!makePending(pending))
        return false;
    if (!fill(pending.bits)) {
        dropPending(pending);
        return false;
    }
    adopt(pending);
    return true;
}

void DIBSurface::orient(bool Rotate90, bool FlipH, bool FlipV, const std::function<void(int)> &progress)
{
    const bool bottomUp = header_.biHeight > 0;
    const int W0 = Width(), H0 = rows();
    const PixelView view{reinterpret_cast<uint32_t *>(bits_), W0, H0};
    // The mirrors in place: the same result as stretching the picture onto
    // itself with a negative extent, without a copy of it.
    const auto mirror = [&] {
        // With a quarter turn the mirrors run before the turn. Old rows become new columns, so a
        // horizontal flip of the turned picture is a mirror of the old rows, and a vertical flip
        // is a mirror of the old columns.
        if ((FlipH && !Rotate90) || (FlipV && Rotate90))
            MirrorColumns(view);
        if ((FlipV && !Rotate90) || (FlipH && Rotate90))
            MirrorRows(view);
    };
    if (!Rotate90) {
        mirror();
        return;
    }
    // The turned surface exists before the mirrors change anything.
    replacePixels(H0, W0, [&](uint8_t *bits) {
        // The mirrors run inside fill, after makePending succeeded, so a failed allocation leaves
        // the picture unmirrored as well as unturned.
        mirror();
        const PixelView dst{reinterpret_cast<uint32_t *>(bits), H0, W0};
        // In stored rows, bottom-up: new (i, j) = old (j, H0 - 1 - i);
        // top-down: new (i, W0 - 1 - j) = old (j, i). By blocks of columns;
        // progress for each column once its block is done.
        constexpr int B = 64;
        // Copying in 64 x 64 tiles keeps each tile's reads and writes within a small span of
        // memory; the outer loop over i also decides when progress fires.
        for (int i0 = 0; i0 < H0; i0 += B) {
            const int i1 = std::min(H0, i0 + B);
            for (int j0 = 0; j0 < W0; j0 += B) {
                const int j1 = std::min(W0, j0 + B);
                for (int i = i0; i < i1; ++i) {
                    const uint32_t *s = view.row(bottomUp ? H0 - 1 - i : i);
                    for (int j = j0; j < j1; ++j)
                        dst(i, bottomUp ? j : W0 - 1 - j) = s[j];
                }
            }
            for (int i = i0; i < i1; ++i)
                progress(i);
        }
        // fill never fails, so once the new surface exists the turn is always adopted.
        return true;
    });
}

void DIBSurface::GetBestFitInfo(int DstW, int DstH, int &bfx, int &bfy, int &bfW, int &bfH, bool StretchFit) const
{
    const int W = Width(), H = rows();
    // A picture that already fits keeps its size and is only centred; StretchFit scales it even
    // then, up or down.
    if (W <= DstW && H <= DstH && !StretchFit) {
        bfW = W;
        bfH = H;
    } else if (W <= 0 || H <= 0) {
        bfW = 0;
        bfH = 0;
    } else {
        const double cW = forms::single(double(DstW) / W);
        const double cH = forms::single(double(DstH) / H);
        // The smaller ratio decides: 200 x 100 into 100 x 100 gives cW 0.5 and cH 1, so bfW is
        // 100, bfH 50, bfx 0 and bfy 25.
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
    // From here on, every exit closes the clipboard that was opened.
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
    {
        gdi::PixelPrefault prefault; // the new bitmap faulted in beside the copy
        prefault.start(bmp->bits(), bmp->byteSize(), false);
        Paint(dc, 0, 0, 1);
    }
    gdi::SelectObject(dc, old);
    clipboard::EmptyClipboard();
    clipboard::SetClipboardData(clipboard::CF_BITMAP, bmp);
    clipboard::CloseClipboard();
    gdi::DeleteDC(dc);
}
