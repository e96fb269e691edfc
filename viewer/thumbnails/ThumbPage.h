#pragma once
#include <QImage>
#include <QWidget>
#include <optional>

// One page of the thumbnail list: a picture box that keeps what is drawn on
// it (a backing image the size of the page) and reports its mouse events
// with its element number.
class ThumbPage : public QWidget {
    Q_OBJECT
public:
    ThumbPage(int index, QWidget *parent);

    int index() const { return index_; }
    // Back colour, 0x00BBGGRR.
    uint32_t BackColor() const { return backColor_; }
    void setBackColor(uint32_t color);
    // Fills the page with its back colour.
    void Cls();
    // The surface takes the page's size now, not only when a hidden page
    // is shown; the drawing keeps its place.
    void fitSurface();
    // The drawing surface; call update() after drawing on it.
    QImage &surface() { return surface_; }
    const QImage &surface() const { return surface_; }

    // Filled rectangle from (x1, y1) to (x2, y2), both corners included.
    void fillBox(int x1, int y1, int x2, int y2, uint32_t color);
    // One-pixel outline of the same rectangle.
    void outlineBox(int x1, int y1, int x2, int y2, uint32_t color);
    // A picture drawn at (x, y) in its own size, blended over the page.
    void drawPicture(const QImage &picture, int x, int y);
    // A thumbnail cell: its inside framed one pixel wide in border and
    // filled with fill (no fill: the picture covers it), the picture (or the
    // part `from` of it) drawn at `at`.
    void drawCell(const QRect &inside, uint32_t border, std::optional<uint32_t> fill, const QImage &picture,
                  QPoint at, const QRect &from = QRect());

signals:
    // Button: 1 left, 2 right, 4 middle. Positions in page pixels.
    void MouseDown(int index, int button, int shift, double x, double y);
    void MouseMove(int index, int button, int shift, double x, double y);
    void DblClick(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int index_;
    uint32_t backColor_ = 0;
    QImage surface_;
};
