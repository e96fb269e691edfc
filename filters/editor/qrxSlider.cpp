/*
 * Draws a horizontal track with a thumb and turns left-button presses and drags into a value
 * between min_ and max_. value_ is assigned only in setValue, which checks the range, repaints and
 * emits ValueChanged, plus ArrivedLast or ArrivedFirst at the ends. thumbX maps a value to the
 * thumb's left edge and valueAt maps a pointer x back to a value, both over a span of the width
 * less one thumb.
 */
#include "qrxSlider.h"

#include "forms/Error.h"
#include "forms/Numbers.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// Thumb width in pixels; the track line is inset by half of it at each end.
constexpr int kThumb = 8;
}

qrxSlider::qrxSlider(QWidget *parent) : QWidget(parent) {}

void qrxSlider::setMin(int32_t New_Min)
{
    // Checked against the current max_, so moving the whole range upward past the old maximum
    // needs setMax first.
    if (New_Min >= max_)
        forms::raiseInvalidProperty(QStringLiteral("qrxSlider"));
    min_ = New_Min;
    // setValue returns early if the value already equals New_Min, so no signals fire then.
    setValue(New_Min);
}

void qrxSlider::setMax(int32_t New_Max)
{
    if (New_Max <= min_)
        forms::raiseInvalidProperty(QStringLiteral("qrxSlider"));
    max_ = New_Max;
    update();
}

void qrxSlider::setValue(int32_t New_Value)
{
    if (New_Value < min_ || New_Value > max_)
        forms::raiseInvalidProperty(QStringLiteral("qrxSlider"));
    // A repeated value returns before update, so listeners see no signal for it.
    if (New_Value == value_)
        return;
    value_ = New_Value;
    update();
    emit ValueChanged();
    if (value_ == max_)
        emit ArrivedLast();
    if (value_ == min_)
        emit ArrivedFirst();
}

int qrxSlider::thumbX() const
{
    const int span = std::max(1, width() - kThumb);
    // The 64-bit subtraction keeps max_ - min_ from overflowing. Example: min 0, max 10, value 5,
    // width 108 gives span 100, f 0.5 and x 50.
    const double f = double(int64_t(value_) - min_) / double(int64_t(max_) - min_);
    return forms::roundEven(f * span);
}

int32_t qrxSlider::valueAt(int x) const
{
    const int span = std::max(1, width() - kThumb);
    // Subtracting half a thumb makes the thumb's centre follow the pointer, and the clamp keeps
    // the result inside the range so setValue never raises here. Example: width 108, x 54 gives
    // (54 - 4) / 100 = 0.5, value 5.
    const double f = std::clamp(double(x - kThumb / 2) / span, 0.0, 1.0);
    return static_cast<int32_t>(min_ + forms::roundEven(f * (double(int64_t(max_) - min_))));
}

void qrxSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int mid = height() / 2;
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(kThumb / 2, mid, width() - kThumb / 2, mid);
    p.fillRect(QRect(thumbX(), 1, kThumb, height() - 2), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(QRect(thumbX(), 1, kThumb - 1, height() - 3));
}

void qrxSlider::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        setValue(valueAt(e->position().toPoint().x()));
}

void qrxSlider::mouseMoveEvent(QMouseEvent *e)
{
    // buttons() reports the held buttons during a move, where button() would not name the left
    // one.
    if (e->buttons() & Qt::LeftButton)
        setValue(valueAt(e->position().toPoint().x()));
}
