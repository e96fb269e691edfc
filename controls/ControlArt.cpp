/*
 * Draws the controls' images in code. bar paints a vertical two-colour gradient inside a one-pixel
 * frame and serves both the empty and full progress bars. sliderThumb fills an antialiased
 * five-sided knob with a horizontal gradient on a transparent background.
 */
#include "controls/ControlArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace ControlArt {
namespace {

// A vertical gradient with a one-pixel frame.
QImage bar(int width, int height, QColor top, QColor bottom, QColor frame)
{
    // Widths and heights below 1 are raised to 1, so the result is never a null image; the
    // gradient fill covers every pixel of the RGB32 image.
    QImage img(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, img.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    p.setPen(frame);
    // A one-pixel pen's rectangle covers width + 1 pixels, so the rectangle is shrunk by one to
    // keep the frame on the image's last row and column.
    p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    return img;
}

} // namespace

QImage sliderThumb(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    QPainterPath knob;
    // The knob has a flat top at 10% of the size and sides down to 60%, meeting in a point at 90%.
    // For size 16 the top runs from (3.2, 1.6) to (12.8, 1.6) and the point is at (8, 14.4).
    knob.moveTo(s * 0.2, s * 0.1);
    knob.lineTo(s * 0.8, s * 0.1);
    knob.lineTo(s * 0.8, s * 0.6);
    knob.lineTo(s * 0.5, s * 0.9);
    knob.lineTo(s * 0.2, s * 0.6);
    knob.closeSubpath();
    // The gradient runs across the width, light on the left and darker on the right.
    QLinearGradient g(0, 0, s, 0);
    g.setColorAt(0, QColor(0xF4, 0xF6, 0xFA));
    g.setColorAt(1, QColor(0x9C, 0xA8, 0xBC));
    p.fillPath(knob, g);
    p.setPen(QPen(QColor(0x40, 0x4C, 0x60), 1));
    p.drawPath(knob);
    return img;
}

QImage progressBack(int width, int height)
{
    return bar(width, height, QColor(0xF6, 0xF6, 0xF6), QColor(0xD8, 0xD8, 0xD8), QColor(0x80, 0x80, 0x80));
}

QImage progressBar(int width, int height)
{
    return bar(width, height, QColor(0x9E, 0xD8, 0x7A), QColor(0x3C, 0x8C, 0x2E), QColor(0x2A, 0x5C, 0x20));
}

} // namespace ControlArt
