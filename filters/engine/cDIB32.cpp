/*
 * Implements a top-down 32-bit picture whose behaviour depends on form_. The reduced forms check
 * the size for 32-bit overflow, record biSizeImage and fill with a brush, while the editor form
 * fills through Cls. Stretch uses HALFTONE in the reduced forms, and in the Viewer form
 * CreateFromStdPicture turns errors into a message box. Orientation mirrors in place and rotates
 * into a new surface swapped in after the copy, emitting Progress and ProgressEnd.
 */
#include "cDIB32.h"

#include "clipboard/Clipboard.h"
#include "forms/Error.h"
#include "forms/Numbers.h"
#include "forms/Responder.h"
#include "gdi/StdPicture.h"

#include <algorithm>
#include <limits>

cDIB32::cDIB32(Form form, QObject *parent) : QObject(parent), form_(form) {}

cDIB32::~cDIB32()
{
    Destroy();
}

bool cDIB32::Create(int NewWidth, int NewHeight, gdi::COLORREF BackColor)
{
    Destroy();
    header_ = gdi::BITMAPINFOHEADER{};
    header_.biWidth = NewWidth;
    // Only the reduced forms compute biSizeImage; in the editor form it stays 0, so Size() returns
    // 0 there.
    if (reduced()) {
        const int64_t row = int64_t(NewWidth) * 4;
        // The row is checked before the multiply and the total after it. Example: width 20000 and
        // height 30000 give a row of 80000 bytes but a total of 2.4e9, which raises overflow.
        if (row > std::numeric_limits<int32_t>::max() || row < std::numeric_limits<int32_t>::min())
            forms::raiseOverflow(QStringLiteral("cDIB32"));
        const int64_t bytes = row * NewHeight;
        if (bytes > std::numeric_limits<int32_t>::max() || bytes < std::numeric_limits<int32_t>::min())
            forms::raiseOverflow(QStringLiteral("cDIB32"));
        header_.biSizeImage = uint32_t(int32_t(bytes));
    }
    // A negative height makes the section top-down; Height() negates it back.
    header_.biHeight = -NewHeight;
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
    // Both branches fill the same rectangle with BackColor; Cls reads it through Width() and
    // Height().
    if (reduced()) {
        gdi::HBRUSH brush = gdi::CreateSolidBrush(BackColor);
        gdi::FillRect(hDC_, gdi::RECT{0, 0, NewWidth, NewHeight}, brush);
        gdi::DeleteObject(brush);
    } else {
        Cls(BackColor);
    }
    return hDIB_ != nullptr;
}

bool cDIB32::createFromPicture(const gdi::StdPicture *Picture)
{
    if (!Picture || Picture->objectType() != gdi::OBJ_BITMAP || !Picture->Handle())
        return false;
    const int w = Picture->width(), h = Picture->height();
    if (!Create(w, h, 0))
        return false;
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    if (!dc)
        return false;
    gdi::HBITMAP old = gdi::SelectObject(dc, Picture->Handle());
    gdi::BitBlt(hDC_, 0, 0, w, h, dc, 0, 0, gdi::SRCCOPY);
    gdi::SelectObject(dc, old);
    gdi::DeleteDC(dc);
    return true;
}

bool cDIB32::CreateFromStdPicture(const gdi::StdPicture *Picture)
{
    // In the Editor and QuickViewer forms any exception reaches the caller; only the Viewer form
    // traps them.
    if (form_ != Form::Viewer)
        return createFromPicture(Picture);
    try {
        return createFromPicture(Picture);
    } catch (const forms::Error &e) {
        forms::MsgBox(e.description(), forms::vbOKOnly, forms::appTitle());
    } catch (const std::exception &e) {
        forms::MsgBox(QString::fromLocal8Bit(e.what()), forms::vbOKOnly, forms::appTitle());
    }
    return false;
}

void cDIB32::LoadBlt(gdi::HDC hSrcDC, int X, int Y)
{
    if (hDIB_)
        gdi::BitBlt(hDC_, 0, 0, Width(), Height(), hSrcDC, X, Y, gdi::SRCCOPY);
}

void cDIB32::LoadDIBBlt(cDIB32 &DIB)
{
    // Stretches the whole other picture over this one's full size; both must hold a DIB.
    if (hDIB_ && DIB.hDIB())
        DIB.Stretch(hDC_, 0, 0, Width(), Height(), 0, 0, DIB.Width(), DIB.Height(), gdi::COLORONCOLOR);
}

void cDIB32::Cls(gdi::COLORREF BackColor)
{
    // hDC_ is non-null only while a DIB is selected into it, because Create frees the DC when
    // allocation fails.
    if (!hDC_)
        return;
    gdi::HBRUSH brush = gdi::CreateSolidBrush(BackColor);
    gdi::FillRect(hDC_, gdi::RECT{0, 0, Width(), Height()}, brush);
    gdi::DeleteObject(brush);
}

int32_t cDIB32::BytesPerScanLine() const
{
    // Example: width 100 gives 400. Only the reduced forms raise on overflow; the editor form
    // returns the truncated value.
    const int64_t row = int64_t(Width()) * 4;
    if (reduced() && (row > std::numeric_limits<int32_t>::max() || row < std::numeric_limits<int32_t>::min()))
        forms::raiseOverflow(QStringLiteral("cDIB32"));
    return int32_t(row);
}

void cDIB32::Paint(gdi::HDC hDstDC, int X, int Y, double ScaleFactor)
{
    if (!hDIB_)
        return;
    const int w = forms::roundEven(Width() * ScaleFactor);
    const int h = forms::roundEven(Height() * ScaleFactor);
    gdi::StretchBlt(hDstDC, X, Y, w, h, hDC_, 0, 0, Width(), Height(), gdi::SRCCOPY);
}

int cDIB32::Stretch(gdi::HDC hDstDC, int X, int Y, int nWidth, int nHeight, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, int StretchColorMode)
{
    if (!hDIB_)
        return 0;
    const int old = gdi::GetStretchBltMode(hDstDC);
    // In the reduced forms StretchColorMode is ignored and HALFTONE is used.
    gdi::SetStretchBltMode(hDstDC, reduced() ? int(gdi::HALFTONE) : StretchColorMode);
    const bool ok =
        gdi::StretchBlt(hDstDC, X, Y, nWidth, nHeight, hDC_, xSrc, ySrc, nSrcWidth, nSrcHeight, gdi::SRCCOPY);
    gdi::SetStretchBltMode(hDstDC, old);
    return ok ? 1 : 0;
}

void cDIB32::Destroy()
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

void cDIB32::Orientation(bool Rotate90, bool FlipH, bool FlipV)
{
    if (!hDIB_)
        return;
    const int W0 = Width(), H0 = Height();
    gdi::HDC newDC = nullptr;
    gdi::HBITMAP newDIB = nullptr;
    void *newBits = nullptr;
    gdi::BITMAPINFOHEADER newHeader = header_;
    if (Rotate90) {
        // The height stays negative, so the turned picture is top-down as well; biSizeImage is
        // carried over unchanged, since W0 times H0 is the same after the swap.
        newHeader.biWidth = H0;
        newHeader.biHeight = -W0;
        newDC = gdi::CreateCompatibleDC(nullptr);
        if (newDC)
            newDIB = gdi::CreateDIBSection(newDC, newHeader, &newBits);
        if (!newDIB) {
            if (newDC)
                gdi::DeleteDC(newDC);
            // ProgressEnd is emitted on this early return too.
            emit ProgressEnd();
            return;
        }
    }
    // The mirrors in place: the same result as stretching the picture onto
    // itself with a negative extent, without a copy of it.
    if ((FlipH && !Rotate90) || (FlipV && Rotate90))
        MirrorColumns(BuildBitsArray(*this));
    // With Rotate90 the flags trade places: the mirrors run before the picture is turned, so FlipV
    // picks columns above and FlipH picks rows here.
    if ((FlipV && !Rotate90) || (FlipH && Rotate90))
        MirrorRows(BuildBitsArray(*this));
    if (Rotate90) {
        const PixelView src = BuildBitsArray(*this);
        PixelView dst{static_cast<uint32_t *>(newBits), H0, W0};
        // new (i, W0 - 1 - j) = old (j, i), by blocks of columns.
        constexpr int B = 64;
        // Example: H0 = 100 gives bands 0 to 63 and 64 to 99, so Progress values 0 to 63 arrive
        // together, then 64 to 99.
        for (int i0 = 0; i0 < H0; i0 += B) {
            const int i1 = std::min(H0, i0 + B);
            for (int j0 = 0; j0 < W0; j0 += B) {
                const int j1 = std::min(W0, j0 + B);
                for (int i = i0; i < i1; ++i) {
                    const uint32_t *s = src.row(i);
                    for (int j = j0; j < j1; ++j)
                        dst(i, W0 - 1 - j) = s[j];
                }
            }
            for (int i = i0; i < i1; ++i)
                emit Progress(i);
        }
        // The old surface goes only after the copy; the new DIB is then selected into the new DC,
        // keeping its previous bitmap for Destroy.
        Destroy();
        header_ = newHeader;
        hDC_ = newDC;
        hDIB_ = newDIB;
        bits_ = static_cast<uint8_t *>(newBits);
        hOldDIB_ = gdi::SelectObject(hDC_, hDIB_);
    }
    emit ProgressEnd();
}

void cDIB32::GetBestFitInfo(int DstW, int DstH, int &bfx, int &bfy, int &bfW, int &bfH, bool StretchFit) const
{
    const int W = Width(), H = Height();
    // A picture that fits without StretchFit keeps its size; otherwise the smaller ratio scales it
    // and the result is centred by bfx and bfy.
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

void cDIB32::CopyToClipboard()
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
