#pragma once
#include <QWidget>
#include <cstdint>

// A one-line frame around its own area, made of four thin coloured strips:
// sunken (grey left and top, white right and bottom) or raised.
class Bevel : public QWidget {
    Q_OBJECT

public:
    explicit Bevel(QWidget *parent = nullptr);

    // 0 sunken, 2 raised; any other value changes nothing.
    void setBevelSytle(int32_t value);

    QWidget *Picture1; // left
    QWidget *Picture2; // top
    QWidget *Picture3; // right
    QWidget *Picture4; // bottom

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void colour(uint32_t leftTop, uint32_t rightBottom);
};
