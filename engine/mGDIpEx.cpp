/*
 * Connects the editor's pictures to the codec layer. Saving maps a format number to a MIME type
 * and looks up that type's identifier in a fixed encoder table. It then maps the identifier back
 * to a codec format, copies the bottom-up 32-bit picture into a top-down image and hands it to the
 * codec writer. Resampling gives the codec a top-down view of the old rows through a negative
 * stride and writes straight into the new picture's rows via replacePixels.
 */
#include "engine/mGDIpEx.h"

#include "engine/cDIB.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/codecs/PictureLoader.h"
#include "platform/codecs/Resample.h"

#include <QImage>
#include <algorithm>

namespace mGDIpEx {

namespace {

// One table row: the identifier text, its MIME type and the codec format it writes.
struct Encoder {
    const char *clsid;
    const char *mime;
    codecs::PictureFormat format;
};

// The encoders available, in their fixed order.
const Encoder kEncoders[] = {
    {"{8C3F2A01-5E4B-4D1A-9B7E-56495354524C}", "image/bmp", codecs::PictureFormat::Bmp},
    {"{8C3F2A02-5E4B-4D1A-9B7E-56495354524C}", "image/jpeg", codecs::PictureFormat::Jpeg},
    {"{8C3F2A03-5E4B-4D1A-9B7E-56495354524C}", "image/gif", codecs::PictureFormat::Gif},
    {"{8C3F2A04-5E4B-4D1A-9B7E-56495354524C}", "image/tiff", codecs::PictureFormat::Tiff},
    {"{8C3F2A05-5E4B-4D1A-9B7E-56495354524C}", "image/png", codecs::PictureFormat::Png},
};

// The picture's pixels, top-down, reserved byte ignored.
QImage dibImage(const cDIB &DIB)
{
    const int w = DIB.Width(), h = DIB.Height();
    QImage img(w, h, QImage::Format_RGB32);
    if (img.isNull())
        return img;
    const uint8_t *bits = DIB.DIBitsPtr();
    for (int y = 0; y < h; ++y) {
        // Image row y is picture row h-1-y: with h=3, image rows 0, 1, 2 read picture rows 2, 1,
        // 0; alpha is forced to 0xFF.
        const uint32_t *src = reinterpret_cast<const uint32_t *>(bits + size_t(h - 1 - y) * size_t(w) * 4);
        uint32_t *dst = reinterpret_cast<uint32_t *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            dst[x] = src[x] | 0xFF000000u;
    }
    return img;
}

// A top-down view of a bottom-up picture's rows.
codecs::PixelRect topDown(const cDIB &DIB)
{
    const int stride = DIB.Width() * 4;
    // The view starts at the last stored row and steps back by a negative stride, so row 0 of the
    // view is the top of the picture.
    return {DIB.DIBitsPtr() + size_t(DIB.Height() - 1) * size_t(stride), DIB.Width(), DIB.Height(), -stride};
}

} // namespace

gdi::StdPicture LoadPictureGdip(const QString &FileName)
{
    return codecs::loadBitmapPicture(FileName);
}

bool SavePictureGdip(cDIB &DIB, const QString &FileName, int32_t Format, int32_t Quality)
{
    if (!DIB.hDIB())
        return false;
    // Only the three save formats are accepted; any other number gives no MIME type, and the
    // function returns false.
    const char *mime = Format == FormatGIF ? "image/gif" : Format == FormatJPEG ? "image/jpeg"
                                                     : Format == FormatPNG    ? "image/png"
                                                                              : nullptr;
    CLSID clsid;
    if (!mime || GetEncoderClsid(QString::fromLatin1(mime), clsid) < 0)
        return false;
    codecs::PictureFormat format = codecs::PictureFormat::Unknown;
    // The identifier is compared with every row; the last match wins, and the format stays Unknown
    // if none matches.
    for (const Encoder &e : kEncoders)
        if (TextToClsid(QString::fromLatin1(e.clsid)) == clsid)
            format = e.format;
    const QImage img = dibImage(DIB);
    if (img.isNull())
        return false;
    // Quality is passed only for JPEG; every other format gets 90.
    return codecs::writePictureFile(img, FileName, format, Format == FormatJPEG ? Quality : 90);
}

bool ResampleDIB(cDIB &DIB, int32_t NewWidth, int32_t NewHeight, bool HighQuality)
{
    if (!DIB.hDIB() || NewWidth <= 0 || NewHeight <= 0)
        return false;
    // Straight into the new picture's rows (bottom-up, like every cDIB); the
    // old picture is kept until they are written.
    return DIB.replacePixels(NewWidth, NewHeight, [&](uint8_t *bits) {
        const int stride = NewWidth * 4;
        // The destination view also starts at its last stored row with a negative stride, so both
        // source and target are addressed top-down.
        const codecs::MutablePixelRect to{bits + size_t(NewHeight - 1) * size_t(stride), NewWidth, NewHeight, -stride};
        if (!HighQuality) {
            codecs::resampleNearest(topDown(DIB), to);
            return true;
        }
        return codecs::resampleBicubic(topDown(DIB), to);
    });
}

int32_t GetEncoderClsid(const QString &MimeType, CLSID &Clsid)
{
    int32_t i = 0;
    // Positions count from 1 in table order: image/bmp is 1 and image/png is 5.
    for (const Encoder &e : kEncoders) {
        ++i;
        if (QString::fromLatin1(e.mime).compare(MimeType, Qt::CaseInsensitive) == 0) {
            Clsid = TextToClsid(QString::fromLatin1(e.clsid));
            return i;
        }
    }
    return -1;
}

CLSID TextToClsid(const QString &Text)
{
    CLSID out;
    static const int groups[] = {8, 4, 4, 4, 12};
    QString t = Text.trimmed();
    // The text must be 38 characters: braces around 32 hex digits and 4 dashes.
    if (t.size() != 38 || !t.startsWith(u'{') || !t.endsWith(u'}'))
        return out;
    const QStringList parts = t.mid(1, 36).split(u'-');
    if (parts.size() != 5)
        return out;
    QByteArray raw;
    for (int g = 0; g < 5; ++g) {
        if (parts[g].size() != groups[g])
            return {};
        bool ok = false;
        QByteArray bytes = QByteArray::fromHex(parts[g].toLatin1());
        // fromHex skips characters that are not hex digits, so this separate parse is what rejects
        // a group containing one.
        parts[g].toULongLong(&ok, 16);
        if (!ok || bytes.size() != groups[g] / 2)
            return {};
        // The first three groups are stored little-endian.
        if (g < 3)
            std::reverse(bytes.begin(), bytes.end());
        raw += bytes;
    }
    // raw now holds exactly 16 bytes: 4 + 2 + 2 + 2 + 6 from the five groups.
    for (int i = 0; i < 16; ++i)
        out.bytes[size_t(i)] = uint8_t(raw[i]);
    return out;
}

QString WideToString(const char16_t *Text)
{
    return Text ? QString::fromUtf16(Text) : QString();
}

} // namespace mGDIpEx
