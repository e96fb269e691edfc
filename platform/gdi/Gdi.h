#pragma once
#include "platform/gdi/PixelMemory.h"

#include <QImage>
#include <QTransform>
#include <cstdint>
#include <memory>
#include <vector>

// Pixel surfaces and device contexts. A surface is 32-bit pixel memory (blue,
// green, red, reserved) with rows bottom-up or top-down, or a padded 24-bit
// form. A device context holds a selected surface, a stretch mode and the
// drawing state. Blits and stretches are plain code over pixel memory.
// Coordinates on a device context are always top-down (y 0 is the top row).
namespace gdi {

using COLORREF = uint32_t; // 0x00BBGGRR

enum StretchMode : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };

// Raster operations (ternary codes).
enum Rop : uint32_t {
    SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
    SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, NOTSRCERASE = 0x001100A6, MERGECOPY = 0x00C000CA,
    MERGEPAINT = 0x00BB0226, PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062,
};

struct RECT {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The 40-byte bitmap information header.
struct BITMAPINFOHEADER {
    int32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0; // positive: bottom-up rows; negative: top-down
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 32;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// A surface. bits() points at stored row 0.
class Bitmap {
public:
    // Throws std::bad_alloc when the memory cannot be had. Pixels start at 0,
    // or, Overwritten, undefined until the caller has written every one.
    Bitmap(int width, int height, int bitsPerPixel, bool bottomUp,
           PixelMemory::Contents contents = PixelMemory::Contents::Zeroed);
    // A copy of other's pixels.
    Bitmap(const Bitmap &other);
    struct SharePixels {};
    // A surface over other's pixel memory, which lives as long as either
    // surface does: what is drawn on one shows on the other.
    Bitmap(const Bitmap &other, SharePixels);
    Bitmap &operator=(const Bitmap &) = delete;
    int width() const { return width_; }
    int height() const { return height_; }
    int bitsPerPixel() const { return bpp_; }
    bool bottomUp() const { return bottomUp_; }
    int stride() const { return stride_; }
    uint8_t *bits() { return memory_->get(); }
    const uint8_t *bits() const { return memory_->get(); }
    size_t byteSize() const { return memory_->size(); }
    // The row y counted from the top as shown.
    uint8_t *scanLine(int y) { return bits() + size_t(storedRow(y)) * stride_; }
    const uint8_t *scanLine(int y) const { return bits() + size_t(storedRow(y)) * stride_; }
    int storedRow(int y) const { return bottomUp_ ? height_ - 1 - y : y; }
    // Pixel at (x, y top-down) as 0x00RRGGBB in memory order B,G,R,X read little-endian.
    uint32_t pixel(int x, int y) const;
    void setPixel(int x, int y, uint32_t bgrx);

private:
    int width_, height_, bpp_;
    bool bottomUp_;
    int stride_;
    std::shared_ptr<PixelMemory> memory_;
    void allocate(size_t bytes, PixelMemory::Contents contents);
};

struct Brush {
    COLORREF color = 0;
};

struct Pen {
    int style = 0; // 0 solid, 1 dash, 2 dot, 5 null
    int width = 1;
    COLORREF color = 0;
};

class DC {
public:
    Bitmap *bitmap = nullptr;   // the selected surface (never null while the DC lives)
    int stretchMode = BLACKONWHITE;
    Brush *brush = nullptr;     // null: the stock white brush
    Pen *pen = nullptr;         // null: the stock black pen
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = 2;             // 1 transparent, 2 opaque
    Bitmap stock{1, 1, 32, true};
};

using HDC = DC *;
using HBITMAP = Bitmap *;
using HBRUSH = Brush *;
using HPEN = Pen *;

// Converts a 0x00BBGGRR colour to a pixel value (B | G << 8 | R << 16).
inline uint32_t colorToPixel(COLORREF c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF pixelToColor(uint32_t p)
{
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

HDC CreateCompatibleDC(HDC reference);
bool DeleteDC(HDC dc);
// 32- or 24-bit surface from a header; *bits receives the pixel memory.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFOHEADER &header, void **bits);
// A surface over the pixel memory of source (Bitmap::SharePixels).
HBITMAP CreateSharedBitmap(HBITMAP source);
// A 32-bit top-down surface.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Selects a surface; returns the one selected before.
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
HBRUSH SelectObject(HDC dc, HBRUSH brush);
HPEN SelectObject(HDC dc, HPEN pen);
bool DeleteObject(HBITMAP bitmap);
bool DeleteObject(HBRUSH brush);
bool DeleteObject(HPEN pen);
HBITMAP GetCurrentBitmap(HDC dc);

int SetStretchBltMode(HDC dc, int mode); // returns the previous mode
int GetStretchBltMode(HDC dc);

bool BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, uint32_t rop);
// Negative extents mirror; source and target may be one surface.
bool StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, uint32_t rop);
bool PatBlt(HDC dst, int x, int y, int width, int height, uint32_t rop);

HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int style, int width, COLORREF color);
int FillRect(HDC dc, const RECT &rect, HBRUSH brush);
COLORREF GetPixel(HDC dc, int x, int y);       // 0xFFFFFFFF outside
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);

// A QImage over a surface's memory (stored rows) and the transform that maps
// top-down coordinates onto it, for drawing lines, shapes and text.
QImage storedImage(HBITMAP bitmap);
QTransform topDownTransform(HBITMAP bitmap);
// A top-down copy of the surface's pixels.
QImage toImage(HBITMAP bitmap);

} // namespace gdi
