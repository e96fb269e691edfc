#pragma once
#include "platform/codecs/PictureLimits.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// Enhanced metafiles. Writing: the header record with bounds and frame, one
// STRETCHDIBITS record carrying the picture as a 24-bit DIB, the end record.
// Reading: the records played onto a white picture of the header's bounds:
// the bitmap records, pens, brushes, fonts, lines, polygons (32- and 16-bit
// points), rectangles, ellipses, text, the world and page transforms, saved
// states and clip rectangles; other records are skipped. Every size, count
// and offset read from the file is checked against the record. The drawing
// is bounded: at most kMaxEmfRecords records, an area filled of a few times
// the picture's (a fill's edges and points counted with it), and the
// processor time decodeMilliseconds gives the picture's area, read before
// every record and between the pieces a long line or text is drawn in;
// beyond any of them the file is refused. A shape of many points loses those
// on the device pixel of the point before, and a large bitmap is read only
// as far as its target shows it.
namespace codecs {

QByteArray encodeEmf(const QImage &image);

// Null on failure, with *error set. Called on the interface thread, the
// records play on a thread of their own while the event loop runs, input
// excepted (it waits for the picture).
QImage decodeEmf(const QByteArray &bytes, QString *error = nullptr);

// Largest picture an EMF is played onto (each side at most kMaxSide): its
// records can describe any size in a few bytes.
constexpr qint64 kMaxEmfPixels = qint64(1) << 26;

// Most records played from one file.
constexpr qint64 kMaxEmfRecords = qint64(1) << 22;

} // namespace codecs
