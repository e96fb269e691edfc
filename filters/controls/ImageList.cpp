/*
 * Holds pixmaps resized to one size and numbered from 1; a number outside 1 ... Count gives an
 * empty pixmap, which Draw skips.
 */
#include "filters/controls/ImageList.h"

#include <QPainter>

int ImageList::Add(const QPixmap &picture)
{
    // Null pixmaps, and ones already at the list's size, are stored unscaled.
    images_.push_back(picture.isNull() || (picture.width() == width_ && picture.height() == height_)
                          ? picture
                          : picture.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return Count();
}

QPixmap ImageList::Image(int Index) const
{
    if (Index < 1 || Index > Count())
        return {};
    return images_[size_t(Index - 1)];
}

void ImageList::Draw(QPainter &p, int Index, int x, int y) const
{
    const QPixmap pm = Image(Index);
    if (!pm.isNull())
        p.drawPixmap(x, y, pm);
}
