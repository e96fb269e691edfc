#pragma once
#include <QPointer>
#include <QWidget>

// A control placed in twips inside its container, as the main window's
// layout reads and writes it. The widget follows in pixels. A negative width
// or height is refused (the control keeps its size), as the layout expects.
class TwipBox {
public:
    TwipBox() = default;
    TwipBox(QWidget *w, int left, int top, int width, int height);

    QWidget *widget() const { return w_; }
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    void setLeft(int v);
    void setTop(int v);
    // False when v < 0 (nothing changes).
    bool setWidth(int v);
    bool setHeight(int v);
    // All four or nothing.
    bool Move(int left, int top, int width, int height);

private:
    void apply();

    QPointer<QWidget> w_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};
