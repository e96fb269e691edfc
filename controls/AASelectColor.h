#pragma once
#include <QWidget>
#include <cstdint>

namespace forms {
class PropertyBag;
}

// A colour swatch: shows one colour; a click opens the colour dialog and
// takes the colour chosen. Colours are 0x00BBGGRR.
class AASelectColor : public QWidget {
    Q_OBJECT

public:
    explicit AASelectColor(QWidget *parent = nullptr);

    uint32_t color() const { return color_; }
    void setColor(uint32_t value);

    void InitProperties();
    void ReadProperties(const forms::PropertyBag &bag);
    void WriteProperties(forms::PropertyBag &bag) const;

    QWidget *picColor;

signals:
    // After every click, once the dialog has closed (also on cancel).
    void Changed();

protected:
    void resizeEvent(QResizeEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    uint32_t color_ = 0xFFFFFF;
};
