#pragma once
#include "platform/forms/PropertyBag.h"

#include <QFrame>
#include <QRect>
#include <cstdint>

// A flat progress bar: a solid bar in the fore colour from the left edge, the
// rest in the back colour, inside one of three borders. It repaints only when
// the bar's pixel width changes, since it is moved once per scan line.
class ucProgress : public QFrame {
    Q_OBJECT
public:
    explicit ucProgress(QWidget *parent = nullptr);

    int32_t BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int32_t New_BorderStyle);
    uint32_t BackColor() const { return backColor_; }
    void setBackColor(uint32_t New_BackColor);
    uint32_t ForeColor() const { return foreColor_; }
    void setForeColor(uint32_t New_ForeColor);
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool New_Enabled) { QFrame::setEnabled(New_Enabled); }
    int32_t Max() const { return max_; }
    void setMax(int32_t New_Max);
    int32_t Value() const { return value_; }
    void setValue(int32_t New_Value);

    // The control's property store.
    void ReadProperties(const forms::PropertyBag &bag);
    void WriteProperties(forms::PropertyBag &bag) const;

    // The bar's width in pixels (inner width × value \ maximum).
    int32_t barWidth() const { return barWidth_; }

signals:
    void Click();
    void MouseDown(int &Button, int &Shift, float &X, float &Y);
    void MouseMove(int &Button, int &Shift, float &X, float &Y);
    void MouseUp(int &Button, int &Shift, float &X, float &Y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyBorder();
    void computeBar();
    void computeRects();
    void makeForeBrush();
    void makeBackBrush();

    int32_t borderStyle_ = 2;
    uint32_t backColor_ = 0x8000000F;
    uint32_t foreColor_ = 0x8000000D;
    int32_t max_ = 100;
    int32_t value_ = 0;
    int32_t barWidth_ = 0;
    int32_t drawnWidth_ = 0;
    QRect barRect_, restRect_;
    QColor foreBrush_, backBrush_;
};
