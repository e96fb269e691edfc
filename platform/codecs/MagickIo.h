#pragma once
#include "platform/codecs/PictureFormat.h"
#include "platform/codecs/PictureLimits.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// Decoding and encoding through Magick++, only ever from and to memory: it
// never sees a file name, only bytes and a coder chosen by us from a fixed
// list. Every decode runs in a child process of its own, which ends with the
// thread that started it. The child may take the processor time that
// magickDecodeMilliseconds gives the declared picture (the kernel ends it
// past that), and is killed when it goes several times as long in wall-clock
// time without using any. There the library's area and memory limits are
// set to twice the pixel cache of the declared picture; its temporary files
// go to a folder of the decode's own inside the process's decode folder
// (codecs/DecodeFolder), removed after it, up to a share of what all decodes
// of the process hold together (codecs/DiskShares). A decode on the
// interface thread takes its share first; a decode on another thread whose
// share it needs gives it back, its child ended, and starts again after it.
// A failed decode says why: a damaged file, too long, the child stopped
// from outside, or a picture past the system library's own limits (named).
namespace codecs {

// Sets up Magick++ and its resource limits (once per process).
void initMagick();

// The temporary file bytes the system's picture library allows one decode:
// its policy's, at most kDecodeDiskBytes.
qint64 magickDiskLimit();

// The coder for a format, or nullptr when Magick may not handle it. TIFF is
// left to Qt alone: Magick's TIFF coder installs process-wide libtiff
// handlers that make a later TIFF read by Qt abort the process.
const char *magickReadCoder(PictureFormat f);
const char *magickWriteCoder(PictureFormat f);

// The processor time a decode through Magick++ of a w x h picture in
// format `f`, whose layers hold `layers` pixels, may take: decodeMilliseconds
// of the pixels of both, counted as a decode's (or, for a metafile, as a
// drawing's), the larger where the library decodes a picture of that size
// into temporary files.
qint64 magickDecodeMilliseconds(PictureFormat f, qint64 w, qint64 h, qint64 layers);

// Decodes the first picture of `bytes` with the coder of `f`. Returns a null
// image and sets *error on failure. The result is ARGB32 when the file has
// transparency, else RGB32.
QImage magickDecode(const QByteArray &bytes, PictureFormat f, QString *error = nullptr);

// Encodes a 32-bit picture with the coder of `f`. Empty on failure.
QByteArray magickEncode(const QImage &image, PictureFormat f, QString *error = nullptr);

} // namespace codecs
