#pragma once
#include "platform/gdi/StdPicture.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>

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
// Reads a BMP file of 24 or 32 bits per pixel without compression or bit
// fields straight into 32-bit rows (blue, green, red, 0), stored bottom row
// first: surface(width, height) gives memory for height rows of width * 4
// bytes, or null when it has none. The file is read a piece at a time,
// never whole. Other for any other file (take the general way, which also
// says what is wrong with it); Failed when such a file cannot be read.
enum class BmpRows { Done, Other, Failed };
BmpRows readBmpRows(const QString &path, const std::function<uint8_t *(int width, int height)> &surface);
// True when the bytes start like a BMP file.
bool looksLikeBmp(const QByteArray &bytes);
// A picture as a packed 24-bit DIB: its 40-byte info header, then the rows
// bottom-up, blue, green, red, padded to 4 bytes (as metafiles carry it).
QByteArray packedDib24(const QImage &image);
// A picture as a 24-bit BMP file: its headers, then the rows bottom-up, blue,
// green, red, padded to 4 bytes, each pixel as the picture converted to
// RGB888 has it. Given to `write` a band of rows at a time, with no copy of
// the whole picture; false as soon as a write fails.
bool writeBmp24(const QImage &image, const std::function<bool(const char *data, qint64 size)> &write);
// Most pixels a byte of run-length data may stand for in a picture of more
// than 4M pixels: a file with less data is refused as damaged.
constexpr qint64 kMaxRlePixelsPerByte = 4096;
// A packed DIB (info header, colour table, bits) read as a picture, through
// the BMP reader with its checks.
gdi::StdPicture readPackedDib(const QByteArray &info, const QByteArray &bits, QString *error = nullptr);

} // namespace codecs
