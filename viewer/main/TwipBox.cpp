/*
 * Holds a widget's place and size in twips and, after every change, converts its four edges to
 * pixels and sets the widget's geometry. The constructor clamps a negative size to zero, while the
 * setters and Move refuse one. The stored twips stay valid after the widget is gone.
 */
#include "viewer/main/TwipBox.h"
#include "platform/forms/Twips.h"

TwipBox::TwipBox(QWidget *w, int left, int top, int width, int height)
    : w_(w), left_(left), top_(top), width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height)
{
    apply();
}

void TwipBox::setLeft(int v)
{
    left_ = v;
    apply();
}

void TwipBox::setTop(int v)
{
    top_ = v;
    apply();
}

bool TwipBox::setWidth(int v)
{
    if (v < 0)
        return false;
    width_ = v;
    apply();
    return true;
}

bool TwipBox::setHeight(int v)
{
    if (v < 0)
        return false;
    height_ = v;
    apply();
    return true;
}

bool TwipBox::Move(int left, int top, int width, int height)
{
    if (width < 0 || height < 0)
        return false;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    apply();
    return true;
}

void TwipBox::apply()
{
    // The QPointer is null for a default box or once the widget is destroyed; the twips still
    // change.
    if (!w_)
        return;
    const int x = forms::twipsToPixelsX(left_);
    const int y = forms::twipsToPixelsY(top_);
    // Edges rounded on their own, so neighbours meet without gaps.
    const int r = forms::twipsToPixelsX(double(left_) + width_);
    const int b = forms::twipsToPixelsY(double(top_) + height_);
    // qMax keeps a zero-twip size from coming out negative after rounding.
    w_->setGeometry(x, y, qMax(0, r - x), qMax(0, b - y));
}
