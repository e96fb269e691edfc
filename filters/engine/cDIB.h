#pragma once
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
class cDIB : public QObject {
    Q_OBJECT
public:
    explicit cDIB(QObject *parent = nullptr);
    ~cDIB() override;
    cDIB(const cDIB &) = delete;
    cDIB &operator=(const cDIB &) = delete;

    bool Create(int NewWidth, int NewHeight, gdi::COLORREF BackColor = 0);
    // Returns the source's bits per pixel (1, 4, 8, else 24); 0 on failure.
    // Picture null = nothing.
    int CreateFromStdPicture(const gdi::StdPicture *Picture, cDIBPal &Pal, cDIBDither &Dither);
    void LoadBlt(gdi::HDC hSrcDC, int X = 0, int Y = 0);
    void LoadDIBBlt(cDIB &DIB);

    gdi::HDC hDIBDC() const { return hDC_; }
    gdi::HBITMAP hDIB() const { return hDIB_; }
    uint8_t *DIBitsPtr() const { return bits_; }
    int32_t Size() const { return int32_t(header_.biSizeImage); }
    int32_t BytesPerScanLine() const { return header_.biWidth * 4; }
    int32_t Width() const { return header_.biWidth; }
    int32_t Height() const { return header_.biHeight; }
    const gdi::BITMAPINFOHEADER &header() const { return header_; }

    void Paint(gdi::HDC hDstDC, int X = 0, int Y = 0, double ScaleFactor = 1);
    void Stretch(gdi::HDC hDstDC, int X, int Y, int nWidth, int nHeight, int xSrc, int ySrc, int nSrcWidth,
                 int nSrcHeight, int StretchColorMode = gdi::COLORONCOLOR);
    void Destroy();
    void Orientation(bool Rotate90, bool FlipH, bool FlipV);
    void GetBestFitInfo(int DstW, int DstH, int &bfx, int &bfy, int &bfW, int &bfH, bool StretchFit = false) const;
    void CopyToClipboard();

signals:
    void Progress(int Value);
    void ProgressEnd();

private:
    gdi::BITMAPINFOHEADER header_{40, 0, 0, 1, 32, 0, 0, 0, 0, 0, 0};
    gdi::HDC hDC_ = nullptr;
    gdi::HBITMAP hDIB_ = nullptr;
    gdi::HBITMAP hOldDIB_ = nullptr;
    uint8_t *bits_ = nullptr;
};
