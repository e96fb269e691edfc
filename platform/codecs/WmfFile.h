#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// Windows metafiles written by us: the placeable header, the metafile
// header, the window's origin and extent, one STRETCHDIB record carrying the
// picture as a 24-bit DIB, and the end record. Reading stays with Magick++.
namespace codecs {

// Empty on failure (a side above 32767 pixels does not fit the format).
QByteArray encodeWmf(const QImage &image, QString *error = nullptr);

} // namespace codecs
