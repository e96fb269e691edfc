#pragma once
#include "platform/gdi/Gdi.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

namespace gdi {
class StdPicture;
}

// The core that cDIB (bottom-up rows) and cDIB32 (top-down rows) share: a
// 32-bit section selected into a memory device context of its own, with
// the members that do not depend on the row order.
class DIBSurface {
public:
    DIBSurface(const DIBSurface &) = delete;
    DIBSurface &operator=(const DIBSurface &) = delete;

    gdi::HDC hDIBDC() const { return hDC_; }
    gdi::HBITMAP hDIB() const { return hDIB_; }
    uint8_t *DIBitsPtr() const { return bits_; }
    int32_t Size() const { return int32_t(header_.biSizeImage); }
    int32_t Width() const { return header_.biWidth; }
    const gdi::BITMAPINFOHEADER &header() const { return header_; }

    void LoadBlt(gdi::HDC hSrcDC, int X = 0, int Y = 0);
    void Paint(gdi::HDC hDstDC, int X = 0, int Y = 0, double ScaleFactor = 1);
    void Destroy();
    void GetBestFitInfo(int DstW, int DstH, int &bfx, int &bfy, int &bfW, int &bfH, bool StretchFit = false) const;
    void CopyToClipboard();
    // A new surface of NewWidth x NewHeight in this picture's row order,
    // whose pixels fill writes, put in place of the old one only when fill
    // returns true. The old pixels stay readable during fill; a surface that
    // cannot be made or a failed fill leaves the picture as it was.
    bool replacePixels(int NewWidth, int NewHeight, const std::function<bool(uint8_t *bits)> &fill);

protected:
    DIBSurface() = default;
    ~DIBSurface() { Destroy(); }

    int32_t rows() const { return std::abs(header_.biHeight); }
    // Makes the device context and the section from header_ and selects it;
    // on failure nothing is left behind. A given surface is selected instead
    // when it has header_'s size, 32 bits per pixel and header_'s row order.
    bool makeSurface(std::unique_ptr<gdi::Bitmap> surface = nullptr);
    void fill(gdi::COLORREF color);
    // Copies the picture's bitmap to (0, 0); false when no device context.
    bool blitFrom(const gdi::StdPicture &picture);
    // Stretches a source rectangle onto hDstDC in the given mode; 1 or 0.
    int stretchTo(gdi::HDC hDstDC, int X, int Y, int nWidth, int nHeight, int xSrc, int ySrc, int nSrcWidth,
                  int nSrcHeight, int mode);

    // The turn of Orientation: a quarter turn counter-clockwise when Rotate90,
    // then the mirrors in the final orientation. progress(i) follows each
    // column of the turned picture. The turned picture is made before
    // anything changes, so one that cannot be made leaves the picture as it
    // was. Needs a bitmap.
    void orient(bool Rotate90, bool FlipH, bool FlipV, const std::function<void(int)> &progress);

    // A new surface made before the old one is released (quarter turns).
    struct Pending {
        gdi::BITMAPINFOHEADER header;
        gdi::HDC dc = nullptr;
        gdi::HBITMAP dib = nullptr;
        uint8_t *bits = nullptr;
    };
    static bool makePending(Pending &p);
    // Releases a pending surface that is not wanted (any part of it made).
    static void dropPending(Pending &p);
    // Replaces the picture with a pending surface.
    void adopt(Pending &p);

    gdi::BITMAPINFOHEADER header_{40, 0, 0, 1, 32, 0, 0, 0, 0, 0, 0};
    gdi::HDC hDC_ = nullptr;
    gdi::HBITMAP hDIB_ = nullptr;
    gdi::HBITMAP hOldDIB_ = nullptr;
    uint8_t *bits_ = nullptr;
};
