#pragma once
#include "platform/gdi/Gdi.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace gdi {
class StdPicture;
}

// A byte view over a picture's pixel memory, given out by CDIBb::MapArray:
// elements 0 to size - 1, element 0 the first byte of stored row 0.
struct ByteArrayView {
    uint8_t *data = nullptr;
    size_t size = 0;
    uint8_t &operator[](size_t i) const { return data[i]; }
    bool empty() const { return data == nullptr; }
};

// A 24-bit picture: rows bottom-up, each padded to a multiple of four bytes,
// kept selected into a memory device context of its own. Besides drawing it
// carries a set of pixel effects that work on the pixel memory directly.
// Independent of the 32-bit picture classes.
class CDIBb {
public:
    // The last failure reported by Create or Clone (number 0: none).
    struct Report {
        int number = 0;
        QString description;
    };

    CDIBb() = default;
    ~CDIBb();
    CDIBb(const CDIBb &) = delete;
    CDIBb &operator=(const CDIBb &) = delete;

    // A black picture. When the memory cannot be had, reports 825 and the
    // picture keeps the asked-for size without a bitmap.
    void Create(int32_t W, int32_t H);
    // Copies a picture object, scaled to this picture's size, or at its own
    // size with FitSize. Without a bitmap reports -1 and copies nothing.
    void Clone(const gdi::StdPicture &pic, bool FitSize = false);
    void CloneHDC(gdi::HDC theHDC, uint32_t dwRop, int32_t X = 0, int32_t Y = 0);
    void PaintTo(gdi::HDC toDC, int32_t atX, int32_t atY, uint32_t dwRop);
    // Ratio in percent: 100 draws at the same size.
    void PaintZoom(gdi::HDC toDC, int32_t atX, int32_t atY, int32_t Ratio, uint32_t dwRop);
    void Cls();

    int32_t RGBSize() const;
    int32_t Width() const { return header_.biWidth; }
    int32_t Height() const { return header_.biHeight; }
    // Lays the byte view over the pixel memory; returns the stride (0 and an
    // empty view without a bitmap).
    int32_t MapArray(ByteArrayView &A);
    void UnMapArray(ByteArrayView &A);
    gdi::HDC hdc() const { return hDC_; }
    bool hasBitmap() const { return hDIB_ != nullptr; }
    const Report &lastReport() const { return report_; }

    // Effects: each changes the picture in place in one pass; none does
    // anything without a bitmap.
    void ShiftColors(int32_t addRed, int32_t addGreen, int32_t addBlue);
    void ShiftColorsEx(int32_t addRed, int32_t addGreen, int32_t addBlue, gdi::COLORREF ExCol);
    void ExchangeRGB(int32_t Oper);
    void RotatePic();
    void FlipHorZ();
    void PrintTxt(const QString &theText, int32_t X, int32_t Y);
    void MakeEmboss(int32_t embFactor, bool Extended, bool useGreyscale = false);
    void FastRot();
    void Greyscale();
    void Brightness(int32_t bValue);
    void FlipVert();
    void InvertColors();
    void FilterOutColors(bool red, bool green, bool blue);
    void ScanLines(uint8_t Percent);
    void Monochrome(uint8_t Threshold);
    void DynamicBlur(uint8_t bFormat, uint8_t Strength);
    void FastBlur();
    void AlphaBlend(CDIBb &dibToBlend, int32_t atX, int32_t atY, int32_t Visibility, gdi::COLORREF ExCol);
    void Sharpen();
    void Flame();
    void Freeze(bool Strong);
    void Brown();
    void Aqua();
    void NightShade();
    void PurpleStain();
    void Spooky();
    void Psycho();

    // The rectangle PrintTxt last drew into.
    const gdi::RECT &textRect() const { return textRect_; }

private:
    void release();
    static uint8_t ClampByte(int32_t v) { return v > 255 ? 255 : v < 0 ? 0 : uint8_t(v); }
    // Maps the pixel memory and runs f(view, stride); nothing without a bitmap.
    template <class F>
    void withBits(F f);
    // Runs f(B, G, R) on every pixel in sequence order.
    template <class F>
    void eachPixel(F f);
    // Runs f(pixel, pixel k further on) along the pixel sequence, first to
    // last, in place: later steps see what earlier ones wrote.
    template <class F>
    void eachAhead(int64_t k, F f);
    // Runs f(target, source, p) for every pixel p of the sequence whose eight
    // neighbours lie in it; source reads a copy taken before the pass.
    template <class F>
    void eachInner(F f);

    gdi::HDC hDC_ = nullptr;
    uint8_t *bits_ = nullptr;
    gdi::BITMAPINFOHEADER header_{40, 0, 0, 1, 24, 0, 0, 0, 0, 0, 0};
    gdi::HBITMAP hOldDIB_ = nullptr;
    gdi::HBITMAP hDIB_ = nullptr;
    gdi::RECT textRect_;
    ByteArrayView *holder_ = nullptr;
    Report report_;
};
