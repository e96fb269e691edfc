#pragma once
#include "gdi/StdPicture.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// Our own reader of BMP files: 1, 4, 8, 16, 24 and 32 bits per pixel,
// uncompressed or with bit-field masks (16 and 32 bits), rows bottom-up or
// top-down, rows padded to 4 bytes. Pictures of 8 bits or fewer keep their
// colour table and index rows.
namespace codecs {

// An empty picture on failure; *error (when given) says why. Pictures of
// more than 8 bits per pixel are read into a surface of the given row order.
gdi::StdPicture readBmp(const QByteArray &bytes, QString *error = nullptr,
                        gdi::RowOrder rows = gdi::RowOrder::TopDown);
gdi::StdPicture loadBmpFile(const QString &path, QString *error = nullptr,
                            gdi::RowOrder rows = gdi::RowOrder::TopDown);
// True when the bytes start like a BMP file.
bool looksLikeBmp(const QByteArray &bytes);
// A picture as a packed 24-bit DIB: its 40-byte info header, then the rows
// bottom-up, blue, green, red, padded to 4 bytes (as metafiles carry it).
QByteArray packedDib24(const QImage &image);
// A packed DIB (info header, colour table, bits) read as a picture, through
// the BMP reader with its checks.
gdi::StdPicture readPackedDib(const QByteArray &info, const QByteArray &bits, QString *error = nullptr);

} // namespace codecs
