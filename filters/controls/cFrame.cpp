/*
 * Keeps the crop frame twice: as frame_ in picture pixels and as scaled_ in view pixels, which
 * ScaleFrameRect recomputes after every change to the frame or the scale. bounds_, set by Init, is
 * the rectangle that Crop, and SetFrameRect with CropMain, clip against. PaintToDC outlines
 * scaled_ with pattern brush_, and RotateBrush steps brush_ through the eight patterns built in
 * the constructor.
 */
#include "filters/controls/cFrame.h"

#include "platform/forms/Numbers.h"

#include <algorithm>

namespace {

bool isEmpty(const gdi::RECT &r)
{
    return r.Right <= r.Left || r.Bottom <= r.Top;
}

// The platform's rectangle intersection: empty (all 0) when they do not meet.
gdi::RECT intersect(const gdi::RECT &a, const gdi::RECT &b)
{
    gdi::RECT r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom)};
    // If either input is empty or they do not overlap, the result is the all-zero rectangle, which
    // IsFrameEmpty reports as empty.
    if (isEmpty(a) || isEmpty(b) || isEmpty(r))
        return gdi::RECT{};
    return r;
}

constexpr uint8_t kBaseRows[8] = {0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99};

} // namespace

cFrame::cFrame()
{
    // Pattern k is the base rows rotated up by k, so patterns_[1][0] is kBaseRows[1]; each
    // RotateBrush call therefore shifts the outline's pattern by one row.
    for (int k = 0; k < 8; ++k)
        for (int j = 0; j < 8; ++j)
            patterns_[size_t(k)][size_t(j)] = kBaseRows[(j + k) % 8];
}

void cFrame::Init(int x1, int y1, int x2, int y2)
{
    bounds_ = {x1, y1, x2, y2};
    frame_ = {};
    scaled_ = {};
}

void cFrame::Clear()
{
    frame_ = {};
    scaled_ = {};
}

void cFrame::SetFrameRect(int x1, int y1, int x2, int y2, bool CropMain)
{
    frame_ = {x1, y1, x2, y2};
    // Corners may come in any order: (10, 5, 2, 1) becomes (2, 1, 10, 5).
    NormalizeRect(frame_);
    if (CropMain)
        frame_ = intersect(frame_, bounds_);
    ScaleFrameRect();
}

void cFrame::Crop()
{
    frame_ = intersect(frame_, bounds_);
    ScaleFrameRect();
}

void cFrame::Offset(int dX, int dy)
{
    // Nothing is clipped here; a frame moved past the picture stays there until Crop.
    frame_.Left += dX;
    frame_.Right += dX;
    frame_.Top += dy;
    frame_.Bottom += dy;
    ScaleFrameRect();
}

void cFrame::PaintToDC(gdi::HDC hdc, int xOffset, int yOffset) const
{
    if (IsFrameEmpty() || !hdc || !hdc->bitmap)
        return;
    const gdi::COLORREF oldBk = hdc->bkColor, oldText = hdc->textColor;
    hdc->bkColor = 0xFFFFFF;
    hdc->textColor = 0;
    const gdi::RECT r{scaled_.Left + xOffset, scaled_.Top + yOffset, scaled_.Right + xOffset,
                      scaled_.Bottom + yOffset};
    if (!isEmpty(r)) {
        gdi::Bitmap &bm = *hdc->bitmap;
        const auto &pattern = patterns_[size_t(brush_)];
        // Pattern bits of 1 take the background colour (white) and bits of 0 the text colour
        // (black); both DC colours are restored before returning.
        const uint32_t set = gdi::colorToPixel(hdc->bkColor), clear = gdi::colorToPixel(hdc->textColor);
        // The pattern is laid from the device context's origin.
        auto plot = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= bm.width() || y >= bm.height())
                return;
            // The double modulo keeps negative coordinates in 0 ... 7: x = -3 gives 5, so the
            // pixel reads bit 7 - 5 = 2 of the row.
            const uint8_t row = pattern[size_t(((y % 8) + 8) % 8)];
            const bool bit = (row >> (7 - ((x % 8) + 8) % 8)) & 1;
            bm.setPixel(x, y, bit ? set : clear);
        };
        // Only the one-pixel border is drawn: the full top and bottom rows, then the sides between
        // them.
        for (int x = r.Left; x < r.Right; ++x) {
            plot(x, r.Top);
            plot(x, r.Bottom - 1);
        }
        for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
            plot(r.Left, y);
            plot(r.Right - 1, y);
        }
    }
    hdc->bkColor = oldBk;
    hdc->textColor = oldText;
}

void cFrame::RotateBrush()
{
    brush_ = (brush_ + 1) % 8;
}

bool cFrame::GetFrameRect(int &x1, int &y1, int &x2, int &y2, bool Scaled) const
{
    // An empty frame leaves the outputs untouched.
    if (IsFrameEmpty())
        return false;
    const gdi::RECT &r = Scaled ? scaled_ : frame_;
    x1 = r.Left;
    y1 = r.Top;
    x2 = r.Right;
    y2 = r.Bottom;
    return true;
}

bool cFrame::IsFrameEmpty() const
{
    return isEmpty(frame_);
}

bool cFrame::IsPointInFrame(int X, int Y) const
{
    return X >= frame_.Left && X < frame_.Right && Y >= frame_.Top && Y < frame_.Bottom;
}

void cFrame::setScaleFactor(float Factor)
{
    // A zero or negative factor becomes 0.001, so scaled_ always has a defined value.
    scale_ = Factor < 0.001f ? 0.001f : Factor;
    ScaleFrameRect();
}

void cFrame::NormalizeRect(gdi::RECT &r)
{
    if (r.Bottom < r.Top)
        std::swap(r.Top, r.Bottom);
    if (r.Right < r.Left)
        std::swap(r.Left, r.Right);
}

void cFrame::ScaleFrameRect()
{
    const double f = scale_;
    // Each edge is multiplied by the factor and rounded with forms::roundEven: (3, 3, 7, 7) at
    // factor 2 gives (6, 6, 14, 14).
    scaled_ = {forms::roundEven(frame_.Left * f), forms::roundEven(frame_.Top * f), forms::roundEven(frame_.Right * f),
               forms::roundEven(frame_.Bottom * f)};
}
