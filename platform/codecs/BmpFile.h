#pragma once
#include "gdi/StdPicture.h"

#include <QByteArray>
#include <QString>

// Our own reader of BMP files: 1, 4, 8, 16, 24 and 32 bits per pixel,
// uncompressed or with bit-field masks (16 and 32 bits), rows bottom-up or
// top-down, rows padded to 4 bytes. Pictures of 8 bits or fewer keep their
// colour table and index rows.
namespace codecs {

// An empty picture on failure; *error (when given) says why.
gdi::StdPicture readBmp(const QByteArray &bytes, QString *error = nullptr);
gdi::StdPicture loadBmpFile(const QString &path, QString *error = nullptr);
// True when the bytes start like a BMP file.
bool looksLikeBmp(const QByteArray &bytes);

} // namespace codecs
