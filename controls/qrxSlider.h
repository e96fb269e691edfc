#pragma once
#include <QImage>
#include <QWidget>
#include <cstdint>

namespace forms {
class PropertyBag;
}

// The slider: a rail with a picture thumb that is dragged or clicked to pick
// a whole number between Min and Max. While the thumb is dragged the value
// tip (frmValueTip) shows the value beside it. Out-of-range values and empty
// ranges raise error 380. All lengths are pixels of the control.
class qrxSlider : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE setValue)

public:
    explicit qrxSlider(QWidget *parent = nullptr);
    ~qrxSlider() override;

    // Properties.
    bool Enabled() const { return enabled_; }
    void setEnabled(bool value) { enabled_ = value; }
    uint32_t BackColor() const { return backColor_; }
    void setBackColor(uint32_t value);
    int32_t Max() const { return max_; }
    void setMax(int32_t New_Max);
    int32_t Min() const { return min_; }
    void setMin(int32_t New_Min);
    int32_t Value() const { return value_; }
    void setValue(int32_t New_Value);
    int Orientation() const { return orientation_; }
    void setOrientation(int value);
    int RailStyle() const { return railStyle_; }
    void setRailStyle(int value);
    QImage SliderIcon() const { return sliderIcon_; }
    void setSliderIcon(const QImage &picture);
    QImage RailPicture() const { return railPicture_; }
    void setRailPicture(const QImage &picture);
    bool ShowValueTip() const { return showValueTip_; }
    void setShowValueTip(bool value) { showValueTip_ = value; }

    // The thumb's rectangle (fractional position, the picture's size).
    QRectF thumbRect() const { return QRectF(thumbLeft_, thumbTop_, thumbWidth(), thumbHeight()); }
    // The rectangle the rail edge is drawn into (left, top, right, bottom).
    QRect railRect() const { return QRect(QPoint(railLeft_, railTop_), QPoint(railRight_ - 1, railBottom_ - 1)); }
    bool dragging() const { return dragging_; }
    // The drawing as it stands (the persistent back buffer).
    const QImage &surface() const { return surface_; }

    // The stored design properties.
    void InitProperties();
    void ReadProperties(const forms::PropertyBag &bag);
    void WriteProperties(forms::PropertyBag &bag) const;

    QSize sizeHint() const override;

signals:
    void Click();
    void ArrivedFirst();
    void ArrivedLast();
    void ValueChanged();
    void MouseDown(short Shift);
    void MouseUp(short Shift);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool horizontal() const { return orientation_ == 0; }
    int thumbWidth() const { return sliderIcon_.isNull() ? 16 : sliderIcon_.width(); }
    int thumbHeight() const { return sliderIcon_.isNull() ? 16 : sliderIcon_.height(); }
    bool pictureRail() const { return railStyle_ == 99 && !railPicture_.isNull(); }
    void layoutStep();
    void placeThumb(int32_t v);
    // The thumb where the value stands (unless it is dragged), drawn.
    void showValue();
    void ThumbToStart();
    int32_t ThumbToValue();
    void DrawSlider();
    void PlaceValueTip();
    void buttonDown(Qt::MouseButton button, short shift, double x, double y);
    void buttonMove(short shift, double x, double y);

    bool dragging_ = false;
    float grabX_ = 0, grabY_ = 0;
    int32_t railLeft_ = 0, railTop_ = 0, railRight_ = 0, railBottom_ = 0;
    int32_t valueRange_ = 10;
    int32_t lastValue_ = 0;
    bool enabled_ = true;
    int orientation_ = 1;
    int railStyle_ = 0;
    bool showValueTip_ = true;
    int32_t min_ = 0, max_ = 10, value_ = 0;
    uint32_t backColor_ = 0x8000000F;
    QImage sliderIcon_, railPicture_;
    double thumbLeft_ = 0, thumbTop_ = 0;
    QImage surface_;
    bool inLayout_ = false;
    bool sizeFixed_ = false; // both lengths fixed by the last layout step
};
