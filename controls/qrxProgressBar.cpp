/*
 * Renders the bar off-screen and lets paintEvent only copy the result. layoutStep picks the
 * background and fixes the widget to its size, then Refresh draws the background, the filled part
 * of the bar picture and the caption into surface_. setValue checks the value against Min and Max,
 * redraws, and announces only real changes. A left press sets the value from the pointer and
 * starts a drag that mouse moves continue; a right press steps one unit toward the pointer.
 * Properties go to and from a PropertyBag, each with its default.
 */
#include "controls/qrxProgressBar.h"

#include "controls/ControlArt.h"
#include "controls/ValueRange.h"
#include "platform/forms/Error.h"
#include "platform/forms/InputCodes.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/PropertyBag.h"
#include "platform/forms/SystemColors.h"

#include <QFontMetrics>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

const QString kSource = QStringLiteral("qrxProgressBar");

QImage toImage(const QVariant &v)
{
    // A variant holding no image gives a null image, which the rest of the class treats as no
    // picture.
    return v.canConvert<QImage>() ? v.value<QImage>() : QImage();
}

// The platform's pointer shapes by number (99: the custom pointer).
Qt::CursorShape pointerShape(short pointer)
{
    // Numbers without a case, including 99 when no icon is set, fall back to the arrow.
    switch (pointer) {
    case 1: return Qt::ArrowCursor;
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5: case 15: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

qrxProgressBar::qrxProgressBar(QWidget *parent) : QWidget(parent)
{
    // Refresh sizes surface_ to the widget, so each paint covers every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
    InitProperties();
}

// ---- properties ---------------------------------------------------------

void qrxProgressBar::setCaptionCustom(const QString &value)
{
    captionCustom_ = value;
    Refresh();
}

void qrxProgressBar::setCaptionFormat(int value)
{
    captionFormat_ = value;
    Refresh();
}

void qrxProgressBar::setBarPicture(const QImage &picture)
{
    barPicture_ = picture;
    layoutStep();
}

void qrxProgressBar::setBarPictureBack(const QImage &picture)
{
    barPictureBack_ = picture;
    layoutStep();
}

void qrxProgressBar::setFont(const QFont &value)
{
    QWidget::setFont(value);
    Refresh();
}

void qrxProgressBar::setFontColor(uint32_t value)
{
    fontColor_ = value;
    Refresh();
}

void qrxProgressBar::setMax(int32_t New_Max)
{
    // Rejects a Max equal to or below Min. Value is not moved here, so it can stay above a lowered
    // Max.
    if (New_Max <= min_)
        forms::raiseInvalidProperty(kSource);
    max_ = New_Max;
    valueRange_ = ValueRange::span(min_, max_);
    Refresh();
}

void qrxProgressBar::setMin(int32_t New_Min)
{
    if (New_Min >= max_)
        forms::raiseInvalidProperty(kSource);
    min_ = New_Min;
    // Moves Value to the new Min. This happens before valueRange_ is recomputed, so that Refresh
    // still uses the old range.
    setValue(New_Min);
    valueRange_ = ValueRange::span(min_, max_);
}

void qrxProgressBar::setValue(int32_t New_Value)
{
    if (New_Value < min_ || New_Value > max_)
        forms::raiseInvalidProperty(kSource);
    value_ = New_Value;
    Refresh();
    // Refresh runs on every assignment, but the announcement is made only when the value differs
    // from the last one announced.
    if (value_ == lastValue_)
        return;
    lastValue_ = value_;
    ValueRange::announce(this, value_, min_, max_);
}

void qrxProgressBar::setMousePointer(short value)
{
    mousePointer_ = value;
    applyPointer();
}

void qrxProgressBar::setMouseIcon(const QImage &picture)
{
    mouseIcon_ = picture;
    applyPointer();
}

void qrxProgressBar::applyPointer()
{
    // Pointer 0 drops the widget's own cursor and uses its parent's.
    if (mousePointer_ == 0)
        unsetCursor();
    else if (mousePointer_ == 99 && !mouseIcon_.isNull())
        setCursor(QCursor(QPixmap::fromImage(mouseIcon_)));
    else
        setCursor(pointerShape(mousePointer_));
}

// ---- persistence --------------------------------------------------------

void qrxProgressBar::InitProperties()
{
    captionCustom_.clear();
    captionFormat_ = 0;
    max_ = 100;
    min_ = 0;
    orientation_ = 0;
    value_ = 0;
    fontColor_ = 0x80000012;
    barPicture_ = QImage();
    barPictureBack_ = QImage();
    // Set directly for the default Min 0 and Max 100, not through ValueRange::span.
    valueRange_ = 100;
    // Equals the default Value, so a later setValue(0) announces nothing.
    lastValue_ = 0;
    layoutStep();
}

void qrxProgressBar::ReadProperties(const forms::PropertyBag &bag)
{
    captionCustom_ = bag.ReadProperty(QStringLiteral("CaptionCustom"), QString()).toString();
    captionFormat_ = bag.ReadProperty(QStringLiteral("CaptionFormat"), 0).toInt();
    max_ = bag.ReadProperty(QStringLiteral("Max"), 100).toInt();
    min_ = bag.ReadProperty(QStringLiteral("Min"), 0).toInt();
    orientation_ = bag.ReadProperty(QStringLiteral("Orientation"), 0).toInt();
    value_ = bag.ReadProperty(QStringLiteral("Value"), 0).toInt();
    QWidget::setEnabled(bag.ReadProperty(QStringLiteral("Enabled"), true).toBool());
    fontColor_ = bag.ReadProperty(QStringLiteral("FontColor"), 0x80000012u).toUInt();
    const QVariant f = bag.ReadProperty(QStringLiteral("Font"));
    if (f.canConvert<QFont>())
        QWidget::setFont(f.value<QFont>());
    barPicture_ = toImage(bag.ReadProperty(QStringLiteral("BarPicture")));
    barPictureBack_ = toImage(bag.ReadProperty(QStringLiteral("BarPictureBack")));
    mousePointer_ = static_cast<short>(bag.ReadProperty(QStringLiteral("MousePointer"), 0).toInt());
    mouseIcon_ = toImage(bag.ReadProperty(QStringLiteral("MouseIcon")));
    applyPointer();
    // Reset to Min, not to the loaded Value, so the next setValue of the loaded value announces
    // it. The loaded Min, Max and Value skip the setters' checks.
    lastValue_ = min_;
    valueRange_ = ValueRange::span(min_, max_);
    layoutStep();
}

void qrxProgressBar::WriteProperties(forms::PropertyBag &bag) const
{
    bag.WriteProperty(QStringLiteral("CaptionCustom"), captionCustom_, QString());
    bag.WriteProperty(QStringLiteral("CaptionFormat"), captionFormat_, 0);
    bag.WriteProperty(QStringLiteral("Max"), max_, 100);
    bag.WriteProperty(QStringLiteral("Min"), min_, 0);
    bag.WriteProperty(QStringLiteral("Orientation"), orientation_, 0);
    bag.WriteProperty(QStringLiteral("Value"), value_, 0);
    bag.WriteProperty(QStringLiteral("Enabled"), isEnabled(), true);
    bag.WriteProperty(QStringLiteral("FontColor"), fontColor_, 0x80000012u);
    // Font is written with no default, so it is always stored.
    bag.WriteProperty(QStringLiteral("Font"), font());
    // Absent pictures leave the property out; toImage then reads it back as a null image.
    if (!barPicture_.isNull())
        bag.WriteProperty(QStringLiteral("BarPicture"), barPicture_);
    if (!barPictureBack_.isNull())
        bag.WriteProperty(QStringLiteral("BarPictureBack"), barPictureBack_);
    bag.WriteProperty(QStringLiteral("MousePointer"), static_cast<int>(mousePointer_), 0);
    if (!mouseIcon_.isNull())
        bag.WriteProperty(QStringLiteral("MouseIcon"), mouseIcon_);
}

// ---- layout and drawing -------------------------------------------------

void qrxProgressBar::layoutStep()
{
    // setFixedSize can raise a resize, and resizeEvent calls back here; the flag makes that nested
    // call return at once.
    if (inLayout_)
        return;
    inLayout_ = true;
    // A set back picture wins. Otherwise the current background stays, so clearing the back
    // picture keeps the last one shown; the built-in art is used only when there is none yet.
    if (!barPictureBack_.isNull())
        background_ = barPictureBack_;
    else if (background_.isNull())
        background_ = ControlArt::progressBack();
    setFixedSize(background_.size());
    inLayout_ = false;
    // Called after the flag is cleared, so the redraw happens even when this call came from a
    // resize.
    Refresh();
}

QString qrxProgressBar::captionText() const
{
    if (captionFormat_ == 1)
        return QString::number(value_);
    if (captionFormat_ == 99)
        return captionCustom_;
    // Formats 2 to 7 are percentages with (format−2)%3 decimals: 2 and 5 use 0 decimals, 3 and 6
    // use 1, 4 and 7 use 2. Formats 2 to 4 divide Value itself; 5 to 7 divide Value−Min. With Min
    // 50, Value 100 and valueRange_ 100, format 2 gives "100%" and format 5 gives "50%".
    if (captionFormat_ < 2 || captionFormat_ > 7 || valueRange_ == 0)
        return QString();
    const int decimals = (captionFormat_ - 2) % 3;
    const double part = captionFormat_ <= 4 ? double(value_) : double(int64_t(value_) - min_);
    QLocale locale;
    // Keeps the locale's decimal sign but leaves out thousands separators.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(part / valueRange_ * 100.0, 'f', decimals) + u'%';
}

void qrxProgressBar::Refresh()
{
    // Kept at least 1×1 so the image is never empty.
    const QSize sz(std::max(1, width()), std::max(1, height()));
    if (surface_.size() != sz)
        surface_ = QImage(sz, QImage::Format_RGB32);
    // The button face shows wherever the background image does not reach.
    surface_.fill(forms::toQColor(forms::vbButtonFace));
    QPainter p(&surface_);
    p.drawImage(0, 0, background_);
    // An empty range fills nothing.
    if (!barPicture_.isNull() && valueRange_ != 0) {
        if (orientation_ == 0) {
            // Copies the leftmost w columns of the bar picture in place, so the bar is uncovered,
            // not stretched.
            const int w = forms::roundEven16(ValueRange::offsetOf(value_, min_, valueRange_, sz.width()));
            if (w > 0)
                p.drawImage(QPoint(0, 0), barPicture_, QRect(0, 0, w, sz.height()));
        } else if (orientation_ == 1) {
            // The vertical bar grows upward: the offset is measured from the bottom edge.
            const int top =
                forms::roundEven16(sz.height() - ValueRange::offsetOf(value_, min_, valueRange_, sz.height()));
            if (top < sz.height())
                p.drawImage(QPoint(0, top), barPicture_, QRect(0, top, sz.width(), sz.height() - top));
        }
    }
    const QString caption = captionText();
    if (!caption.isEmpty()) {
        const QFontMetrics fm(font());
        // Centred, with the remainder dropped by integer halving: a width of 101 and a text of 40
        // give x = 61/2 = 30.
        const int x = forms::roundEven(double(sz.width() - fm.horizontalAdvance(caption))) / 2;
        const int y = forms::roundEven(double(sz.height() - fm.height())) / 2;
        p.setFont(font());
        p.setPen(forms::toQColor(fontColor_));
        p.drawText(QRect(x, y, fm.horizontalAdvance(caption) + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop,
                   caption);
    }
    p.end();
    // Only schedules a repaint; the drawing is already in surface_.
    update();
}

void qrxProgressBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, surface_);
}

void qrxProgressBar::resizeEvent(QResizeEvent *)
{
    layoutStep();
}

// ---- mouse --------------------------------------------------------------

int32_t qrxProgressBar::PositionToValue(double x, double y) const
{
    if (valueRange_ == 0)
        return min_;
    int32_t v = 0;
    if (orientation_ == 0)
        v = width() > 0 ? ValueRange::valueAt(min_, valueRange_, x, width()) : min_;
    else if (orientation_ == 1)
        v = height() > 0 ? ValueRange::valueAt(min_, valueRange_, height() - y, height()) : min_;
    // Keeps the result within Min and Max even for positions at the edges.
    return std::clamp(v, min_, max_);
}

void qrxProgressBar::mousePressEvent(QMouseEvent *e)
{
    const QPointF pos = e->position();
    buttonDown(e->button(), input::shiftCode(e->modifiers()), pos.x(), pos.y());
}

void qrxProgressBar::buttonDown(Qt::MouseButton button, short shift, double x, double y)
{
    // Presses outside the widget are ignored. The last press is stored so a double click can
    // replay it.
    if (x < 0 || x >= width() || y < 0 || y >= height())
        return;
    lastButton_ = button;
    lastShift_ = shift;
    lastX_ = static_cast<float>(x);
    lastY_ = static_cast<float>(y);
    if (button == Qt::LeftButton) {
        dragging_ = true;
        setValue(PositionToValue(x, y));
    } else if (button == Qt::RightButton) {
        const int32_t p = PositionToValue(x, y);
        // Steps one unit toward the pointer's value, or stays put when the pointer is on it. The
        // 64-bit sum avoids overflow at the int32 limits.
        const int64_t next = p < value_ ? int64_t(value_) - 1 : p > value_ ? int64_t(value_) + 1 : value_;
        // A value left above a lowered Max steps nowhere rather than fail.
        if (next != value_ && next >= min_ && next <= max_)
            setValue(static_cast<int32_t>(next));
    }
}

void qrxProgressBar::mouseDoubleClickEvent(QMouseEvent *)
{
    // Qt delivers the second press of a double click here instead of as a press, so replaying the
    // stored press lets it act like one.
    buttonDown(lastButton_, lastShift_, lastX_, lastY_);
}

void qrxProgressBar::mouseMoveEvent(QMouseEvent *e)
{
    // Clamped so that dragging past an end pins the value to Min or Max.
    const double x = std::clamp(e->position().x(), 0.0, double(width()));
    const double y = std::clamp(e->position().y(), 0.0, double(height()));
    if (dragging_)
        setValue(PositionToValue(x, y));
}

void qrxProgressBar::mouseReleaseEvent(QMouseEvent *e)
{
    // Any button release ends a drag, but Click fires only for a left release inside the widget.
    dragging_ = false;
    const QPointF pos = e->position();
    if (e->button() == Qt::LeftButton && rect().contains(pos.toPoint()))
        emit Click();
}
