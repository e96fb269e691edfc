#pragma once
#include "platform/codecs/PictureFormat.h"
#include "platform/gdi/StdPicture.h"

#include <QImage>
#include <QString>

// Picture files as platform picture objects.
namespace codecs {

// Any picture file of the list: BMP through our own reader (a palette is
// kept), ICO as an icon, WMF and EMF as metafiles with their rendering, the rest as
// bitmaps. Empty on failure, with *error set. BMP and JPEG bitmaps of more
// than 8 bits per pixel come in the row order asked for, the rest top-down.
gdi::StdPicture loadPicture(const QString &path, QString *error = nullptr,
                            gdi::RowOrder rows = gdi::RowOrder::TopDown);

// Any picture file as a bitmap; transparent parts come out black.
gdi::StdPicture loadBitmapPicture(const QString &path, QString *error = nullptr);

// A picture laid over black: colours scaled by their opacity, alpha dropped.
QImage flattenOnBlack(const QImage &image);

// Writes a picture object in a format (see PictureCodec.h).
bool savePicture(const gdi::StdPicture &picture, const QString &path, PictureFormat format, int quality = 90,
                 QString *error = nullptr);

} // namespace codecs
