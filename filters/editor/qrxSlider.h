#pragma once
#include <QWidget>
#include <cstdint>

// The slider: a value between Min and Max with a thumb. Setting a value
// outside the range, or a range that is empty, raises error 380.
class qrxSlider : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE setValue)
public:
    explicit qrxSlider(QWidget *parent = nullptr);

    int32_t Min() const { return min_; }
    int32_t Max() const { return max_; }
    int32_t Value() const { return value_; }
    // Moves the value to the new minimum.
    void setMin(int32_t New_Min);
    // Leaves the value where it is.
    void setMax(int32_t New_Max);
    void setValue(int32_t New_Value);

    QSize sizeHint() const override { return {120, 18}; }

signals:
    void ValueChanged();
    void ArrivedLast();
    void ArrivedFirst();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    int32_t valueAt(int x) const;
    int thumbX() const;

    int32_t min_ = 0;
    int32_t max_ = 10;
    int32_t value_ = 0;
};
