/*
 * Draws a file-type icon at any size by painting one fixed design on a 32-unit grid, scaled onto a
 * transparent premultiplied ARGB image. bandColour picks the band's colour from a small table by
 * type, with one fallback colour for types the table does not hold. The shapes are painted in
 * order: page, folded corner, band, sky, sun and hill. Each later shape lies over the ones before
 * it.
 */
#include "platform/registry/TypeIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace TypeIcons {
namespace {

// One colour per type of the table, in table order.
QColor bandColour(const QString &type)
{
    // The lookup is a linear scan compared without regard to case, so "PNG" and "png" get the same
    // colour.
    static const struct { const char *type; QRgb rgb; } kColours[] = {
        {"tif", 0x2E7D32}, {"psd", 0x1565C0}, {"pcx", 0x6D4C41}, {"png", 0x00838F}, {"pcd", 0xAD1457},
        {"jpg", 0xE65100}, {"gif", 0x6A1B9A}, {"bmp", 0x283593}, {"emf", 0x558B2F}, {"tga", 0xC62828},
    };
    for (const auto &c : kColours)
        if (type.compare(QLatin1String(c.type), Qt::CaseInsensitive) == 0)
            return QColor::fromRgb(c.rgb);
    // Empty and unknown types both end here.
    return QColor(0x37, 0x47, 0x4F);
}

} // namespace

QImage icon(const QString &type, int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Every coordinate below is on a 32×32 grid. A size of 64 doubles each one, and 16 halves it.
    p.scale(size / 32.0, size / 32.0);
    // The page with its folded corner.
    QPainterPath page;
    page.moveTo(5, 2);
    page.lineTo(21, 2);
    page.lineTo(27, 8);
    page.lineTo(27, 30);
    page.lineTo(5, 30);
    page.closeSubpath();
    p.fillPath(page, QColor(0xFA, 0xFA, 0xFA));
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    p.drawPath(page);
    p.fillRect(QRectF(21, 2, 6, 6), Qt::transparent);
    QPainterPath fold;
    fold.moveTo(21, 2);
    fold.lineTo(21, 8);
    fold.lineTo(27, 8);
    fold.closeSubpath();
    // The corner triangle is filled and outlined over the page's corner with the same 1-unit pen.
    p.fillPath(fold, QColor(0xD0, 0xD0, 0xD0));
    p.drawPath(fold);
    // The type's band and a small landscape: sky, sun, hill.
    const QColor band = bandColour(type);
    p.fillRect(QRectF(5.5, 22, 21, 7.5), band);
    p.fillRect(QRectF(8, 10, 16, 10), QColor(0xBB, 0xDE, 0xFB));
    // With no pen, the sun is a plain filled disc. fillPath for the hill ignores the pen anyway.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xC1, 0x07));
    p.drawEllipse(QPointF(20, 13), 2, 2);
    QPainterPath hill;
    hill.moveTo(8, 20);
    hill.lineTo(13, 14);
    hill.lineTo(17, 18);
    hill.lineTo(19, 16);
    hill.lineTo(24, 20);
    hill.closeSubpath();
    // darker(120) divides the band colour's value by 1.2, so the hill stands out against the band
    // of the same hue.
    p.fillPath(hill, band.darker(120));
    return img;
}

} // namespace TypeIcons
