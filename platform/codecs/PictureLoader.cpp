/*
 * Turns a picture file into a platform picture object, and writes one back. openFile refuses paths
 * that are not plain files, cannot be opened, or are over kMaxFileBytes. readPictureFile uses the
 * first bytes to decide the path: a JPEG streams into its decoder, and anything else is read
 * whole. loadPicture then sends BMP to its own reader and the rest to decodePicture, which yields
 * an icon, a metafile or a 32-bit bitmap flattened on black. savePicture hands the object's image
 * to writePictureFile.
 */
#include "platform/codecs/PictureLoader.h"

#include "platform/codecs/BmpFile.h"
#include "platform/codecs/JpegFile.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/codecs/PictureLimits.h"

#include <QFile>

namespace codecs {

namespace {

// Opens a picture file: a plain file within the size limit.
bool openFile(QFile &file, const QString &path, QString *error)
{
    // Checked before opening, since opening a folder, pipe or device may never return.
    if (!isPlainFileOrMissing(path)) {
        if (error)
            *error = QStringLiteral("Not a picture file: ") + path;
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("File not found: ") + path;
        return false;
    }
    if (file.size() > kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("File too large");
        return false;
    }
    return true;
}

// A file whose first bytes prove a JPEG is decoded into *jpeg as it is read,
// never held whole; any other file (or a JPEG the decoder leaves to the
// general reader, rewound) comes whole in *bytes. False on failure.
bool readPictureFile(const QString &path, gdi::RowOrder rows, gdi::StdPicture *jpeg, QByteArray *bytes,
                     QString *error)
{
    QFile file;
    if (!openFile(file, path, error))
        return false;
    // peek leaves the read position at the start, so readJpeg sees the file from its first byte.
    // chooseFormat lets the bytes override a misleading extension.
    if (chooseFormat(file.peek(kSniffBytes), formatFromExtension(path)) == PictureFormat::Jpeg) {
        switch (readJpeg(file, file.size(), jpeg, error, 0, rows)) {
        case JpegResult::Done: return true;
        case JpegResult::Failed: return false;
        case JpegResult::NotHandled: break;
        }
        // Once the JPEG reader declines, it may already have consumed bytes, so the file is
        // rewound before readAll.
        if (!file.seek(0)) {
            if (error)
                *error = QStringLiteral("Cannot read the file");
            return false;
        }
    }
    *bytes = file.readAll();
    // A message already set (for instance by readJpeg) is kept. Otherwise a zero-length file is
    // reported as empty.
    if (bytes->isEmpty()) {
        if (error && error->isEmpty())
            *error = QStringLiteral("Empty file");
        return false;
    }
    return true;
}

} // namespace

QImage flattenOnBlack(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage src = image.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    const int width = src.width(), height = src.height();
    for (int y = 0; y < height; ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        QRgb *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int a = qAlpha(in[x]);
            // Exact integer rounding: a * c / 255 to nearest (never a tie).
            auto scale = [a](int c) { return (c * a * 2 + 255) / 510; };
            o[x] = qRgb(scale(qRed(in[x])), scale(qGreen(in[x])), scale(qBlue(in[x])));
        }
    }
    return out;
}

gdi::StdPicture loadPicture(const QString &path, QString *error, gdi::RowOrder rows)
{
    gdi::StdPicture jpeg;
    QByteArray bytes;
    if (!readPictureFile(path, rows, &jpeg, &bytes, error))
        return {};
    if (!jpeg.isNull())
        return jpeg;
    const PictureFormat fromName = formatFromExtension(path);
    // BMP bypasses decodePicture so that the reader can keep a palette. chooseFormat is asked
    // again, now on the whole bytes.
    if (chooseFormat(bytes, fromName) == PictureFormat::Bmp)
        return readBmp(bytes, error, rows);
    PictureFormat as = PictureFormat::Unknown;
    const QImage img = decodePicture(bytes, fromName, error, &as);
    if (img.isNull())
        return {};
    // as is the format the bytes were actually decoded as, which may differ from the one the name
    // suggests.
    if (as == PictureFormat::Ico)
        return gdi::StdPicture::icon(img);
    // The conversion is the load's last stage: the program's end gives it up.
    if (as == PictureFormat::Wmf || as == PictureFormat::Emf)
        return gdi::StdPicture::metafile(bytes, flattenOnBlack(img), decodesGivenUp);
    return gdi::StdPicture::fromImage(flattenOnBlack(img), 32, decodesGivenUp);
}

gdi::StdPicture loadBitmapPicture(const QString &path, QString *error)
{
    gdi::StdPicture jpeg;
    QByteArray bytes;
    // Here BMP, ICO and metafiles all go through decodePicture and come out as 32-bit top-down
    // bitmaps.
    if (!readPictureFile(path, gdi::RowOrder::TopDown, &jpeg, &bytes, error))
        return {};
    if (!jpeg.isNull())
        return jpeg;
    const QImage img = decodePicture(bytes, formatFromExtension(path), error);
    if (img.isNull())
        return {};
    return gdi::StdPicture::fromImage(flattenOnBlack(img), 32, decodesGivenUp);
}

bool savePicture(const gdi::StdPicture &picture, const QString &path, PictureFormat format, int quality,
                 QString *error)
{
    if (picture.isNull()) {
        if (error)
            *error = QStringLiteral("No picture");
        return false;
    }
    return writePictureFile(picture.toImage(), path, format, quality, error);
}

} // namespace codecs
