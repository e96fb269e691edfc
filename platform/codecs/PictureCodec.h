#pragma once
#include "platform/codecs/PictureFormat.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// Reading and writing picture files at the level of 32-bit pictures.
// Reading: the bytes are read here, the format is chosen by the name's
// extension and checked against the bytes; a file whose bytes prove another
// format of the list is read as what it is, anything else is refused.
// Writing: the file is written beside the target and renamed into place, so
// a failed write keeps the old file.
namespace codecs {

// Largest file read, in bytes.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

// The format to decode `bytes` with, given the format the name suggests;
// Unknown when the bytes do not prove a format of the list.
PictureFormat chooseFormat(const QByteArray &bytes, PictureFormat fromName);

// Decodes bytes: RGB32, or ARGB32 when the picture has transparency. Null on
// failure, with *error set. A file too small for the picture it declares is refused as
// damaged before any pixel memory is taken.
QImage decodePicture(const QByteArray &bytes, PictureFormat fromName, QString *error = nullptr,
                     PictureFormat *decodedAs = nullptr);

// Reads and decodes a file. Null on failure (missing, unreadable, not a
// picture of the list), with *error set.
QImage readPictureFile(const QString &path, QString *error = nullptr, PictureFormat *decodedAs = nullptr);

// False for what exists but is no plain file (a folder, a pipe, a device);
// such paths are refused unopened, as opening or reading them may not end.
bool isPlainFileOrMissing(const QString &path);

// Whether a format can be written here.
bool canWrite(PictureFormat f);

// Encodes a picture. quality (0-100) is used by JPEG only. Empty on failure.
QByteArray encodePicture(const QImage &image, PictureFormat f, int quality = 90, QString *error = nullptr);

// Encodes and writes a file in place of any old one (temporary file, then
// rename). False on failure; the old file is then untouched.
bool writePictureFile(const QImage &image, const QString &path, PictureFormat f, int quality = 90,
                      QString *error = nullptr);

// Writes bytes to a file through a temporary file and a rename.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace codecs
