#include "cDIB.h"

#include "cDIBDither.h"
#include "cDIBPal.h"
#include "gdi/StdPicture.h"

#include <cstring>

cDIB::cDIB(QObject *parent) : QObject(parent) {}

bool cDIB::Create(int NewWidth, int NewHeight, gdi::COLORREF BackColor)
{
    Destroy();
    header_ = gdi::BITMAPINFOHEADER{};
    header_.biWidth = NewWidth;
    header_.biHeight = NewHeight;
    header_.biSizeImage = uint32_t(NewWidth) * uint32_t(NewHeight) * 4u;
    if (NewHeight <= 0 || !makeSurface())
        return false;
    fill(BackColor);
    return true;
}

int cDIB::CreateFromStdPicture(const gdi::StdPicture *Picture, cDIBPal &Pal, cDIBDither &Dither)
{
    if (!Picture || Picture->objectType() != gdi::OBJ_BITMAP || !Picture->Handle())
        return 0;
    const int w = Picture->width(), h = Picture->height(), bpp = Picture->sourceBpp();
    if (!Create(w, h, 0) || !blitFrom(*Picture))
        return 0;
    if (bpp <= 8) {
        const int n = 1 << bpp;
        RGBQUAD *entries = Pal.InitializePalette(int16_t(n));
        const std::vector<uint32_t> &table = Picture->colorTable();
        for (int i = 0; i < n && size_t(i) < table.size(); ++i)
            std::memcpy(static_cast<void *>(&entries[i]), &table[size_t(i)], 4);
        uint8_t *rows = Dither.InitializePalID(w, h, uint8_t(bpp));
        const std::vector<uint8_t> &src = Picture->indexRows();
        const size_t bytes = size_t(Dither.PalIDStride()) * size_t(h);
        std::memcpy(rows, src.data(), std::min(bytes, src.size()));
    }
    return bpp <= 8 ? bpp : 24;
}

void cDIB::LoadDIBBlt(cDIB &DIB)
{
    if (hDIB_ && DIB.hDIB())
        DIB.Stretch(hDC_, 0, 0, Width(), Height(), 0, 0, DIB.Width(), DIB.Height(), gdi::COLORONCOLOR);
}

void cDIB::Stretch(gdi::HDC hDstDC, int X, int Y, int nWidth, int nHeight, int xSrc, int ySrc, int nSrcWidth,
                   int nSrcHeight, int StretchColorMode)
{
    stretchTo(hDstDC, X, Y, nWidth, nHeight, xSrc, ySrc, nSrcWidth, nSrcHeight, StretchColorMode);
}

void cDIB::Orientation(bool Rotate90, bool FlipH, bool FlipV)
{
    if (!hDIB_)
        return;
    const int W0 = Width(), H0 = Height();
    // The turned picture is made before anything changes, so a failed
    // allocation leaves the picture as it was.
    Pending pending{header_};
    if (Rotate90) {
        pending.header.biWidth = H0;
        pending.header.biHeight = W0;
        pending.header.biSizeImage = uint32_t(H0) * uint32_t(W0) * 4u;
        if (!makePending(pending)) {
            emit ProgressEnd();
            return;
        }
    }
    // The mirrors in place: the same result as stretching the picture onto
    // itself with a negative extent, without a copy of it.
    if ((FlipH && !Rotate90) || (FlipV && Rotate90))
        MirrorColumns(BuildBitsArray(*this));
    if ((FlipV && !Rotate90) || (FlipH && Rotate90))
        MirrorRows(BuildBitsArray(*this));
    if (Rotate90) {
        const PixelView src = BuildBitsArray(*this);
        PixelView dst{reinterpret_cast<uint32_t *>(pending.bits), H0, W0};
        // new (i, j) = old (j, H0 - 1 - i), by blocks of columns; Progress
        // for each column once its block is done.
        constexpr int B = 64;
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
        adopt(pending);
    }
    emit ProgressEnd();
}
