#include "PictureLoader.h"

#include "BmpFile.h"
#include "JpegFile.h"
#include "PictureCodec.h"

#include <QFile>

namespace codecs {

namespace {

QByteArray readFile(const QString &path, QString *error)
{
    if (!isPlainFileOrMissing(path)) {
        if (error)
            *error = QStringLiteral("Not a picture file: ") + path;
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("File not found: ") + path;
        return {};
    }
    if (file.size() > kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("File too large");
        return {};
    }
    return file.readAll();
}

} // namespace

QImage flattenOnBlack(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage src = image.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        QRgb *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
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
    const QByteArray bytes = readFile(path, error);
    if (bytes.isEmpty()) {
        if (error && error->isEmpty())
            *error = QStringLiteral("Empty file");
        return {};
    }
    PictureFormat as = PictureFormat::Unknown;
    const PictureFormat fromName = formatFromExtension(path);
    const PictureFormat proven = chooseFormat(bytes, fromName);
    if (proven == PictureFormat::Bmp)
        return readBmp(bytes, error, rows);
    if (proven == PictureFormat::Jpeg) { // straight into the picture's surface
        gdi::StdPicture jpeg;
        const JpegResult r = readJpeg(bytes, &jpeg, error, 0, rows);
        if (r == JpegResult::Done)
            return jpeg;
        if (r == JpegResult::Failed)
            return {};
    }
    const QImage img = decodePicture(bytes, fromName, error, &as);
    if (img.isNull())
        return {};
    if (as == PictureFormat::Ico)
        return gdi::StdPicture::icon(img);
    if (as == PictureFormat::Wmf || as == PictureFormat::Emf)
        return gdi::StdPicture::metafile(bytes, flattenOnBlack(img));
    return gdi::StdPicture::fromImage(flattenOnBlack(img), 32);
}

gdi::StdPicture loadBitmapPicture(const QString &path, QString *error)
{
    const QByteArray bytes = readFile(path, error);
    if (bytes.isEmpty()) {
        if (error && error->isEmpty())
            *error = QStringLiteral("Empty file");
        return {};
    }
    const PictureFormat fromName = formatFromExtension(path);
    if (chooseFormat(bytes, fromName) == PictureFormat::Jpeg) { // straight into the picture's surface
        gdi::StdPicture jpeg;
        const JpegResult r = readJpeg(bytes, &jpeg, error);
        if (r == JpegResult::Done)
            return jpeg;
        if (r == JpegResult::Failed)
            return {};
    }
    const QImage img = decodePicture(bytes, fromName, error);
    if (img.isNull())
        return {};
    return gdi::StdPicture::fromImage(flattenOnBlack(img), 32);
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
