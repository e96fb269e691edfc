/*
 * Paints one look of a chameleonButton into its back buffer. paint binds a painter object to the
 * button, fills the whole surface with the face colour and then hands control to the routine for
 * buttonType_. Each style routine combines the primitives below, which write straight into the
 * button's surface_ clipped to W×H, and calls back into the button's DrawCaption for the caption
 * and pictures. The styles read the button's colours c_, its text and focus rectangles and its
 * hover, focus and default flags as they stand, so these must already match the current size and
 * scheme. Styles 4 and 14 briefly change button state around their caption call.
 */
#include "controls/chameleonButtonStyles.h"

#include "controls/chameleonButton.h"
#include "platform/forms/Numbers.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

// Colours are kept as 0x00BBGGRR with red in the low byte, so 0x0000FF becomes qRgb(255, 0, 0);
// qRgb also sets alpha to 255.
inline QRgb toRgb(uint32_t c)
{
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

// W and H are copied from the button's w_ and h_ once, so a painter serves a single size; paint
// builds a fresh one on every call.
chameleonButtonStyles::chameleonButtonStyles(chameleonButton &button)
    : b_(button), W(button.w_), H(button.h_)
{
}

void chameleonButtonStyles::paint(chameleonButton &button, ButtonLook look)
{
    using Painter = void (chameleonButtonStyles::*)(ButtonLook);
    // Indexed by the style number. Slot 0 and slot 10 are null, and styles 7 and 8 share one
    // routine, which tells them apart through buttonType_.
    static constexpr Painter kPainters[] = {
        nullptr,
        &chameleonButtonStyles::style1,
        &chameleonButtonStyles::style2,
        &chameleonButtonStyles::style3,
        &chameleonButtonStyles::style4,
        &chameleonButtonStyles::style5,
        &chameleonButtonStyles::style6,
        &chameleonButtonStyles::style7And8,
        &chameleonButtonStyles::style7And8,
        &chameleonButtonStyles::style9,
        nullptr, // style 10: the face only
        &chameleonButtonStyles::style11,
        &chameleonButtonStyles::style12,
        &chameleonButtonStyles::style13,
        &chameleonButtonStyles::style14,
    };
    chameleonButtonStyles p(button);
    p.fill(0, 0, p.W, p.H, button.c_.face);
    const int style = button.buttonType_;
    // An out-of-range style or a null slot leaves only the face fill from the line above.
    if (style > 0 && style < int(std::size(kPainters)) && kPainters[style])
        (p.*kPainters[style])(look);
}

// ---- the styles -------------------------------------------------------------

void chameleonButtonStyles::style1(ButtonLook look)
{
    // The frame is inset by one pixel so that the dark outline drawn after the switch takes the
    // outermost ring. Pressed swaps highlight and shadow to sink the bevel.
    const auto &c = b_.c_;
    switch (look) {
    case ButtonLook::Normal:
        captionHover();
        frame(c.highlight, c.shadow, c.highlight, c.shadow, true, false);
        break;
    case ButtonLook::Pressed:
        caption(2);
        frame(c.shadow, c.highlight, c.shadow, c.highlight, true, false);
        break;
    case ButtonLook::Disabled:
        caption(3);
        frame(c.highlight, c.shadow, c.highlight, c.shadow, true, false);
        break;
    }
    outline(0, 0, W, H, c.darkShadow);
    // A disabled button never shows the focus rectangle, even when it has focus.
    if (look != ButtonLook::Disabled)
        focus();
}

void chameleonButtonStyles::style2(ButtonLook look)
{
    const auto &c = b_.c_;
    // The default-button marks appear only while the focus rectangle is enabled.
    const bool asDefault = b_.showFocusRect_ && b_.displayAsDefault_;
    switch (look) {
    case ButtonLook::Normal:
        captionHover();
        if (asDefault) {
            frame(c.highlight, c.darkShadow, c.light, c.shadow, true, false);
            focus();
            // The inset frame leaves the outer ring free for this dark outline.
            outline(0, 0, W, H, c.darkShadow);
        } else {
            frame(c.highlight, c.darkShadow, c.light, c.shadow, false, false);
        }
        break;
    case ButtonLook::Pressed:
        caption(2);
        if (asDefault) {
            // In the pressed default look the bevel is replaced by two flat outlines.
            outline(0, 0, W, H, c.darkShadow);
            outline(1, 1, W - 2, H - 2, c.shadow);
            focus();
        } else {
            frame(c.darkShadow, c.highlight, c.shadow, c.light, false, false);
        }
        break;
    case ButtonLook::Disabled:
        caption(3);
        frame(c.highlight, c.darkShadow, c.light, c.shadow, false, false);
        break;
    }
}

void chameleonButtonStyles::style3(ButtonLook look)
{
    const auto &c = b_.c_;
    switch (look) {
    case ButtonLook::Normal:
        // The step is 25/H per row, so the darkening totals about 25 at any height. With H = 25, d
        // = 1 and row i is shaded by -i.
        gradient(float(25.0 / H), false, c.raisedFace, true);
        captionHover();
        outline(0, 0, W, H, 0x733C00);
        corners(1, 0x7B4D10);
        style3Bevel();
        break;
    case ButtonLook::Pressed: {
        // The pressed face is the raised face darkened proportionally by 32, and its gradient runs
        // up from the bottom.
        const uint32_t b = pshift(c.raisedFace, -32);
        gradient(float(25.0 / H), true, b, true);
        caption(2);
        outline(0, 0, W, H, 0x733C00);
        corners(1, 0x7B4D10);
        line(2, H - 2, W - 2, H - 2, pshift(b, 16));
        line(1, H - 3, W - 2, H - 3, pshift(b, 10));
        line(W - 2, 2, W - 2, H - 2, pshift(b, 5));
        line(W - 3, 3, W - 3, H - 3, c.raisedFace);
        line(2, 1, W - 2, 1, pshift(b, -32));
        line(1, 2, W - 2, 2, pshift(b, -24));
        line(1, 2, 1, H - 2, pshift(b, -32));
        line(2, 2, 2, H - 2, pshift(b, -22));
        break;
    }
    case ButtonLook::Disabled:
        // The disabled look repaints the whole face, replacing the face fill that paint made.
        fill(0, 0, W, H, pshift(c.raisedFace, -24));
        caption(5);
        outline(0, 0, W, H, pshift(c.raisedFace, -84));
        corners(1, pshift(c.raisedFace, -72));
        break;
    }
}

// The bevel of style 3's normal look: warm under the pointer, blue with the
// focus (or as the default button), shaded from the face otherwise.
void chameleonButtonStyles::style3Bevel()
{
    const uint32_t rf = b_.c_.raisedFace;
    // The checks run in order: hover wins over focus or default, and those win over the plain
    // shaded bevel.
    if (b_.isOver_) {
        outline(1, 2, W - 2, H - 4, 0x31B2FF);
        line(2, H - 2, W - 2, H - 2, 0x0096E7);
        line(2, 1, W - 2, 1, 0xCEF3FF);
        line(1, 2, W - 1, 2, 0x8CDBFF);
        line(2, 3, 2, H - 3, 0x6BCBFF);
        line(W - 3, 3, W - 3, H - 3, 0x6BCBFF);
    } else if (b_.showFocusRect_ && (b_.hasFocus_ || b_.displayAsDefault_)) {
        outline(1, 2, W - 2, H - 4, 0xE7AE8C);
        line(2, H - 2, W - 2, H - 2, 0xEF826B);
        line(2, 1, W - 2, 1, 0xFFE7CE);
        line(1, 2, W - 1, 2, 0xF7D7BD);
        line(2, 3, 2, H - 3, 0xF0D1B5);
        line(W - 3, 3, W - 3, H - 3, 0xF0D1B5);
    } else {
        line(2, H - 2, W - 2, H - 2, pshift(rf, -48));
        line(1, H - 3, W - 2, H - 3, pshift(rf, -32));
        line(W - 2, 2, W - 2, H - 2, pshift(rf, -36));
        line(W - 3, 3, W - 3, H - 3, pshift(rf, -24));
        line(2, 1, W - 2, 1, pshift(rf, 16));
        line(1, 2, W - 2, 2, pshift(rf, 10));
        line(1, 2, 1, H - 2, pshift(rf, -5));
        line(2, 3, 2, H - 3, pshift(rf, -10));
    }
}

void chameleonButtonStyles::style4(ButtonLook look)
{
    auto &c = b_.c_;
    if (look == ButtonLook::Pressed) {
        const uint32_t s16 = shift(c.shadow, -16), s32 = shift(c.shadow, -32), s64 = shift(c.shadow, -64);
        fill(1, 1, W - 2, H - 2, s16);
        // The caption's effect is cut from the pressed face.
        c.raisedFace = s16;
        caption(2);
        c.raisedFace = shift(c.face, 48);
        outline(0, 0, W, H, c.darkShadow);
        outline(1, 1, W - 2, H - 2, s64);
        outline(2, 2, W - 4, H - 4, s32);
        pixel(2, 2, s64);
        pixel(3, 3, s32);
        corners(1, c.darkShadow);
        line(W - 3, 1, W - 3, H - 3, c.shadow);
        line(1, H - 3, W - 2, H - 3, c.shadow);
        pixel(W - 4, H - 4, c.shadow);
        line(W - 2, 3, W - 2, H - 2, s16);
        line(3, H - 2, W - 2, H - 2, s16);
        line(W - 2, H - 3, W - 4, H - 1, s32);
        pixel(2, H - 2, s32);
        pixel(W - 2, 2, s32);
        return;
    }
    // Normal and disabled share this light fill and bevel; only the caption state differs.
    fill(1, 1, W - 2, H - 2, c.light);
    if (look == ButtonLook::Normal)
        captionHover();
    else
        caption(3);
    outline(0, 0, W, H, c.darkShadow);
    corners(1, c.darkShadow);
    line(1, 2, 2, 0, c.face);
    line(3, 2, W - 3, 2, c.highlight);
    line(2, 2, 2, H - 3, c.highlight);
    pixel(3, 3, c.highlight);
    line(W - 3, 1, W - 3, H - 3, c.face);
    line(1, H - 3, W - 3, H - 3, c.face);
    pixel(W - 4, H - 4, c.face);
    line(W - 2, 2, W - 2, H - 2, c.shadow);
    line(2, H - 2, W - 2, H - 2, c.shadow);
    pixel(W - 3, H - 3, c.shadow);
}

void chameleonButtonStyles::style5(ButtonLook look)
{
    const auto &c = b_.c_;
    // Style 5 marks the focus around the caption.
    auto focus5 = [&] {
        if (b_.hasFocus_ && b_.showFocusRect_)
            outline(b_.textRect_.Left - 2, b_.textRect_.Top - 1, b_.textW_ + 4, b_.textH_ + 2, 0xCC9999);
    };
    switch (look) {
    case ButtonLook::Normal:
        // The fill reaches W and H from (1, 1) and is clipped to the surface.
        fill(1, 1, W - 1, H - 1, shift(c.face, 12));
        captionHover();
        outline(1, 1, W - 1, H - 1, c.highlight);
        outline(0, 0, W - 1, H - 1, shift(c.shadow, -26));
        pixel(1, H - 2, shift(c.shadow, 26));
        pixel(W - 2, 1, shift(c.shadow, 26));
        focus5();
        break;
    case ButtonLook::Pressed:
        fill(1, 1, W - 2, H - 2, shift(c.shadow, 16));
        outline(0, 0, W - 1, H - 1, shift(c.shadow, -26));
        line(W - 1, 1, W - 1, H, c.highlight);
        line(1, H - 1, W - 1, H - 1, c.highlight);
        // The pressed look draws only the text, in the hover colour at the unpressed text
        // rectangle, and skips DrawCaption.
        b_.drawText(b_.textRect_, c.hoverText);
        focus5();
        break;
    case ButtonLook::Disabled:
        caption(4);
        outline(0, 0, W, H, c.shadow);
        break;
    }
}

void chameleonButtonStyles::style6(ButtonLook look)
{
    const auto &c = b_.c_;
    // Style 6 uses the light colour lifted by 8 in place of the highlight.
    const uint32_t lc = shift(c.light, 8);
    switch (look) {
    case ButtonLook::Normal:
        captionHover();
        frame(lc, c.shadow, lc, c.shadow, false, false);
        focus();
        break;
    case ButtonLook::Pressed:
        caption(2);
        frame(c.shadow, lc, c.shadow, lc, false, false);
        focus();
        break;
    case ButtonLook::Disabled:
        caption(4);
        frame(lc, c.shadow, lc, c.shadow, false, false);
        break;
    }
}

// Style 7 keeps its flat frame; style 8 shows it only under the pointer.
void chameleonButtonStyles::style7And8(ButtonLook look)
{
    const auto &c = b_.c_;
    const bool alwaysFramed = b_.buttonType_ == 7;
    switch (look) {
    case ButtonLook::Normal:
        captionHover();
        if (alwaysFramed || b_.isOver_)
            frame(c.highlight, c.shadow, 0, 0, false, true);
        focus();
        break;
    case ButtonLook::Pressed:
        caption(2);
        frame(c.shadow, c.highlight, 0, 0, false, true);
        focus();
        break;
    case ButtonLook::Disabled:
        caption(3);
        // A disabled style 8 keeps no frame at all.
        if (alwaysFramed)
            frame(c.highlight, c.shadow, 0, 0, false, true);
        break;
    }
}

void chameleonButtonStyles::style9(ButtonLook look)
{
    const auto &c = b_.c_;
    switch (look) {
    case ButtonLook::Normal:
        if (b_.isOver_)
            fill(1, 1, W, H, c.accentFill);
        captionHover();
        if (b_.isOver_)
            outline(0, 0, W, H, c.accent);
        focus();
        break;
    case ButtonLook::Pressed:
        // The pressed fill needs the pointer over the button. Scheme 2 darkens accentFill by 32,
        // and the other schemes blend the accent with LightenBlend(…, 128).
        if (b_.isOver_)
            fill(0, 0, W, H,
                 b_.colorScheme_ == 2 ? shift(c.accentFill, -32) : chameleonButton::LightenBlend(c.accent, 128));
        caption(2);
        outline(0, 0, W, H, c.accent);
        focus();
        break;
    case ButtonLook::Disabled:
        caption(4);
        break;
    }
}

// Style 11 shows what lies under it on the parent.
void chameleonButtonStyles::style11(ButtonLook look)
{
    // The parent's captured backdrop covers the face fill. With no backdrop captured, the plain
    // face stays.
    if (!b_.backdrop_.isNull()) {
        QPainter p(&b_.surface_);
        p.drawImage(0, 0, b_.backdrop_);
    }
    switch (look) {
    case ButtonLook::Normal:
        captionHover();
        focus();
        break;
    case ButtonLook::Pressed:
        caption(2);
        focus();
        break;
    case ButtonLook::Disabled:
        caption(3);
        break;
    }
}

void chameleonButtonStyles::style12(ButtonLook look)
{
    const auto &c = b_.c_;
    switch (look) {
    case ButtonLook::Normal:
        captionHover();
        // Style 12 shows its raised frame only under the pointer, and its sunken frame when
        // pressed.
        if (b_.isOver_)
            frame(c.highlight, c.darkShadow, c.light, c.shadow, false, false);
        focus();
        break;
    case ButtonLook::Pressed:
        caption(2);
        frame(c.darkShadow, c.highlight, c.shadow, c.light, false, false);
        focus();
        break;
    case ButtonLook::Disabled:
        caption(3);
        break;
    }
}

void chameleonButtonStyles::style13(ButtonLook look)
{
    const auto &c = b_.c_;
    switch (look) {
    case ButtonLook::Normal:
        // The ellipse border darkens from the face to the shadow under the pointer.
        ellipse(b_.isOver_ ? c.shadow : c.face, c.face);
        captionHover();
        break;
    case ButtonLook::Pressed:
        ellipse(c.darkShadow, shift(c.face, -32));
        caption(2);
        break;
    case ButtonLook::Disabled:
        caption(3);
        break;
    }
}

void chameleonButtonStyles::style14(ButtonLook look)
{
    const auto &c = b_.c_;
    const auto frame14 = [&] {
        outline(0, 0, W, H, shift(c.shadow, -50));
        outline(1, 1, W - 2, H - 2, shift(c.face, -9));
        fill(2, 2, W - 4, 2, c.highlight);
        fill(2, 4, 2, H - 6, c.highlight);
    };
    switch (look) {
    case ButtonLook::Normal:
        // Under the pointer the face is flat light. Otherwise it gets a 58/H gradient from the
        // highlight, so the total shading is about 58 at any height.
        if (b_.isOver_)
            fill(0, 0, W, H, c.light);
        else
            gradient(float(58.0 / H), false, c.highlight, false);
        if (b_.displayAsDefault_) {
            // The default button's caption is bold.
            b_.boldCaption_ = true;
            b_.CalcTextRects();
            captionHover();
            b_.boldCaption_ = false;
            b_.CalcTextRects();
        } else {
            captionHover();
        }
        frame14();
        focus();
        break;
    case ButtonLook::Pressed:
        // The fill starts at (1, 1) and is clipped at W and H, so the outline drawn next covers
        // its edge.
        fill(1, 1, W, H, shift(c.face, -9));
        outline(0, 0, W, H, shift(c.shadow, -48));
        line(2, H - 2, W - 2, H - 2, c.highlight);
        line(W - 2, 2, W - 2, H - 1, c.highlight);
        caption(7);
        focus();
        break;
    case ButtonLook::Disabled:
        gradient(float(58.0 / H), false, c.highlight, false);
        frame14();
        caption(6);
        break;
    }
}

// ---- the caption --------------------------------------------------------------

void chameleonButtonStyles::caption(int state)
{
    // State numbers belong to the button's DrawCaption; these styles pass 2 for pressed and 3 to 7
    // for their own disabled or pressed variants.
    b_.DrawCaption(state);
}

void chameleonButtonStyles::captionHover()
{
    // The caption takes state 1 while the pointer is over the button and state 0 otherwise.
    b_.DrawCaption(b_.isOver_ ? 1 : 0);
}

// ---- primitives -------------------------------------------------------------

uint32_t chameleonButtonStyles::shift(uint32_t c, int v) const
{
    return chameleonButton::ShiftColor(c, v, false, b_.softBevel_);
}

uint32_t chameleonButtonStyles::pshift(uint32_t c, int v) const
{
    return chameleonButton::ShiftColor(c, v, true, b_.softBevel_);
}

void chameleonButtonStyles::fill(int x, int y, int w, int h, uint32_t c)
{
    // The rectangle is clamped to the surface. std::max(x0, x1) makes the row range empty when the
    // rectangle lies wholly outside, for example x = W + 5 gives x0 = W + 5 and x1 = W.
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(W, x + w), y1 = std::min(H, y + h);
    const QRgb p = toRgb(c);
    for (int yy = y0; yy < y1; ++yy) {
        // Rows are written as QRgb words, so surface_ must hold 32 bits per pixel.
        auto *row = reinterpret_cast<QRgb *>(b_.surface_.scanLine(yy));
        std::fill(row + x0, row + std::max(x0, x1), p);
    }
}

void chameleonButtonStyles::outline(int x, int y, int w, int h, uint32_t c)
{
    // A zero or negative size draws nothing. With w = 1 the left and right fills hit the same
    // column.
    if (w <= 0 || h <= 0)
        return;
    fill(x, y, w, 1, c);
    fill(x, y + h - 1, w, 1, c);
    fill(x, y, 1, h, c);
    fill(x + w - 1, y, 1, h, c);
}

void chameleonButtonStyles::pixel(int x, int y, uint32_t c)
{
    // Coordinates outside the surface are ignored, which lets the styles pass edges such as W or H
    // freely.
    if (x >= 0 && y >= 0 && x < W && y < H)
        b_.surface_.setPixel(x, y, toRgb(c));
}

// A one-pixel line; the end point is not drawn.
void chameleonButtonStyles::line(int x1, int y1, int x2, int y2, uint32_t c)
{
    // This is Bresenham's integer error walk. The loop stops on reaching (x2, y2), so the end
    // pixel is left out. line(0, 5, 3, 5) sets x = 0, 1, 2, and equal end points draw nothing.
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    while (x != x2 || y != y2) {
        pixel(x, y, c);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void chameleonButtonStyles::corners(int inset, uint32_t c)
{
    // The inset is measured from every edge; corners(1, c) marks (1, 1) and (W-2, H-2) among
    // others.
    pixel(inset, inset, c);
    pixel(inset, H - 1 - inset, c);
    pixel(W - 1 - inset, inset, c);
    pixel(W - 1 - inset, H - 1 - inset, c);
}

void chameleonButtonStyles::ellipse(uint32_t pen, uint32_t brush)
{
    QPainter p(&b_.surface_);
    // The 2-pixel pen on a rectangle inset by one keeps the border inside the surface.
    p.setPen(QPen(QColor(toRgb(pen)), 2));
    p.setBrush(QColor(toRgb(brush)));
    p.drawEllipse(QRectF(1, 1, W - 2, H - 2));
}

// Outer lines c1 (left, top) and c2 (right, bottom), inner lines c3 and c4
// unless flat; inset starts one pixel in.
void chameleonButtonStyles::frame(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, bool inset, bool flat)
{
    // o is the inset, r the right column and m the bottom row. The left edge runs from the bottom
    // up and the top edge runs left to right, each without its end point, so every edge supplies
    // its own corner.
    const int o = inset ? 1 : 0;
    const int r = W - 1 - o, m = H - 1 - o;
    line(o, m, o, o, c1);
    line(o, o, r, o, c1);
    line(r, o, r, m, c2);
    // The bottom edge ends at o - 1 so that, with the end point excluded, column o is still drawn.
    // With W = 10 and inset on, r = 8 and this line sets x = 8 down to 1.
    line(r, m, o - 1, m, c2);
    if (flat)
        return;
    // The inner ring repeats the pattern one pixel in; its last line ends at o, so it stops at o +
    // 1.
    line(o + 1, m - 1, o + 1, o + 1, c3);
    line(o + 1, o + 1, r - 1, o + 1, c3);
    line(r - 1, o + 1, r - 1, m - 1, c4);
    line(r - 1, m - 1, o, m - 1, c4);
}

// Shaded rows 1..H (or H-1..0 from the bottom) by -d * i.
void chameleonButtonStyles::gradient(float d, bool fromBottom, uint32_t base, bool proportional)
{
    // Rows run from 1 to H. Without fromBottom, row H falls off the surface and row 0 keeps
    // whatever was drawn before. With fromBottom, the rows go H-1 down to 0 and every row is
    // covered.
    for (int i = 1; i <= H; ++i) {
        // The shade of row i is -d·i, rounded by forms::roundEven. With d = 1, row 3 gets a shade
        // of -3.
        const int v = forms::roundEven(-double(d) * i);
        const int y = fromBottom ? H - i : i;
        line(0, y, W, y, proportional ? pshift(base, v) : shift(base, v));
    }
}

// The focus rectangle: a dotted border in the text colour.
void chameleonButtonStyles::focus()
{
    if (!b_.showFocusRect_ || !b_.hasFocus_)
        return;
    const QRect &f = b_.focusRect_;
    const int l = f.left(), t = f.top(), r = f.right(), b = f.bottom();
    // QRect's right() and bottom() are inclusive; an inverted rectangle draws nothing.
    if (r < l || b < t)
        return;
    const uint32_t ink = b_.c_.text;
    // Every other pixel is set, counting from the top-left corner, giving a dotted border in the
    // caption's text colour.
    for (int x = l; x <= r; ++x) {
        if (((x - l) & 1) == 0) {
            pixel(x, t, ink);
            pixel(x, b, ink);
        }
    }
    for (int y = t; y <= b; ++y) {
        if (((y - t) & 1) == 0) {
            pixel(l, y, ink);
            pixel(r, y, ink);
        }
    }
}
