/*
 * Builds, fills and draws 32-bit pictures with top-down rows, in the editor's form or a reduced
 * one. Create and CreateFromStdPicture both go through make, which drops the old surface, fills
 * the header and, for reduced forms only, checks the row and image sizes against the 32-bit range
 * before any memory is taken. CreateFromStdPicture either hands a matching source's surface to
 * make or creates a black surface and blits the picture into it. Cls, LoadDIBBlt and Orientation
 * first check for a surface or device context and do nothing without one.
 */
#include "engine/cDIB32.h"

#include "platform/forms/Error.h"
#include "platform/gdi/StdPicture.h"

#include <algorithm>
#include <limits>

cDIB32::cDIB32(Form form, QObject *parent) : QObject(parent), form_(form) {}

bool cDIB32::Create(int NewWidth, int NewHeight, gdi::COLORREF BackColor)
{
    if (!make(NewWidth, NewHeight, nullptr))
        return false;
    if (BackColor == 0) // a new surface starts black
        return true;
    // Reduced forms fill through the surface's own fill; the editor's form paints a GDI brush over
    // the device context.
    if (reduced())
        fill(BackColor);
    else
        Cls(BackColor);
    return true;
}

bool cDIB32::make(int NewWidth, int NewHeight, std::unique_ptr<gdi::Bitmap> surface)
{
    Destroy();
    header_ = gdi::BITMAPINFOHEADER{};
    header_.biWidth = NewWidth;
    if (reduced()) {
        // Sizes are worked out in 64 bits so they can be compared with the 32-bit range; a width
        // of 600,000,000 gives a row of 2,400,000,000 bytes and raises the overflow.
        const int64_t row = int64_t(NewWidth) * 4;
        if (row > std::numeric_limits<int32_t>::max() || row < std::numeric_limits<int32_t>::min())
            forms::raiseOverflow(QStringLiteral("cDIB32"));
        const int64_t bytes = row * NewHeight;
        if (bytes > std::numeric_limits<int32_t>::max() || bytes < std::numeric_limits<int32_t>::min())
            forms::raiseOverflow(QStringLiteral("cDIB32"));
        header_.biSizeImage = uint32_t(int32_t(bytes));
    }
    // A negative biHeight marks top-down rows; Height() negates it back.
    header_.biHeight = -NewHeight;
    // Destroy has already run, so a height of 0 or below returns false with the old picture gone.
    return NewHeight > 0 && makeSurface(std::move(surface));
}

bool cDIB32::CreateFromStdPicture(const gdi::StdPicture *Picture)
{
    if (!Picture || Picture->objectType() != gdi::OBJ_BITMAP || !Picture->Handle())
        return false;
    const int w = Picture->width(), h = Picture->height();
    const gdi::HBITMAP s = Picture->Handle();
    // Only a reduced form given a 32-bit top-down source shares that surface; every other picture
    // is copied through blitFrom.
    if (reduced() && s->bitsPerPixel() == 32 && !s->bottomUp())
        return make(w, h, std::unique_ptr<gdi::Bitmap>(gdi::CreateSharedBitmap(s)));
    return Create(w, h, 0) && blitFrom(*Picture);
}

void cDIB32::LoadDIBBlt(cDIB32 &DIB)
{
    if (hDIB_ && DIB.hDIB())
        DIB.Stretch(hDC_, 0, 0, Width(), Height(), 0, 0, DIB.Width(), DIB.Height(), gdi::COLORONCOLOR);
}

void cDIB32::Cls(gdi::COLORREF BackColor)
{
    if (!hDC_)
        return;
    gdi::HBRUSH brush = gdi::CreateSolidBrush(BackColor);
    gdi::FillRect(hDC_, gdi::RECT{0, 0, Width(), Height()}, brush);
    gdi::DeleteObject(brush);
}

int32_t cDIB32::BytesPerScanLine() const
{
    const int64_t row = int64_t(Width()) * 4;
    // Only reduced forms raise the overflow; the editor's form returns the truncated value.
    if (reduced() && (row > std::numeric_limits<int32_t>::max() || row < std::numeric_limits<int32_t>::min()))
        forms::raiseOverflow(QStringLiteral("cDIB32"));
    return int32_t(row);
}

int cDIB32::Stretch(gdi::HDC hDstDC, int X, int Y, int nWidth, int nHeight, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, int StretchColorMode)
{
    return stretchTo(hDstDC, X, Y, nWidth, nHeight, xSrc, ySrc, nSrcWidth, nSrcHeight,
                     reduced() ? int(gdi::HALFTONE) : StretchColorMode);
}

void cDIB32::Orientation(bool Rotate90, bool FlipH, bool FlipV)
{
    if (!hDIB_)
        return;
    orient(Rotate90, FlipH, FlipV, [this](int i) { emit Progress(i); });
    emit ProgressEnd();
}
