/*
 * A widget that keeps everything drawn on it in a backing image, surface_. Each draw method paints
 * into the image and schedules a repaint of the touched area, and paintEvent copies the exposed
 * part to the screen. The image follows the widget's size through resizeEvent, keeping its drawing
 * at the top left. Mouse presses, moves and double clicks are re-emitted as signals carrying the
 * page's index.
 */
#include "viewer/thumbnails/ThumbPage.h"

#include "platform/forms/InputCodes.h"
#include "platform/forms/SystemColors.h"

#include <QMouseEvent>
#include <QPainter>

ThumbPage::ThumbPage(int index, QWidget *parent) : QWidget(parent), index_(index)
{
    setMouseTracking(true);
    // Opaque painting holds because paintEvent fills every exposed rectangle itself; the 1 x 1
    // surface waits for the first resize.
    setAttribute(Qt::WA_OpaquePaintEvent);
    surface_ = QImage(1, 1, QImage::Format_RGB32);
    surface_.fill(Qt::black);
}

void ThumbPage::setBackColor(uint32_t color)
{
    // The colour is only stored. It shows at the next Cls, in area gained by a resize, and in
    // exposed parts the surface doesn't cover.
    backColor_ = color;
}

void ThumbPage::Cls()
{
    // A drawing still shared (cells being moved from it) is not copied first.
    if (!surface_.isDetached())
        surface_ = QImage(surface_.size(), surface_.format());
    surface_.fill(forms::toQColor(backColor_));
    update();
}

void ThumbPage::fillBox(int x1, int y1, int x2, int y2, uint32_t color)
{
    // Corners may come in any order and both are included, so (0, 0, 9, 4) fills 10 x 5 pixels.
    const QRect r = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
    QPainter p(&surface_);
    p.fillRect(r, forms::toQColor(color));
    update(r);
}

void ThumbPage::outlineBox(int x1, int y1, int x2, int y2, uint32_t color)
{
    const int l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    const QColor c = forms::toQColor(color);
    QPainter p(&surface_);
    p.fillRect(QRect(QPoint(l, t), QPoint(r, t)), c);
    p.fillRect(QRect(QPoint(l, b), QPoint(r, b)), c);
    p.fillRect(QRect(QPoint(l, t), QPoint(l, b)), c);
    p.fillRect(QRect(QPoint(r, t), QPoint(r, b)), c);
    update(QRect(QPoint(l, t), QPoint(r, b)));
}

void ThumbPage::drawPicture(const QImage &picture, int x, int y)
{
    QPainter p(&surface_);
    p.drawImage(x, y, picture);
    update(QRect(x, y, picture.width(), picture.height()));
}

void ThumbPage::drawCell(const QRect &inside, uint32_t border, std::optional<uint32_t> fill, const QImage &picture,
                         QPoint at, const QRect &from)
{
    // The frame is filled in full and the inside painted over it, leaving a one-pixel border; a
    // null from draws the whole picture.
    const QRect framed = inside.adjusted(-1, -1, 1, 1);
    QPainter p(&surface_);
    p.fillRect(framed, forms::toQColor(border));
    if (fill)
        p.fillRect(inside, forms::toQColor(*fill));
    p.drawImage(at, picture, from.isNull() ? picture.rect() : from);
    update(framed);
}

void ThumbPage::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect r = event->rect();
    // The back colour painted under the image covers any exposed area the surface doesn't reach
    // yet.
    p.fillRect(r, forms::toQColor(backColor_));
    p.drawImage(r.topLeft(), surface_, r);
}

void ThumbPage::resizeEvent(QResizeEvent *)
{
    fitSurface();
}

// The drawing keeps its place; new area shows the back colour.
void ThumbPage::fitSurface()
{
    // Nothing happens for an unchanged or empty size; a smaller size crops the drawing at the
    // right and bottom.
    if (surface_.size() == size() || width() <= 0 || height() <= 0)
        return;
    QImage next(size(), QImage::Format_RGB32);
    next.fill(forms::toQColor(backColor_));
    QPainter(&next).drawImage(0, 0, surface_);
    surface_ = next;
}

void ThumbPage::mousePressEvent(QMouseEvent *event)
{
    emit MouseDown(index_, input::buttonCode(event->button()), input::shiftCode(event->modifiers()),
                   event->position().x(), event->position().y());
}

void ThumbPage::mouseMoveEvent(QMouseEvent *event)
{
    emit MouseMove(index_, input::buttonsCode(event->buttons()), input::shiftCode(event->modifiers()),
                   event->position().x(), event->position().y());
}

void ThumbPage::mouseDoubleClickEvent(QMouseEvent *)
{
    emit DblClick(index_);
}
