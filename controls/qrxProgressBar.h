#pragma once
#include <QImage>
#include <QWidget>
#include <cstdint>

namespace forms {
class PropertyBag;
}

// The skinned progress bar: the full-bar picture is copied over the empty
// one up to the value, with a centred caption in one of eight formats. The
// left button drags the value, the right one steps it toward the pointer.
// The control always has its background picture's size.
class qrxProgressBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE setValue)

public:
    explicit qrxProgressBar(QWidget *parent = nullptr);

    void Refresh();

    // Properties.
    QString CaptionCustom() const { return captionCustom_; }
    void setCaptionCustom(const QString &value);
    int CaptionFormat() const { return captionFormat_; }
    void setCaptionFormat(int value);
    QImage BarPicture() const { return barPicture_; }
    void setBarPicture(const QImage &picture);
    QImage BarPictureBack() const { return barPictureBack_; }
    void setBarPictureBack(const QImage &picture);
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool value) { QWidget::setEnabled(value); }
    QFont Font() const { return font(); }
    void setFont(const QFont &value);
    uint32_t FontColor() const { return fontColor_; }
    void setFontColor(uint32_t value);
    int32_t Max() const { return max_; }
    void setMax(int32_t New_Max);
    int32_t Min() const { return min_; }
    void setMin(int32_t New_Min);
    int Orientation() const { return orientation_; }
    void setOrientation(int value) { orientation_ = value; }
    int32_t Value() const { return value_; }
    void setValue(int32_t New_Value);
    short MousePointer() const { return mousePointer_; }
    void setMousePointer(short value);
    QImage MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const QImage &picture);

    // The caption the current format gives.
    QString captionText() const;
    // The drawing as it stands (the persistent back buffer).
    const QImage &surface() const { return surface_; }

    // The stored design properties.
    void InitProperties();
    void ReadProperties(const forms::PropertyBag &bag);
    void WriteProperties(forms::PropertyBag &bag) const;

signals:
    void Click();
    void ArrivedFirst();
    void ArrivedLast();
    void ValueChanged();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void layoutStep();
    int32_t PositionToValue(double x, double y) const;
    void buttonDown(Qt::MouseButton button, short shift, double x, double y);
    void applyPointer();

    bool dragging_ = false;
    float lastX_ = 0, lastY_ = 0;
    short lastShift_ = 0;
    Qt::MouseButton lastButton_ = Qt::NoButton;
    int32_t valueRange_ = 100;
    int32_t lastValue_ = 0;
    QString captionCustom_;
    int captionFormat_ = 0;
    QImage barPictureBack_, barPicture_;
    QImage background_; // the picture the control shows as its background
    int32_t max_ = 100, min_ = 0;
    int orientation_ = 0;
    int32_t value_ = 0;
    uint32_t fontColor_ = 0x80000012;
    short mousePointer_ = 0;
    QImage mouseIcon_;
    QImage surface_;
    bool inLayout_ = false;
};
