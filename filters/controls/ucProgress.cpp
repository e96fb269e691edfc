/*
 * Draws a progress bar as two filled rectangles inside a QFrame border: the bar in the fore colour
 * from the left of the content area, and the rest in the back colour. computeBar turns the value
 * and maximum into a pixel width. computeRects splits the content area at that width, and
 * paintEvent only fills the two stored rectangles. Because both computations read contentsRect,
 * the border must be applied before them, and a resize recomputes both.
 */
#include "filters/controls/ucProgress.h"

#include "platform/forms/InputCodes.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/SystemColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

ucProgress::ucProgress(QWidget *parent) : QFrame(parent)
{
    // The frame goes first because contentsRect, which computeBar and computeRects read, shrinks
    // by the border's line width.
    applyBorder();
    // Both brushes exist from the start, so a bar made in code paints at once.
    makeForeBrush();
    makeBackBrush();
    computeBar();
    computeRects();
}

void ucProgress::setBorderStyle(int32_t v)
{
    borderStyle_ = v;
    applyBorder();
    computeBar();
    computeRects();
    repaint();
}

void ucProgress::setBackColor(uint32_t v)
{
    backColor_ = v;
    makeBackBrush();
    repaint();
}

void ucProgress::setForeColor(uint32_t v)
{
    foreColor_ = v;
    makeForeBrush();
    repaint();
}

void ucProgress::setMax(int32_t v)
{
    // Values below 1 become 1. The bar's width is not recomputed here, so it follows the new
    // maximum at the next setValue or resize.
    max_ = v < 1 ? 1 : v;
}

void ucProgress::setValue(int32_t v)
{
    value_ = v;
    computeBar();
    // Repaints only when the pixel width moves. With an inner width of 50 and a maximum of 100,
    // value 38 gives 1900 / 100 = 19 and value 39 gives 1950 / 100 = 19, so the second call draws
    // nothing.
    if (barWidth_ != drawnWidth_) {
        drawnWidth_ = barWidth_;
        computeRects();
        repaint();
    }
}

void ucProgress::ReadProperties(const forms::PropertyBag &bag)
{
    // Each key's default here must match the one WriteProperties passes, so that a value left at
    // its default reads back the same.
    borderStyle_ = bag.ReadProperty(QStringLiteral("BorderStyle"), 2).toInt();
    backColor_ = bag.ReadProperty(QStringLiteral("BackColor"), 0x8000000Fu).toUInt();
    foreColor_ = bag.ReadProperty(QStringLiteral("ForeColor"), 0x8000000Du).toUInt();
    max_ = bag.ReadProperty(QStringLiteral("Max"), 100).toInt();
    // A stored maximum of 0 would divide by zero; it starts as 1.
    if (max_ == 0)
        max_ = 1;
    QFrame::setEnabled(bag.ReadProperty(QStringLiteral("Enabled"), true).toBool());
    // The border is applied before the bar, since the bar's width is computed from the content
    // area inside it.
    applyBorder();
    computeBar();
    computeRects();
    makeForeBrush();
    makeBackBrush();
}

void ucProgress::WriteProperties(forms::PropertyBag &bag) const
{
    bag.WriteProperty(QStringLiteral("BorderStyle"), borderStyle_, 2);
    bag.WriteProperty(QStringLiteral("BackColor"), backColor_, 0x8000000Fu);
    bag.WriteProperty(QStringLiteral("ForeColor"), foreColor_, 0x8000000Du);
    bag.WriteProperty(QStringLiteral("Max"), max_, 100);
    bag.WriteProperty(QStringLiteral("Enabled"), isEnabled(), true);
}

void ucProgress::applyBorder()
{
    switch (borderStyle_) {
    case 0:
        setFrameStyle(QFrame::NoFrame);
        break;
    case 1: // static edge: one pixel
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(1);
        break;
    case 2: // client edge: two pixels, sunken
        setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        setLineWidth(2);
        break;
    default:
        break;
    }
}

void ucProgress::computeBar()
{
    const int w = contentsRect().width();
    // A negative maximum read from the store still divides.
    const int64_t m = max_ == 0 ? 1 : max_;
    // The product is formed in double and 64 bits, so a wide bar times a large value does not
    // overflow 32 bits. The division truncates toward zero, and a negative value gives a negative
    // width that the clamp keeps in int32 range.
    const int64_t product = forms::roundEven(double(w) * double(value_));
    const int64_t bar = product / m;
    barWidth_ = static_cast<int32_t>(std::clamp<int64_t>(bar, INT32_MIN, INT32_MAX));
}

void ucProgress::computeRects()
{
    const int w = contentsRect().width(), h = contentsRect().height();
    // Both rectangles are in content coordinates. With a width of 0 the bar rectangle is empty,
    // and a bar wider than the content leaves the rest rectangle with negative width, which
    // paintEvent skips.
    barRect_ = QRect(QPoint(0, 0), QPoint(barWidth_ - 1, h - 1));
    restRect_ = QRect(QPoint(barWidth_, 0), QPoint(w - 1, h - 1));
}

void ucProgress::makeForeBrush()
{
    foreBrush_ = forms::toQColor(foreColor_);
}

void ucProgress::makeBackBrush()
{
    backBrush_ = forms::toQColor(backColor_);
}

void ucProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    drawFrame(&p);
    const QRect inner = contentsRect();
    p.setClipRect(inner);
    // Translating to the content's top-left lets the rectangles from computeRects be used as they
    // are; the clip keeps a bar wider than the content off the border.
    p.translate(inner.topLeft());
    if (barRect_.width() > 0 && barRect_.height() > 0)
        p.fillRect(barRect_, foreBrush_);
    if (restRect_.width() > 0 && restRect_.height() > 0)
        p.fillRect(restRect_, backBrush_);
}

void ucProgress::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    computeBar();
    computeRects();
    update();
}

void ucProgress::mousePressEvent(QMouseEvent *e)
{
    int b = input::buttonCode(e->button()), s = input::shiftCode(e->modifiers());
    float x = float(e->position().x()), y = float(e->position().y());
    emit MouseDown(b, s, x, y);
}

void ucProgress::mouseMoveEvent(QMouseEvent *e)
{
    // Moves report every held button through buttonsCode, while press and release report only the
    // button that changed.
    int b = input::buttonsCode(e->buttons()), s = input::shiftCode(e->modifiers());
    float x = float(e->position().x()), y = float(e->position().y());
    emit MouseMove(b, s, x, y);
}

void ucProgress::mouseReleaseEvent(QMouseEvent *e)
{
    int b = input::buttonCode(e->button()), s = input::shiftCode(e->modifiers());
    float x = float(e->position().x()), y = float(e->position().y());
    emit MouseUp(b, s, x, y);
    // Click needs a left-button release inside the whole widget, border included.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit Click();
}
