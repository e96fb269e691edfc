#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// Writes PNG files on all cores. The rows are filtered as a PNG writer does
// (each row takes the filter whose bytes sum smallest as signed values) and
// compressed in independent pieces of about kPngPieceBytes filtered bytes,
// each primed with the 32 KiB before it and ended with a full flush, so the
// pieces join into one zlib stream. The bytes of the file do not depend on the
// number of cores.
namespace codecs {

constexpr int kPngPieceBytes = 1 << 20;

// Encodes a 32-bit picture (RGB32 gives a colour PNG, ARGB32 one with
// alpha; other formats are converted first) at a zlib level 0-9. Keeps the
// picture's resolution, text keys and colour profile. Empty on failure,
// with *error set.
QByteArray encodePng(const QImage &image, int level, QString *error = nullptr);

} // namespace codecs
