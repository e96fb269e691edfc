#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// Writes one-picture GIF files from indexed pictures: a global colour table
// of the picture's colours (padded to a power of two), one image block
// compressed with variable-width LZW, and the trailer.
namespace codecs {

// Encodes an indexed picture of 1 to 256 colours. A pixel whose index is
// past the colour table is written as index 0. Empty on failure, with
// *error set.
QByteArray encodeGif(const QImage &indexed, QString *error = nullptr);

} // namespace codecs
