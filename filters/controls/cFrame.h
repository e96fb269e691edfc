#pragma once
#include "platform/gdi/Gdi.h"

#include <array>
#include <cstdint>

// The canvas's crop frame: a rectangle in picture pixels kept inside the
// picture, scaled to view pixels for drawing and outlined with a striped
// black-and-white pattern. Rectangles have exclusive right and bottom edges.
class cFrame {
public:
    cFrame();

    void Init(int x1, int y1, int x2, int y2);
    void Clear();
    void SetFrameRect(int x1, int y1, int x2, int y2, bool CropMain = false);
    void Crop();
    void Offset(int dX, int dy);
    void PaintToDC(gdi::HDC hdc, int xOffset = 0, int yOffset = 0) const;
    void RotateBrush();
    bool GetFrameRect(int &x1, int &y1, int &x2, int &y2, bool Scaled = false) const;
    bool IsFrameEmpty() const;
    bool IsPointInFrame(int X, int Y) const;
    float ScaleFactor() const { return scale_; }
    void setScaleFactor(float Factor);

    int brushIndex() const { return brush_; }
    // Row j of pattern brush k (the low byte holds the eight pixels).
    uint8_t patternRow(int k, int j) const { return patterns_[size_t(k)][size_t(j)]; }

private:
    static void NormalizeRect(gdi::RECT &r);
    void ScaleFrameRect();

    gdi::RECT bounds_{}, frame_{}, scaled_{};
    float scale_ = 1.0f;
    std::array<std::array<uint8_t, 8>, 8> patterns_{};
    int brush_ = 0;
};
