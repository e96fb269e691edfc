#pragma once
#include "engine/DIBSurface.h"
#include "engine/PixelView.h"
#include "platform/gdi/Gdi.h"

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
    // Reads a BMP file of 24 or 32 bits per pixel without compression
    // straight into the picture: into its own memory when the size is the
    // same, else into a new surface that replaces it once whole. Returns 24
    // when done, 0 when the file could not be read and -1 for any other
    // file. A new surface that fails leaves the picture as it was; a read
    // in place that fails part way (the file checked, the disk failing)
    // keeps the rows read so far.
    int CreateFromBmpFile(const QString &path);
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
