/*
 * Implements cDIB, a bottom-up 32-bit picture built on DIBSurface, and the ways it is filled:
 * blank, from a picture object, from a bitmap file, or from another cDIB. The picture loaders
 * return the depth they produced, 24 or a paletted source's depth up to 8, and 0 on failure, with
 * -1 as a further file result. The paletted path also hands the colour table to cDIBPal and the
 * index rows to cDIBDither. Orientation wraps the shared turn and reports its progress as Qt
 * signals.
 */
#include "engine/cDIB.h"

#include "engine/cDIBDither.h"
#include "engine/cDIBPal.h"
#include "platform/codecs/BmpFile.h"
#include "platform/gdi/PixelPrefault.h"
#include "platform/gdi/StdPicture.h"

#include <cstring>

cDIB::cDIB(QObject *parent) : QObject(parent) {}

bool cDIB::Create(int NewWidth, int NewHeight, gdi::COLORREF BackColor)
{
    if (!make(NewWidth, NewHeight, nullptr))
        return false;
    if (BackColor != 0) // a new surface starts black
        fill(BackColor);
    return true;
}

bool cDIB::make(int NewWidth, int NewHeight, std::unique_ptr<gdi::Bitmap> surface)
{
    // The old picture is gone even when the new one then fails. Only a positive height is
    // accepted, so every cDIB is bottom-up; 100 x 50 gives a biSizeImage of 20000.
    Destroy();
    header_ = gdi::BITMAPINFOHEADER{};
    header_.biWidth = NewWidth;
    header_.biHeight = NewHeight;
    header_.biSizeImage = uint32_t(NewWidth) * uint32_t(NewHeight) * 4u;
    return NewHeight > 0 && makeSurface(std::move(surface));
}

int cDIB::CreateFromStdPicture(gdi::StdPicture &&Picture, cDIBPal &Pal, cDIBDither &Dither)
{
    const gdi::HBITMAP s = Picture.Handle();
    // Only a bottom-up 32-bit bitmap from a source above 8 bits is taken over without a copy.
    // Anything else, including paletted sources that need their table and index rows, goes through
    // the copying overload.
    if (Picture.objectType() != gdi::OBJ_BITMAP || !s || !s->bottomUp() || s->bitsPerPixel() != 32 ||
        Picture.sourceBpp() <= 8)
        return CreateFromStdPicture(&Picture, Pal, Dither);
    const int w = Picture.width(), h = Picture.height();
    return make(w, h, Picture.takeHandle()) ? 24 : 0;
}

int cDIB::CreateFromStdPicture(const gdi::StdPicture *Picture, cDIBPal &Pal, cDIBDither &Dither)
{
    if (!Picture || Picture->objectType() != gdi::OBJ_BITMAP || !Picture->Handle())
        return 0;
    const int w = Picture->width(), h = Picture->height(), bpp = Picture->sourceBpp();
    if (!Create(w, h, 0) || !blitFrom(*Picture))
        return 0;
    if (bpp <= 8) {
        // A bpp of 4 gives 16 palette entries; entries beyond the source table and index bytes
        // beyond the source rows are not copied.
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

int cDIB::CreateFromBmpFile(const QString &path)
{
    Pending p{};
    gdi::PixelPrefault prefault; // a new surface is faulted in beside the read
    const codecs::BmpRows r = codecs::readBmpRows(path, [&](int w, int h) -> uint8_t * {
        // A surface of the file's size is read into in place; otherwise a pending one is made, so
        // the old picture survives a failed read.
        if (hDIB_ && w == Width() && h == Height())
            return bits_; // no new memory to fault in
        p.header.biWidth = w;
        p.header.biHeight = h;
        p.header.biSizeImage = uint32_t(w) * uint32_t(h) * 4u;
        if (!makePending(p))
            return nullptr;
        prefault.start(p.bits, size_t(p.header.biSizeImage), false);
        return p.bits;
    });
    prefault.finish();
    if (r == codecs::BmpRows::Done) {
        // p.dib is empty when the read went into the existing surface.
        if (p.dib)
            adopt(p);
        return 24;
    }
    // Any pending surface is released on failure.
    dropPending(p);
    return r == codecs::BmpRows::Other ? -1 : 0;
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
    orient(Rotate90, FlipH, FlipV, [this](int i) { emit Progress(i); });
    // ProgressEnd is emitted even when the turned surface could not be made.
    emit ProgressEnd();
}
