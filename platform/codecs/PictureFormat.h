#pragma once
#include <QByteArray>
#include <QString>

// The picture formats the suite reads and writes, found from a file's name
// and checked against its first bytes.
namespace codecs {

enum class PictureFormat { Unknown, Bmp, Gif, Jpeg, Png, Tiff, Tga, Psd, Pcx, Pcd, Ico, Wmf, Emf, Webp };

// The format a file name's extension stands for (case ignored); Unknown for
// anything else, including names whose "extension" carries other text.
PictureFormat formatFromExtension(const QString &path);

// The format the leading bytes prove. Formats without a signature (TGA, PCX)
// are only recognised when `hint` names them and the header is plausible.
// PhotoCD needs the first 2056 bytes.
PictureFormat formatFromContent(const QByteArray &head, PictureFormat hint = PictureFormat::Unknown);

// How many leading bytes formatFromContent wants.
constexpr int kSniffBytes = 2056;

// False when `fileBytes` cannot hold a width x height picture of the format,
// even at the best compression the format has: such a file is damaged (or
// built to make the reader take gigabytes of memory).
bool holdsDeclaredSize(PictureFormat f, qint64 fileBytes, qint64 width, qint64 height);

// The pixels of the layers that a layered file (PSD) declares besides its
// picture, at most kMaxPixels: each layer's whose record and channel data
// lie in the file, the data enough for its area at the format's densest
// (holdsDeclaredSize's bound, however small the layer). 0 for a file of
// another format or without layers.
qint64 layerPixels(PictureFormat f, const QByteArray &bytes);

// Short name used in messages ("PNG").
QString formatName(PictureFormat f);

} // namespace codecs
