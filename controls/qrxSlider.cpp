/*
 * Implements the slider: each setter stores its field, then either recomputes the layout or moves
 * the thumb and redraws. Min and Max changes also rebuild valueRange_ through ValueRange::span,
 * and Value changes go to ValueRange::announce. layoutStep fixes the size, places the thumb across
 * and along the track, and computes the rail rectangle before calling DrawSlider. DrawSlider
 * paints everything into the persistent surface_, which paintEvent only copies. A left press
 * starts a drag that moves the thumb and converts its position back into Value. The release ends
 * the drag and unloads the value tip.
 */
#include "controls/qrxSlider.h"

#include "controls/ValueRange.h"
#include "platform/forms/Error.h"
#include "platform/forms/InputCodes.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/PropertyBag.h"
#include "platform/forms/SystemColors.h"
#include "controls/frmValueTip.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

const QString kSource = QStringLiteral("qrxSlider");

// Edge styles of the rail: bits of the outer and inner borders.
enum : int { RaisedOuter = 1, SunkenOuter = 2, RaisedInner = 4, SunkenInner = 8 };

// Maps RailStyle to the edge bits that drawEdge reads; style 99 (picture rail) is handled
// separately in DrawSlider, and style 4 or any unknown style draws no edge.
int edgeOf(int railStyle)
{
    switch (railStyle) {
    case 0: return SunkenOuter | SunkenInner;
    case 1: return RaisedOuter | RaisedInner;
    case 2: return SunkenOuter;
    case 3: return RaisedInner;
    default: return 0; // 4 and anything else: no edge
    }
}

// One ring of an edge: top-left in one colour, bottom-right in the other.
void drawRing(QPainter &p, const QRect &r, uint32_t topLeft, uint32_t bottomRight)
{
    // An empty or inverted rectangle draws nothing, so a control narrower than its rail inset
    // paints no stray lines.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // The left and top sides take the first colour and the bottom and right sides the second;
    // swapping the colours turns a raised ring into a sunken one.
    p.setPen(forms::toQColor(topLeft));
    p.drawLine(r.left(), r.bottom(), r.left(), r.top());
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.setPen(forms::toQColor(bottomRight));
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.bottom(), r.right(), r.top());
}

// The platform's rectangle edge on all four sides of r.
void drawEdge(QPainter &p, QRect r, int edge)
{
    // The outer ring is drawn on r itself, then r shrinks by one pixel on every side so the inner
    // ring sits just inside it; style 0 therefore gives two nested sunken rings.
    if (edge & RaisedOuter)
        drawRing(p, r, forms::vb3DLight, forms::vb3DDKShadow);
    else if (edge & SunkenOuter)
        drawRing(p, r, forms::vbButtonShadow, forms::vb3DHighlight);
    if (edge & (RaisedOuter | SunkenOuter))
        r.adjust(1, 1, -1, -1);
    if (edge & RaisedInner)
        drawRing(p, r, forms::vb3DHighlight, forms::vbButtonShadow);
    else if (edge & SunkenInner)
        drawRing(p, r, forms::vb3DDKShadow, forms::vb3DLight);
}

QImage toImage(const QVariant &v)
{
    // A property that is missing or holds something other than a picture becomes a null image,
    // which every caller treats as no picture.
    return v.canConvert<QImage>() ? v.value<QImage>() : QImage();
}

} // namespace

qrxSlider::qrxSlider(QWidget *parent) : QWidget(parent)
{
    // DrawSlider always fills the whole surface, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The defaults must be in place before layoutStep sizes the control and draws the first
    // surface.
    InitProperties();
    layoutStep();
}

qrxSlider::~qrxSlider()
{
    // If the control is destroyed in the middle of a drag, the tip shown by PlaceValueTip would
    // otherwise stay on screen.
    if (dragging_)
        frmValueTip::unload();
}

// ---- properties ---------------------------------------------------------

void qrxSlider::setBackColor(uint32_t value)
{
    backColor_ = value;
    DrawSlider();
}

void qrxSlider::setMax(int32_t New_Max)
{
    // Max must stay strictly above Min.
    if (New_Max <= min_)
        forms::raiseInvalidProperty(kSource);
    max_ = New_Max;
    valueRange_ = ValueRange::span(min_, max_);
    // Value itself is left alone; only the thumb is placed again for the new range, and the
    // control is redrawn.
    showValue();
}

void qrxSlider::setMin(int32_t New_Min)
{
    if (New_Min >= max_)
        forms::raiseInvalidProperty(kSource);
    min_ = New_Min;
    valueRange_ = ValueRange::span(min_, max_);
    // Changing Min resets Value to the new Min, and that goes through the range check and
    // announcement in setValue.
    setValue(New_Min);
}

void qrxSlider::setValue(int32_t New_Value)
{
    if (New_Value < min_ || New_Value > max_)
        forms::raiseInvalidProperty(kSource);
    value_ = New_Value;
    // The same value in another range stands elsewhere: the thumb moves
    // even when no event is raised.
    showValue();
    // Only a value that differs from the last announced one reaches ValueRange::announce, so
    // repeated drag moves onto the same step raise nothing.
    if (New_Value == lastValue_)
        return;
    lastValue_ = value_;
    ValueRange::announce(this, value_, min_, max_);
}

void qrxSlider::showValue()
{
    // During a drag, buttonMove and ThumbToValue have already positioned the thumb, so it is not
    // moved again here.
    if (!dragging_)
        placeThumb(value_);
    DrawSlider();
}

void qrxSlider::setOrientation(int value)
{
    orientation_ = value;
    // Setting the flag makes layoutStep lift the fixed height or width set for the old orientation
    // before it applies the new one.
    sizeFixed_ = true; // the other axis is free again
    ThumbToStart();
    layoutStep();
}

void qrxSlider::setRailStyle(int value)
{
    railStyle_ = value;
    layoutStep();
}

void qrxSlider::setSliderIcon(const QImage &picture)
{
    sliderIcon_ = picture;
    layoutStep();
}

void qrxSlider::setRailPicture(const QImage &picture)
{
    railPicture_ = picture;
    layoutStep();
}

// ---- persistence --------------------------------------------------------

void qrxSlider::InitProperties()
{
    enabled_ = true;
    orientation_ = 1;
    railStyle_ = 0;
    showValueTip_ = true;
    min_ = 0;
    max_ = 10;
    value_ = 0;
    // The same default is used by ReadProperties and WriteProperties.
    backColor_ = 0x8000000F;
    valueRange_ = 10;
    lastValue_ = 0;
    ThumbToStart();
}

void qrxSlider::ReadProperties(const forms::PropertyBag &bag)
{
    // The read values go straight into the fields without passing through the setters' checks or
    // announcements; the derived range, the last value and the thumb position are rebuilt
    // afterwards.
    backColor_ = bag.ReadProperty(QStringLiteral("BackColor"), 0x8000000Fu).toUInt();
    enabled_ = bag.ReadProperty(QStringLiteral("Enabled"), true).toBool();
    orientation_ = bag.ReadProperty(QStringLiteral("Orientation"), 1).toInt();
    railStyle_ = bag.ReadProperty(QStringLiteral("RailStyle"), 0).toInt();
    showValueTip_ = bag.ReadProperty(QStringLiteral("ShowValueTip"), true).toBool();
    min_ = bag.ReadProperty(QStringLiteral("Min"), 0).toInt();
    max_ = bag.ReadProperty(QStringLiteral("Max"), 10).toInt();
    value_ = bag.ReadProperty(QStringLiteral("Value"), 0).toInt();
    sliderIcon_ = toImage(bag.ReadProperty(QStringLiteral("SliderIcon")));
    railPicture_ = toImage(bag.ReadProperty(QStringLiteral("RailPicture")));
    valueRange_ = ValueRange::span(min_, max_);
    lastValue_ = value_;
    placeThumb(value_);
    layoutStep();
}

void qrxSlider::WriteProperties(forms::PropertyBag &bag) const
{
    // Each value is written with the same default that ReadProperties falls back to.
    bag.WriteProperty(QStringLiteral("BackColor"), backColor_, 0x8000000Fu);
    bag.WriteProperty(QStringLiteral("Enabled"), enabled_, true);
    bag.WriteProperty(QStringLiteral("Orientation"), orientation_, 1);
    bag.WriteProperty(QStringLiteral("RailStyle"), railStyle_, 0);
    bag.WriteProperty(QStringLiteral("ShowValueTip"), showValueTip_, true);
    bag.WriteProperty(QStringLiteral("Min"), min_, 0);
    bag.WriteProperty(QStringLiteral("Max"), max_, 10);
    bag.WriteProperty(QStringLiteral("Value"), value_, 0);
    // Pictures are written only when they are set; reading them back without an entry yields a
    // null image through toImage.
    if (!sliderIcon_.isNull())
        bag.WriteProperty(QStringLiteral("SliderIcon"), sliderIcon_);
    if (!railPicture_.isNull())
        bag.WriteProperty(QStringLiteral("RailPicture"), railPicture_);
}

// ---- layout and drawing -------------------------------------------------

QSize qrxSlider::sizeHint() const
{
    // With a picture rail, layoutStep has already fixed the size to fit the picture.
    if (pictureRail())
        return size();
    return horizontal() ? QSize(120, thumbHeight()) : QSize(thumbWidth(), 120);
}

// Places the thumb along the track for v, at an end for a value outside the
// range. An empty range or a track no longer than the thumb leaves it where
// it is.
void qrxSlider::placeThumb(int32_t v)
{
    // The early return also keeps the thumb where it is before the first layout gives the control
    // a length.
    if (valueRange_ <= 0)
        return;
    const int track = horizontal() ? width() - thumbWidth() : height() - thumbHeight();
    if (track <= 0)
        return;
    const double along = std::clamp(ValueRange::offsetOf(v, min_, valueRange_, track), 0.0, double(track));
    if (horizontal())
        thumbLeft_ = along;
    else
        thumbTop_ = track - along;
}

void qrxSlider::ThumbToStart()
{
    thumbLeft_ = 0;
    // In vertical orientation the start is the bottom end, matching placeThumb.
    thumbTop_ = horizontal() ? 0 : height() - thumbHeight();
}

int32_t qrxSlider::ThumbToValue()
{
    const int track = horizontal() ? width() - thumbWidth() : height() - thumbHeight();
    // A degenerate track or range cannot be mapped back, so Min is returned.
    if (track <= 0 || valueRange_ <= 0)
        return min_;
    const double along = horizontal() ? thumbLeft_ : track - thumbTop_;
    const int32_t v = ValueRange::valueAt(min_, valueRange_, along, track);
    // The thumb snaps to the exact position of the whole value it stands for, so a drag moves it
    // in steps.
    placeThumb(v);
    return v;
}

void qrxSlider::layoutStep()
{
    // The setFixedSize and resize calls below can lead to resizeEvent, which calls back here; the
    // flag turns that nested call into a no-op.
    if (inLayout_)
        return;
    inLayout_ = true;
    const int tw = thumbWidth(), th = thumbHeight();
    // 1. Size.
    // The length along the track is the host's unless a rail picture fixes it.
    if (sizeFixed_ && !pictureRail()) {
        // This lifts the constraints left by a previous layout, for example when the rail picture
        // is removed or the orientation changes.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    sizeFixed_ = pictureRail();
    if (pictureRail()) {
        // The 4 extra pixels leave the 2-pixel margin on each end that DrawSlider uses. For
        // example, a 200×10 rail picture with a 16×16 thumb gives a 204×16 control.
        if (horizontal())
            setFixedSize(railPicture_.width() + 4, std::max(railPicture_.height(), th));
        else
            setFixedSize(std::max(railPicture_.width(), tw), railPicture_.height() + 4);
    } else if (horizontal()) {
        setFixedHeight(th);
        // A control with zero length gets at least the thumb's length, so the track starts at 0
        // instead of a negative value.
        if (width() == 0)
            resize(tw, height());
    } else {
        setFixedWidth(tw);
        if (height() == 0)
            resize(width(), th);
    }
    // 2. Across the track, then along it.
    if (horizontal())
        thumbTop_ = pictureRail() && railPicture_.height() > th ? (railPicture_.height() - th) / 2.0 : 0;
    else
        thumbLeft_ = pictureRail() && railPicture_.width() > tw ? (railPicture_.width() - tw) / 2.0 : 0;
    placeThumb(value_);
    // 3. The rail, 4 pixels thick, from centre to centre of the thumb's ends.
    if (horizontal()) {
        // Horizontal example with a 16×16 thumb and width 120: top 6 and bottom 10; left
        // roundEven(6) is 6; right is 120+6−16+4, which is 114. That runs from 2 before the
        // thumb's centre at the start (8) to 2 after its centre at the end (112).
        railTop_ = forms::roundEven((th - 4) / 2.0);
        railBottom_ = railTop_ + 4;
        railLeft_ = forms::roundEven(tw / 2.0 - 2);
        railRight_ = width() + railLeft_ - tw + 4;
    } else {
        railTop_ = forms::roundEven(th / 2.0 - 2);
        railBottom_ = height() + railTop_ - th + 4;
        railLeft_ = forms::roundEven((tw - 4) / 2.0);
        railRight_ = railLeft_ + 4;
    }
    // The flag is cleared before drawing so that later resizes lay out again.
    inLayout_ = false;
    DrawSlider();
}

void qrxSlider::DrawSlider()
{
    // A zero-sized control still gets a 1×1 image, so the QImage and the QPainter on it stay
    // valid.
    const QSize sz(std::max(1, width()), std::max(1, height()));
    // The buffer is reallocated only when the size changes; otherwise it is simply refilled.
    if (surface_.size() != sz)
        surface_ = QImage(sz, QImage::Format_RGB32);
    surface_.fill(forms::toQColor(backColor_));
    QPainter p(&surface_);
    // Style 99 means a picture rail. If that style has no picture set, no rail is drawn at all.
    if (railStyle_ != 99) {
        drawEdge(p, QRect(QPoint(railLeft_, railTop_), QPoint(railRight_ - 1, railBottom_ - 1)), edgeOf(railStyle_));
    } else if (!railPicture_.isNull()) {
        // The picture starts 2 pixels in, which matches the +4 margin added in layoutStep.
        if (horizontal())
            p.drawImage(2, (height() - railPicture_.height()) / 2, railPicture_);
        else
            p.drawImage((width() - railPicture_.width()) / 2, 2, railPicture_);
    }
    // Without a SliderIcon no thumb is drawn, although layout and hit testing still use the 16×16
    // default size.
    if (!sliderIcon_.isNull())
        p.drawImage(QPointF(thumbLeft_, thumbTop_), sliderIcon_);
    // The painter must release the image before update() lets paintEvent copy it.
    p.end();
    update();
    // While the thumb is dragged, each redraw also moves the tip to follow it.
    if (showValueTip_ && dragging_)
        PlaceValueTip();
}

void qrxSlider::PlaceValueTip()
{
    frmValueTip *tip = frmValueTip::load();
    const QPoint r = mapToGlobal(QPoint(0, 0));
    const QString text = QString::number(value_);
    QLabel *lbl = tip->lblTip;
    // The label is made exactly as wide as the value's text in the tip's font.
    lbl->resize(QFontMetrics(tip->font()).horizontalAdvance(text), lbl->height());
    lbl->setText(text);
    lbl->repaint();
    const int w = lbl->width(), h = lbl->height();
    int x, y;
    if (horizontal()) {
        // Horizontally the tip is centred above the thumb with a 5-pixel gap; vertically it sits 6
        // pixels to the left of the thumb and is centred on it.
        x = forms::roundEven(r.x() + thumbLeft_ + (thumbWidth() - w - 4) / 2.0);
        y = forms::roundEven(r.y() + thumbTop_ - h - 5);
    } else {
        x = forms::roundEven(r.x() + thumbLeft_ - w - 6);
        y = forms::roundEven(r.y() + thumbTop_ + (thumbHeight() - h - 4) / 2.0);
    }
    // The tip window is 4 pixels wider and 3 pixels taller than its label.
    tip->setGeometry(x, y, w + 4, h + 3);
    tip->show();
    tip->raise();
}

void qrxSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, surface_);
}

void qrxSlider::resizeEvent(QResizeEvent *)
{
    layoutStep();
}

void qrxSlider::showEvent(QShowEvent *)
{
    DrawSlider();
}

// ---- mouse --------------------------------------------------------------

void qrxSlider::mousePressEvent(QMouseEvent *e)
{
    const QPointF pos = e->position();
    buttonDown(e->button(), input::shiftCode(e->modifiers()), pos.x(), pos.y());
}

void qrxSlider::buttonDown(Qt::MouseButton button, short shift, double x, double y)
{
    // Only left presses count, and only while the control's own enabled_ flag is set; that flag is
    // separate from QWidget's enabled state.
    if (!enabled_ || button != Qt::LeftButton)
        return;
    dragging_ = true;
    // A press on the thumb keeps the pointer's offset within it, so the thumb does not jump. A
    // press elsewhere grabs the thumb's centre and moves it under the pointer at once.
    if (thumbRect().contains(x, y)) {
        grabX_ = static_cast<float>(x - thumbLeft_);
        grabY_ = static_cast<float>(y - thumbTop_);
    } else {
        grabX_ = thumbWidth() / 2.0f;
        grabY_ = thumbHeight() / 2.0f;
        buttonMove(shift, x, y);
    }
    if (showValueTip_)
        PlaceValueTip();
    emit MouseDown(shift);
}

void qrxSlider::mouseMoveEvent(QMouseEvent *e)
{
    const QPointF pos = e->position();
    buttonMove(input::shiftCode(e->modifiers()), pos.x(), pos.y());
}

void qrxSlider::buttonMove(short, double x, double y)
{
    if (!dragging_)
        return;
    // std::max keeps the upper bound at or above 0 when the thumb is longer than the control,
    // because std::clamp requires lo <= hi.
    if (horizontal())
        thumbLeft_ = std::clamp(x - grabX_, 0.0, std::max(0.0, double(width() - thumbWidth())));
    else
        thumbTop_ = std::clamp(y - grabY_, 0.0, std::max(0.0, double(height() - thumbHeight())));
    // The new position is converted to a whole value and goes through setValue, which redraws and
    // may announce.
    setValue(ThumbToValue());
}

void qrxSlider::mouseReleaseEvent(QMouseEvent *e)
{
    const QPointF pos = e->position();
    const short shift = input::shiftCode(e->modifiers());
    // Click needs a left release inside the control; it does not depend on a drag having started
    // or on enabled_.
    if (e->button() == Qt::LeftButton && pos.x() >= 0 && pos.x() < width() && pos.y() >= 0 && pos.y() < height())
        emit Click();
    if (dragging_)
        emit MouseUp(shift);
    dragging_ = false;
    // The tip is unloaded on every release, not only at the end of a drag.
    frmValueTip::unload();
}
