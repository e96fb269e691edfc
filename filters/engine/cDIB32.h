#pragma once
#include "PixelView.h"
#include "gdi/Gdi.h"

#include <QObject>
#include <cstdint>

namespace gdi {
class StdPicture;
}

// A 32-bit picture with top-down rows (stored row 0 is the top row). The
// reduced forms are the picture pane's copies in the viewer and the quick
// viewer: Create checks the size for overflow (error 6) and records the
// image size, Stretch always uses HALFTONE, and in the viewer's form
// CreateFromStdPicture shows an error in a message box and returns false.
class cDIB32 : public QObject {
    Q_OBJECT
public:
    enum class Form {
        Editor,      // the full class
        Viewer,      // reduced form, errors of CreateFromStdPicture trapped
        QuickViewer, // reduced form, errors reach the caller
    };

    explicit cDIB32(Form form = Form::Editor, QObject *parent = nullptr);
    ~cDIB32() override;
    cDIB32(const cDIB32 &) = delete;
    cDIB32 &operator=(const cDIB32 &) = delete;

    Form form() const { return form_; }
    bool reduced() const { return form_ != Form::Editor; }

    bool Create(int NewWidth, int NewHeight, gdi::COLORREF BackColor = 0);
    // Picture null = nothing. True when a bitmap was copied in.
    bool CreateFromStdPicture(const gdi::StdPicture *Picture);
    void LoadBlt(gdi::HDC hSrcDC, int X = 0, int Y = 0);
    void LoadDIBBlt(cDIB32 &DIB);
    void Cls(gdi::COLORREF BackColor = 0);

    gdi::HDC hDIBDC() const { return hDC_; }
    gdi::HBITMAP hDIB() const { return hDIB_; }
    uint8_t *DIBitsPtr() const { return bits_; }
    int32_t Size() const { return int32_t(header_.biSizeImage); }
    int32_t BytesPerScanLine() const;
    int32_t Width() const { return header_.biWidth; }
    int32_t Height() const { return -header_.biHeight; }
    const gdi::BITMAPINFOHEADER &header() const { return header_; }

    void Paint(gdi::HDC hDstDC, int X = 0, int Y = 0, double ScaleFactor = 1);
    // Non-zero on success, 0 without a bitmap.
    int Stretch(gdi::HDC hDstDC, int X, int Y, int nWidth, int nHeight, int xSrc, int ySrc, int nSrcWidth,
                int nSrcHeight, int StretchColorMode = gdi::COLORONCOLOR);
    void Destroy();
    void Orientation(bool Rotate90, bool FlipH, bool FlipV);
    void GetBestFitInfo(int DstW, int DstH, int &bfx, int &bfy, int &bfW, int &bfH, bool StretchFit = false) const;
    void CopyToClipboard();

signals:
    void Progress(int Value);
    void ProgressEnd();

private:
    bool createFromPicture(const gdi::StdPicture *Picture);

    Form form_;
    gdi::BITMAPINFOHEADER header_{40, 0, 0, 1, 32, 0, 0, 0, 0, 0, 0};
    gdi::HDC hDC_ = nullptr;
    gdi::HBITMAP hDIB_ = nullptr;
    gdi::HBITMAP hOldDIB_ = nullptr;
    uint8_t *bits_ = nullptr;
};
