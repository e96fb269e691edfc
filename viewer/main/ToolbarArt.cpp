/*
 * Draws the main and filter toolbar icons with QPainter on a new square of the button grey, giving
 * every coordinate as a fraction of the side so one drawing serves any size. Both icon and
 * filterIcon start from blank and take their outline colour from inkOf, dark at rest and brighter
 * while the pointer is over the button. The helpers arrow and lens draw shapes that several
 * buttons share. An index with no case of its own returns the plain grey square.
 */
#include "viewer/main/ToolbarArt.h"

#include <QPainter>
#include <QPainterPath>

namespace ToolbarArt {
namespace {

// Fills a triangle spanning 20% to 80% of the height, pointing to 80% of the width when right and
// to 20% when left; the caller sets the brush first. At s = 20 a right arrow is (5,4), (16,10),
// (5,16).
void arrow(QPainter &p, double s, bool right)
{
    const double y = s / 2;
    QPolygonF tri;
    if (right)
        tri << QPointF(s * 0.25, s * 0.2) << QPointF(s * 0.8, y) << QPointF(s * 0.25, s * 0.8);
    else
        tri << QPointF(s * 0.75, s * 0.2) << QPointF(s * 0.2, y) << QPointF(s * 0.75, s * 0.8);
    p.drawPolygon(tri);
}

// A magnifier: a ring, a handle towards the lower right, and a mark inside the ring chosen by sign
// (positive draws a plus, negative only the bar of a minus, zero nothing).
void lens(QPainter &p, double s, int sign)
{
    // Clears the fill that icon set, so the ring is an outline only.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(s * 0.12, s * 0.12, s * 0.52, s * 0.52));
    p.drawLine(QPointF(s * 0.56, s * 0.56), QPointF(s * 0.88, s * 0.88));
    // The ring spans 0.12 s to 0.64 s, so its centre is 0.38 s; each bar reaches r = 0.14 s either
    // side of it.
    const double c = s * 0.38, r = s * 0.14;
    if (sign != 0)
        p.drawLine(QPointF(c - r, c), QPointF(c + r, c));
    if (sign > 0)
        p.drawLine(QPointF(c, c - r), QPointF(c, c + r));
}

// A square on the button colour.
QImage blank(int size)
{
    // RGB32 has no alpha, so every icon is opaque on the grey.
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(QColor(0xE0, 0xE0, 0xE0));
    return img;
}

// The outline colour, shared by both icon sets: brighter blue while hovered.
QColor inkOf(bool over) { return over ? QColor(0x1A, 0x5F, 0xC8) : QColor(0x20, 0x3A, 0x68); }

} // namespace

QImage icon(int index, bool over, int size)
{
    QImage img = blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const QColor ink = inkOf(over);
    const QColor fill = over ? QColor(0xF4, 0xC4, 0x30) : QColor(0xD8, 0xA0, 0x20);
    // Pen width grows with size but never drops below 1.5 px; at 20 px it is 20 / 12 ≈ 1.67.
    p.setPen(QPen(ink, std::max(1.5, s / 12)));
    p.setBrush(fill);
    switch (index) {
    case 0: { // open: a folder
        QPainterPath f;
        f.moveTo(s * 0.1, s * 0.3);
        f.lineTo(s * 0.4, s * 0.3);
        f.lineTo(s * 0.5, s * 0.4);
        f.lineTo(s * 0.9, s * 0.4);
        f.lineTo(s * 0.9, s * 0.85);
        f.lineTo(s * 0.1, s * 0.85);
        f.closeSubpath();
        p.drawPath(f);
        break;
    }
    case 1: // save: a disk
        // The body takes the amber fill; the second, near-white rectangle sits on its top edge.
        p.drawRect(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7));
        p.setBrush(QColor(0xF8, 0xF8, 0xF8));
        p.drawRect(QRectF(s * 0.3, s * 0.15, s * 0.4, s * 0.25));
        break;
    // Indices 2 and 3 share the magnifier, one with a plus and one with a minus.
    case 2: lens(p, s, 1); break;
    case 3: lens(p, s, -1); break;
    case 4: // full size: 1:1
        // The point size is 40% of the side, 8 at 20 px, truncated by the int cast.
        p.setFont(QFont(QStringLiteral("Sans"), int(s * 0.4), QFont::Bold));
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("1:1"));
        break;
    // The arrows are filled with the outline colour, not the amber.
    case 5: p.setBrush(ink); arrow(p, s, true); break;
    case 6: p.setBrush(ink); arrow(p, s, false); break;
    case 7: // slide show: a picture frame with a play mark
        p.drawRect(QRectF(s * 0.1, s * 0.2, s * 0.8, s * 0.6));
        p.setBrush(ink);
        p.drawPolygon(QPolygonF{QPointF(s * 0.42, s * 0.35), QPointF(s * 0.65, s * 0.5), QPointF(s * 0.42, s * 0.65)});
        break;
    case 8: { // favourites: a star
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten vertices, 36° (π/5) apart, alternate between an outer radius of 0.45 s and an
            // inner one of 0.2 s. Starting at −π/2 puts the first outer point straight above the
            // centre, because y grows downward.
            const double r = (i % 2 ? 0.2 : 0.45) * s, a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(s / 2 + r * std::cos(a), s / 2 + r * std::sin(a));
        }
        p.drawPolygon(star);
        break;
    }
    case 9: // help
        p.setBrush(QColor(0xF8, 0xF8, 0xF8));
        p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
        p.setFont(QFont(QStringLiteral("Sans"), int(s * 0.45), QFont::Bold));
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("?"));
        break;
    case 10: // slower
    case 11: // faster
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76));
        p.drawLine(QPointF(s / 2, s / 2), QPointF(s / 2, s * 0.25));
        // The hands share the upright one; the second points lower left for 10 and upper right for
        // 11.
        p.drawLine(QPointF(s / 2, s / 2), index == 10 ? QPointF(s * 0.3, s * 0.62) : QPointF(s * 0.72, s * 0.4));
        break;
    case 12: // updater: two turning arrows
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: two 150° arcs from 30° and 210° leave two 30°
        // gaps.
        p.drawArc(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7), 30 * 16, 150 * 16);
        p.drawArc(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7), 210 * 16, 150 * 16);
        break;
    case 13: // browse panes
        p.setBrush(QColor(0xF8, 0xF8, 0xF8));
        p.drawRect(QRectF(s * 0.1, s * 0.15, s * 0.8, s * 0.7));
        p.drawLine(QPointF(s * 0.4, s * 0.15), QPointF(s * 0.4, s * 0.85));
        break;
    case 14: // mail: an envelope
        p.setBrush(QColor(0xF8, 0xF8, 0xF8));
        p.drawRect(QRectF(s * 0.1, s * 0.25, s * 0.8, s * 0.5));
        p.drawPolyline(QPolygonF{QPointF(s * 0.1, s * 0.25), QPointF(s / 2, s * 0.55), QPointF(s * 0.9, s * 0.25)});
        break;
    case 15: // best fit: corners pointing out
        p.setBrush(Qt::NoBrush);
        for (int c = 0; c < 4; ++c) {
            // c % 2 picks the right column and c / 2 the bottom row. Each arm runs 0.25 s inward,
            // so c = 3 has its corner at (0.85 s, 0.85 s) and its arms ending at (0.6 s, 0.85 s)
            // and (0.85 s, 0.6 s).
            const double x = c % 2 ? s * 0.85 : s * 0.15, y = c / 2 ? s * 0.85 : s * 0.15;
            const double dx = c % 2 ? -s * 0.25 : s * 0.25, dy = c / 2 ? -s * 0.25 : s * 0.25;
            p.drawPolyline(QPolygonF{QPointF(x + dx, y), QPointF(x, y), QPointF(x, y + dy)});
        }
        break;
    case 16: // web help: a globe
    case 17:
        // 16 and 17 draw the same globe and differ only in fill, blue or green.
        p.setBrush(index == 16 ? QColor(0x80, 0xC0, 0xF0) : QColor(0xA0, 0xE0, 0xA0));
        p.drawEllipse(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76));
        p.drawLine(QPointF(s * 0.12, s / 2), QPointF(s * 0.88, s / 2));
        // The meridian is left unfilled so it does not cover the equator line.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(s * 0.32, s * 0.12, s * 0.36, s * 0.76));
        break;
    default:
        break;
    }
    return img;
}

// Filter buttons 1 to 8; any other index gives the plain grey square. The pen is s / 14 but at
// least 1.2 px, and the brush starts empty. disc is shared by the contrast and colour-wheel icons.
QImage filterIcon(int index, bool over, int size)
{
    QImage img = blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const QColor ink = inkOf(over);
    p.setPen(QPen(ink, std::max(1.2, s / 14)));
    p.setBrush(Qt::NoBrush);
    const QRectF disc(s * 0.15, s * 0.15, s * 0.7, s * 0.7);
    switch (index) {
    case 1: // contrast: a half-dark disc
        p.setBrush(QColor(0xF8, 0xF8, 0xF8));
        p.drawEllipse(disc);
        p.setBrush(ink);
        // The pie starts at 90° (top) and sweeps 180° counter-clockwise, darkening the left half.
        p.drawPie(disc, 90 * 16, 180 * 16);
        break;
    case 2: // brightness: a sun
        p.setBrush(QColor(0xF4, 0xC4, 0x30));
        p.drawEllipse(QRectF(s * 0.32, s * 0.32, s * 0.36, s * 0.36));
        for (int i = 0; i < 8; ++i) {
            // Eight rays 45° apart run from 0.26 s to 0.42 s from the centre, clear of the sun's
            // 0.18 s radius.
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(s / 2 + s * 0.26 * std::cos(a), s / 2 + s * 0.26 * std::sin(a)),
                       QPointF(s / 2 + s * 0.42 * std::cos(a), s / 2 + s * 0.42 * std::sin(a)));
        }
        break;
    case 3: // scan lines
        // Five lines at 0.2 s to 0.8 s in steps of 0.15 s.
        for (int i = 0; i < 5; ++i)
            p.drawLine(QPointF(s * 0.15, s * (0.2 + i * 0.15)), QPointF(s * 0.85, s * (0.2 + i * 0.15)));
        break;
    case 4: { // blur: a soft spot
        QRadialGradient g(QPointF(s / 2, s / 2), s * 0.4);
        g.setColorAt(0, ink);
        // The gradient ends on the background grey so the spot fades into it; with the pen off
        // there is no outline.
        g.setColorAt(1, QColor(0xE0, 0xE0, 0xE0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
        break;
    }
    case 5: // emboss: a raised square
        // White top and left edges with ink bottom and right edges light the square from the upper
        // left; here the pen is s / 10 with no minimum.
        p.setPen(QPen(Qt::white, s / 10));
        p.drawPolyline(QPolygonF{QPointF(s * 0.2, s * 0.8), QPointF(s * 0.2, s * 0.2), QPointF(s * 0.8, s * 0.2)});
        p.setPen(QPen(ink, s / 10));
        p.drawPolyline(QPolygonF{QPointF(s * 0.8, s * 0.2), QPointF(s * 0.8, s * 0.8), QPointF(s * 0.2, s * 0.8)});
        break;
    case 6: // photo frames
        p.setBrush(QColor(0xD8, 0xA0, 0x20));
        p.drawRect(QRectF(s * 0.12, s * 0.15, s * 0.76, s * 0.7));
        p.setBrush(QColor(0x80, 0xC0, 0xF0));
        p.drawRect(QRectF(s * 0.27, s * 0.3, s * 0.46, s * 0.4));
        break;
    case 7: // hue, saturation, lightness: a colour wheel
        for (int i = 0; i < 6; ++i) {
            p.setPen(Qt::NoPen);
            // Six 60° sectors at hues 0 to 300, drawn brighter while hovered; with the pen off
            // there are no seams between them.
            p.setBrush(QColor::fromHsv(i * 60, 200, over ? 255 : 220));
            p.drawPie(disc, i * 60 * 16, 60 * 16);
        }
        break;
    case 8: // crop: two crossing corners
        p.setPen(QPen(ink, s / 10));
        p.drawPolyline(QPolygonF{QPointF(s * 0.3, s * 0.1), QPointF(s * 0.3, s * 0.7), QPointF(s * 0.9, s * 0.7)});
        p.drawPolyline(QPolygonF{QPointF(s * 0.1, s * 0.3), QPointF(s * 0.7, s * 0.3), QPointF(s * 0.7, s * 0.9)});
        break;
    default:
        break;
    }
    return img;
}

} // namespace ToolbarArt
