#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// Our own reader of TGA files: true colour of 15, 16, 24 and 32 bits,
// colour-mapped (8 or 16-bit indexes into 15 to 32-bit entries) and 8-bit
// grey, each plain or run-length encoded; the image ID and the version 2
// footer are skipped. Rows are placed as the descriptor says: bottom-up
// unless bit 5 is set, right-to-left when bit 4 is set.
namespace codecs {

// RGB32, or ARGB32 when the descriptor gives the pixels alpha bits. Null on
// failure, with *error set: a picture over the shared limits, a file too
// short for its header, map or pixels.
QImage decodeTga(const QByteArray &bytes, QString *error = nullptr);

} // namespace codecs
