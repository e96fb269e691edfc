#include "platform/codecs/MagickIo.h"

#include "platform/codecs/CodecError.h"

#include <Magick++.h>

#include <chrono>
#include <cstring>
#include <mutex>

namespace codecs {

void initMagick()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        using namespace MagickCore;
        SetMagickResourceLimit(MemoryResource, 2048ull << 20);
        SetMagickResourceLimit(MapResource, 4096ull << 20);
        SetMagickResourceLimit(DiskResource, 4096ull << 20);
        SetMagickResourceLimit(AreaResource, MagickSizeType(kMaxPixels));
        SetMagickResourceLimit(WidthResource, MagickSizeType(kMaxSide));
        SetMagickResourceLimit(HeightResource, MagickSizeType(kMaxSide));
        SetMagickResourceLimit(ListLengthResource, 64);
        // No time resource: Magick counts it from the first decode of the
        // process and then ends the whole process, so a viewer open for a
        // few minutes would quit on its next picture. Each decode has its
        // own deadline instead (see giveUpAfterDeadline).
    });
}

const char *magickReadCoder(PictureFormat f)
{
    switch (f) {
    case PictureFormat::Bmp: return "BMP";
    case PictureFormat::Gif: return "GIF";
    case PictureFormat::Jpeg: return "JPEG";
    case PictureFormat::Png: return "PNG";
    case PictureFormat::Tga: return "TGA";
    case PictureFormat::Psd: return "PSD";
    case PictureFormat::Pcx: return "PCX";
    case PictureFormat::Pcd: return "PCD";
    case PictureFormat::Ico: return "ICO";
    case PictureFormat::Wmf: return "WMF";
    case PictureFormat::Webp: return "WEBP";
    case PictureFormat::Emf:
    case PictureFormat::Unknown: break;
    }
    return nullptr;
}

const char *magickWriteCoder(PictureFormat f)
{
    switch (f) {
    case PictureFormat::Gif: return "GIF";
    case PictureFormat::Tga: return "TGA";
    case PictureFormat::Png: return "PNG";
    default: break;
    }
    return nullptr;
}

namespace {

// Progress callback of one decode: false (the coder stops with an error)
// once the decode's deadline has passed.
MagickCore::MagickBooleanType giveUpAfterDeadline(const char *, const MagickCore::MagickOffsetType,
                                                  const MagickCore::MagickSizeType, void *deadline)
{
    return std::chrono::steady_clock::now() < *static_cast<std::chrono::steady_clock::time_point *>(deadline)
               ? MagickCore::MagickTrue
               : MagickCore::MagickFalse;
}

} // namespace

QImage magickDecode(const QByteArray &bytes, PictureFormat f, QString *error)
{
    const char *coder = magickReadCoder(f);
    if (!coder || bytes.isEmpty()) {
        setError(error, QStringLiteral("Unsupported picture format"));
        return {};
    }
    initMagick();
    try {
        const Magick::Blob blob(bytes.constData(), size_t(bytes.size()));
        // A PhotoCD file holds its picture at several sizes; the base one
        // (768 x 512 in a standard file) is the third.
        const size_t frame = f == PictureFormat::Pcd ? 3 : 0;
        // The ping and the decode together end by one deadline.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMagickDecodeMilliseconds);
        const auto prepare = [&](Magick::Image &im) {
            im.quiet(true);
            im.magick(coder);
            im.subImage(frame);
            im.subRange(1);
            MagickCore::SetImageInfoProgressMonitor(im.imageInfo(), giveUpAfterDeadline, &deadline);
        };
        {
            Magick::Image probe;
            prepare(probe);
            probe.ping(blob);
            const qint64 w = qint64(probe.columns()), h = qint64(probe.rows());
            if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels) {
                setError(error, QStringLiteral("Picture too large or empty"));
                return {};
            }
            if (!holdsDeclaredSize(f, bytes.size(), w, h)) {
                setError(error, QStringLiteral("Damaged file: too small for the picture it declares"));
                return {};
            }
        }
        Magick::Image image;
        prepare(image);
        image.read(blob);
        MagickCore::SetImageInfoProgressMonitor(image.imageInfo(), nullptr, nullptr);
        // A coder stopped by the deadline may hand back part of a picture.
        if (std::chrono::steady_clock::now() >= deadline) {
            setError(error, QStringLiteral("Picture took too long to decode"));
            return {};
        }
        const int w = int(image.columns()), h = int(image.rows());
        if (w <= 0 || h <= 0 || qint64(w) * h > kMaxPixels) {
            setError(error, QStringLiteral("Picture too large or empty"));
            return {};
        }
        image.colorSpace(Magick::sRGBColorspace);
        const bool alpha = image.matte();
        QImage out(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (out.isNull()) {
            setError(error, QStringLiteral("Out of memory"));
            return {};
        }
        image.write(0, 0, size_t(w), size_t(h), alpha ? "BGRA" : "BGRP", Magick::CharPixel, out.bits());
        if (!alpha)
            for (int y = 0; y < h; ++y) {
                uint32_t *row = reinterpret_cast<uint32_t *>(out.scanLine(y));
                for (int x = 0; x < w; ++x)
                    row[x] |= 0xFF000000u;
            }
        return out;
    } catch (const std::exception &e) {
        setError(error, QString::fromLocal8Bit(e.what()));
    }
    return {};
}

QByteArray magickEncode(const QImage &source, PictureFormat f, QString *error)
{
    const char *coder = magickWriteCoder(f);
    if (!coder || source.isNull()) {
        setError(error, QStringLiteral("Unsupported picture format"));
        return {};
    }
    initMagick();
    const bool alpha = source.hasAlphaChannel();
    const QImage img = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    try {
        Magick::Image image;
        image.quiet(true);
        image.read(size_t(img.width()), size_t(img.height()), alpha ? "BGRA" : "BGRP", Magick::CharPixel,
                   img.constBits());
        image.matte(alpha);
        if (!alpha)
            image.type(Magick::TrueColorType);
        // Without it the TGA writer stores the top row first yet marks the
        // rows bottom-up.
        image.orientation(Magick::TopLeftOrientation);
        image.magick(coder);
        Magick::Blob blob;
        image.write(&blob);
        return QByteArray(static_cast<const char *>(blob.data()), qsizetype(blob.length()));
    } catch (const std::exception &e) {
        setError(error, QString::fromLocal8Bit(e.what()));
    }
    return {};
}

} // namespace codecs
