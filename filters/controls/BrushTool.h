#pragma once
#include "engine/PixelView.h"

#include <cstdint>
#include <vector>

class cDIB32;

// Pixels already covered by the current paint stroke, indexed (x, y).
class BoolArray2D {
public:
    void redim(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    bool operator()(int x, int y) const { return cells_[size_t(y) * size_t(width_) + size_t(x)] != 0; }
    void set(int x, int y, bool v) { cells_[size_t(y) * size_t(width_) + size_t(x)] = v ? 1 : 0; }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> cells_;
};

// The brush state, one set for the whole editor: the main window writes the
// mode, kind and colour; the canvas reads them.
extern bool BrushMode;        // the canvas hands the mouse to the brush
extern int32_t BrushKind;     // 0 paint, 1 spray, 2 blur, 3 sharpen
extern int32_t BrushColor;    // paint and spray colour, 0x00BBGGRR
extern BoolArray2D BrushMask; // cells covered by the current paint stroke

// Round dots on a 32-bit top-down buffer. X, Y are the dot centre, Size its
// diameter, Pressure the strength in per cent.
void ResetBrushMask(int Width, int Height);
void PaintBrushDot(cDIB32 &buffer, int X, int Y, int Size, int Pressure, int32_t Color);
void PaintBrushLine(cDIB32 &buffer, int x1, int y1, int x2, int y2, int Size, int Pressure, int32_t Color);
void SprayBrushDot(cDIB32 &buffer, int X, int Y, int Size, int Pressure, int32_t Color);
void SprayBrushLine(cDIB32 &buffer, int x1, int y1, int x2, int y2, int Size, int Pressure, int32_t Color);
void BlurBrushDot(cDIB32 &source, cDIB32 &destination, int X, int Y, int Size, int Pressure);
void SharpenBrushDot(cDIB32 &source, cDIB32 &destination, int X, int Y, int Size, int Pressure);
void MapDIBArray(PixelView &view, cDIB32 &buffer);
