#pragma once
#include "platform/gdi/StdPicture.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// JPEG files decoded with libjpeg straight into a picture object's 32-bit
// surface, row by row, with no copy in between, in the row order asked for. Colour (YCbCr, RGB) and grey
// files; the others (CMYK) are left to the general reader.
namespace codecs {

enum class JpegResult { Done, Failed, NotHandled };

// The picture in *picture on Done; *error says why on Failed. With
// halveAbove > 0 a picture with even sides, one of them longer than
// halveAbove, is decoded at half its width and height. A file that is
// neither progressive nor arithmetic-coded is decoded in bands of rows on up
// to `threads` threads at once (0: as many as the cores and the picture's
// size make worth it), with the same result.
JpegResult readJpeg(const QByteArray &bytes, gdi::StdPicture *picture, QString *error = nullptr, int halveAbove = 0,
                    gdi::RowOrder rows = gdi::RowOrder::TopDown, int threads = 0);
// The same from an open file of fileBytes bytes, read from its current
// position in chunks as the decode goes. In bands, each further decoder
// reads the file from there through its descriptor; a device without one
// is decoded in one piece.
JpegResult readJpeg(QIODevice &file, qint64 fileBytes, gdi::StdPicture *picture, QString *error = nullptr,
                    int halveAbove = 0, gdi::RowOrder rows = gdi::RowOrder::TopDown, int threads = 0);

} // namespace codecs
