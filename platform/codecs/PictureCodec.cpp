#include "platform/codecs/PictureCodec.h"

#include "platform/codecs/BmpFile.h"
#include "platform/codecs/CodecError.h"
#include "platform/codecs/ColorReduce.h"
#include "platform/codecs/EmfFile.h"
#include "platform/codecs/GifWriter.h"
#include "platform/codecs/ImageMemory.h"
#include "platform/codecs/MagickIo.h"
#include "platform/codecs/PictureLimits.h"
#include "platform/codecs/PngWriter.h"
#include "platform/codecs/TgaFile.h"
#include "platform/codecs/WmfFile.h"
#include "platform/paths/SafeFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <cstring>
#include <mutex>
#include <tiffio.h>

namespace codecs {

namespace {

const char *qtReadFormat(PictureFormat f)
{
    switch (f) {
    case PictureFormat::Bmp: return "bmp";
    case PictureFormat::Gif: return "gif";
    case PictureFormat::Jpeg: return "jpeg";
    case PictureFormat::Png: return "png";
    case PictureFormat::Tiff: return "tiff";
    case PictureFormat::Ico: return "ico";
    case PictureFormat::Webp: return "webp";
    default: break;
    }
    return nullptr;
}

bool qtCanRead(const char *format)
{
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return format && formats.contains(QByteArray(format));
}

void setUpQtReader()
{
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(int(kMaxPixels * 4 / (1024 * 1024))); });
}

QImage to32(const QImage &img)
{
    if (img.isNull())
        return {};
    if (img.format() == QImage::Format_RGB32 || img.format() == QImage::Format_ARGB32)
        return img;
    return img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// A reader of one named format over the bytes, trusting neither the name
// nor the content to pick another.
void openReader(QImageReader &reader, QBuffer &buffer, const QByteArray &bytes, const char *format)
{
    setUpQtReader();
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
}

bool tooLarge(const QSize &size)
{
    return size.width() > kMaxSide || size.height() > kMaxSide || qint64(size.width()) * size.height() > kMaxPixels;
}

void quietTiffMessage(const char *, const char *, va_list) {}

// libtiff's message handlers are process-wide: another library (ImageMagick's
// TIFF coder, once loaded) leaves its own there, which abort the process when
// called outside that library. Ours are set before every TIFF read.
void setTiffHandlers()
{
    TIFFSetErrorHandler(quietTiffMessage);
    TIFFSetWarningHandler(quietTiffMessage);
    TIFFSetErrorHandlerExt(nullptr);
    TIFFSetWarningHandlerExt(nullptr);
}

// True when every chunk of a PNG file lies inside the file: the PNG reader
// takes memory for a chunk by its declared length before reading it.
bool pngChunksFit(QByteArrayView bytes)
{
    qint64 pos = 8;
    const qint64 size = bytes.size();
    while (pos + 8 <= size) {
        const auto *p = reinterpret_cast<const uchar *>(bytes.data() + pos);
        const quint32 length = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
        if (length > 0x7FFFFFFFu || pos + 12 + qint64(length) > size)
            return false;
        if (memcmp(p + 4, "IEND", 4) == 0)
            return true;
        pos += 12 + qint64(length);
    }
    return true;
}

// True when every entry of an icon file lies inside the file and every PNG
// entry passes the PNG check within its own bytes: the icon readers hand an
// entry to the PNG reader as it is.
bool iconEntriesFit(const QByteArray &bytes)
{
    const auto *d = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 size = bytes.size();
    const int count = d[4] | (d[5] << 8);
    if (6 + 16 * qint64(count) > size)
        return false;
    for (int i = 0; i < count; ++i) {
        const uchar *e = d + 6 + 16 * i;
        const qint64 length = qint64(e[8]) | (qint64(e[9]) << 8) | (qint64(e[10]) << 16) | (qint64(e[11]) << 24);
        const qint64 offset = qint64(e[12]) | (qint64(e[13]) << 8) | (qint64(e[14]) << 16) | (qint64(e[15]) << 24);
        if (offset + length > size)
            return false;
        const QByteArrayView entry(bytes.constData() + offset, length);
        if (entry.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8)) && !pngChunksFit(entry))
            return false;
    }
    return true;
}

// Null on failure; *refused is set when our own checks refuse the file (then
// no other decoder may try it), left alone when only the reader failed.
QImage qtDecode(const QByteArray &bytes, PictureFormat f, const char *format, QString *error, bool *refused)
{
    const auto refuse = [&](const QString &why) {
        setError(error, why);
        *refused = true;
        return QImage();
    };
    if (f == PictureFormat::Tiff)
        setTiffHandlers();
    QBuffer buffer;
    QImageReader reader;
    openReader(reader, buffer, bytes, format);
    const QSize size = reader.size();
    if (size.isValid() && tooLarge(size))
        return refuse(QStringLiteral("Picture too large"));
    if (size.isValid() && !holdsDeclaredSize(f, bytes.size(), size.width(), size.height()))
        return refuse(QStringLiteral("Damaged file: too small for the picture it declares"));
    // A large JPEG decodes straight into memory of our own (the reader keeps
    // a picture of the size and format it needs).
    QImage img;
    if (size.isValid() && f == PictureFormat::Jpeg && qint64(size.width()) * size.height() >= (1 << 20))
        img = allocateImage(size.width(), size.height(), QImage::Format_RGB32);
    if (!reader.read(&img)) {
        setError(error, reader.errorString());
        return {};
    }
    return to32(img);
}

} // namespace

PictureFormat chooseFormat(const QByteArray &bytes, PictureFormat fromName)
{
    return formatFromContent(bytes.left(kSniffBytes), fromName);
}

QImage decodePicture(const QByteArray &bytes, PictureFormat fromName, QString *error, PictureFormat *decodedAs)
{
    const PictureFormat f = chooseFormat(bytes, fromName);
    if (decodedAs)
        *decodedAs = f;
    if (f == PictureFormat::Unknown) {
        setError(error, QStringLiteral("Not a picture file of a known type"));
        return {};
    }
    if (f == PictureFormat::Emf)
        return decodeEmf(bytes, error);
    if (f == PictureFormat::Tga)
        return decodeTga(bytes, error);
    if (f == PictureFormat::Bmp) {
        const gdi::StdPicture pic = readBmp(bytes, error);
        if (pic.isNull())
            return {};
        return pic.toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Checked before any decoder sees the file, Qt's or Magick's.
    if ((f == PictureFormat::Png && !pngChunksFit(bytes)) || (f == PictureFormat::Ico && !iconEntriesFit(bytes))) {
        setError(error, QStringLiteral("Damaged file: a part runs past the end of the file"));
        return {};
    }
    const char *qt = qtReadFormat(f);
    QString qtError;
    if (qtCanRead(qt)) {
        bool refused = false;
        QImage img = qtDecode(bytes, f, qt, &qtError, &refused);
        if (!img.isNull())
            return img;
        if (refused) { // a file our checks refuse goes to no other decoder
            setError(error, qtError);
            return {};
        }
    }
    if (!magickReadCoder(f)) {
        setError(error, qtError.isEmpty() ? QStringLiteral("Unsupported picture format") : qtError);
        return {};
    }
    QImage img = magickDecode(bytes, f, error);
    if (img.isNull() && !qtError.isEmpty() && error)
        *error = qtError;
    return img;
}

QImage readPictureFile(const QString &path, QString *error, PictureFormat *decodedAs)
{
    if (decodedAs)
        *decodedAs = PictureFormat::Unknown;
    // A pipe or a device would block or never end.
    if (!isPlainFileOrMissing(path)) {
        setError(error, QStringLiteral("Not a picture file: ") + path);
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("File not found: ") + path);
        return {};
    }
    if (file.size() > kMaxFileBytes) {
        setError(error, QStringLiteral("File too large"));
        return {};
    }
    const QByteArray bytes = file.readAll();
    return decodePicture(bytes, formatFromExtension(path), error, decodedAs);
}

bool isPlainFileOrMissing(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() || info.isFile();
}

bool canWrite(PictureFormat f)
{
    switch (f) {
    case PictureFormat::Bmp:
    case PictureFormat::Gif:
    case PictureFormat::Jpeg:
    case PictureFormat::Png:
    case PictureFormat::Tiff:
    case PictureFormat::Tga:
    case PictureFormat::Ico:
    case PictureFormat::Emf:
    case PictureFormat::Wmf:
        return true;
    default:
        return false;
    }
}

namespace {

// The zlib level PNG files are written at.
constexpr int kPngLevel = 4;

QByteArray qtEncode(const QImage &img, const char *format, int quality, int compression, QString *error)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (compression >= 0)
        writer.setCompression(compression);
    if (!writer.write(img)) {
        setError(error, writer.errorString());
        return {};
    }
    return out;
}

// An icon file of one entry holding a PNG: the form an icon larger than
// 256 pixels takes (the entry's size bytes are 0, the PNG has the size).
QByteArray largeIcon(const QImage &img, QString *error)
{
    const QByteArray png = encodePng(img, kPngLevel, error);
    if (png.isEmpty())
        return {};
    QByteArray out;
    auto put16 = [&out](int v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto put32 = [&](qint64 v) {
        put16(int(v & 0xFFFF));
        put16(int((v >> 16) & 0xFFFF));
    };
    put16(0); // reserved
    put16(1); // icon
    put16(1); // one entry
    out.append(char(img.width() >= 256 ? 0 : img.width()));
    out.append(char(img.height() >= 256 ? 0 : img.height()));
    out.append('\0').append('\0'); // no palette, reserved
    put16(1);  // planes
    put16(32); // bits per pixel
    put32(png.size());
    put32(22); // data right after the directory
    return out + png;
}

} // namespace

QByteArray encodePicture(const QImage &image, PictureFormat f, int quality, QString *error)
{
    if (image.isNull()) {
        setError(error, QStringLiteral("No picture"));
        return {};
    }
    quality = std::clamp(quality, 0, 100);
    switch (f) {
    case PictureFormat::Jpeg:
        // Qt's writer leaves the alpha of a 32-bit pixel, as the conversion
        // to RGB32 does, without that copy of the picture.
        return qtEncode(image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_RGB32),
                        "jpeg", quality, -1, error);
    case PictureFormat::Png:
        return encodePng(to32(image), kPngLevel, error);
    case PictureFormat::Bmp: {
        QByteArray out;
        writeBmp24(image, [&out](const char *data, qint64 size) {
            out.append(data, qsizetype(size));
            return true;
        });
        return out;
    }
    case PictureFormat::Tiff:
        setTiffHandlers();
        return qtEncode(to32(image), "tiff", -1, 1, error);
    case PictureFormat::Ico:
        if (image.width() > 256 || image.height() > 256)
            return largeIcon(to32(image), error);
        return qtEncode(to32(image), "ico", -1, -1, error);
    case PictureFormat::Tga:
        return magickEncode(to32(image), f, error);
    case PictureFormat::Emf:
        return encodeEmf(image);
    case PictureFormat::Wmf:
        return encodeWmf(image, error);
    case PictureFormat::Gif: {
        const QImage indexed = reduceTo256Colors(image);
        if (indexed.isNull()) {
            setError(error, QStringLiteral("Out of memory"));
            return {};
        }
        return encodeGif(indexed, error);
    }
    default:
        break;
    }
    setError(error, formatName(f) + QStringLiteral(" files cannot be written"));
    return {};
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    return SafeFile::writeAll(path, bytes, error);
}

bool writePictureFile(const QImage &image, const QString &path, PictureFormat f, int quality, QString *error)
{
    // A BMP file goes to the disk as its rows are made.
    if (f == PictureFormat::Bmp && !image.isNull()) {
        SafeFile file(path);
        const bool ok = file.open() &&
                        writeBmp24(image, [&file](const char *data, qint64 size) { return file.write(data, size); }) &&
                        file.commit();
        if (!ok)
            setError(error, file.errorString());
        return ok;
    }
    const QByteArray bytes = encodePicture(image, f, quality, error);
    if (bytes.isEmpty())
        return false;
    return writeFileAtomically(path, bytes, error);
}

} // namespace codecs
