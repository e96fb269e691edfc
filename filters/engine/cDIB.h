#pragma once
#include "DIBSurface.h"
#include "PixelView.h"
#include "gdi/Gdi.h"

#include <QObject>
#include <cstdint>

class cDIBPal;
class cDIBDither;
namespace gdi {
class StdPicture;
}

// The editor's picture: a 32-bit bottom-up surface kept selected into a
// memory device context of its own. Stored row 0 is the bottom row.
class cDIB : public QObject, public DIBSurface {
    Q_OBJECT
public:
    explicit cDIB(QObject *parent = nullptr);

    bool Create(int NewWidth, int NewHeight, gdi::COLORREF BackColor = 0);
    // Returns the source's bits per pixel (1, 4, 8, else 24); 0 on failure.
    // Picture null = nothing.
    int CreateFromStdPicture(const gdi::StdPicture *Picture, cDIBPal &Pal, cDIBDither &Dither);
    // The same, taking over a 32-bit bottom-up surface of more than 8 bits
    // per pixel (a loader's RowOrder::BottomUp) instead of copying it.
    int CreateFromStdPicture(gdi::StdPicture &&Picture, cDIBPal &Pal, cDIBDither &Dither);
    void LoadDIBBlt(cDIB &DIB);

    int32_t BytesPerScanLine() const { return header_.biWidth * 4; }
    int32_t Height() const { return header_.biHeight; }

    void Stretch(gdi::HDC hDstDC, int X, int Y, int nWidth, int nHeight, int xSrc, int ySrc, int nSrcWidth,
                 int nSrcHeight, int StretchColorMode = gdi::COLORONCOLOR);
    void Orientation(bool Rotate90, bool FlipH, bool FlipV);

signals:
    void Progress(int Value);
    void ProgressEnd();

private:
    // Create's surface: a new one, or the given one when it fits.
    bool make(int NewWidth, int NewHeight, std::unique_ptr<gdi::Bitmap> surface);
};
