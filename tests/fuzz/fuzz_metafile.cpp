// The metafile reader on any file, and what it draws written back: an EMF
// that is read gives a picture of its header's bounds or an error; a
// picture read is written as EMF and read back pixel for pixel, and a small
// one as WMF read back by the other reader.
#include "tests/fuzz/FuzzCheck.h"
#include "platform/codecs/EmfFile.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/codecs/WmfFile.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstring>

namespace {

int32_t i32(const uint8_t *d)
{
    int32_t v;
    std::memcpy(&v, d, 4);
    return v;
}


} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_metafile";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const QImage img = codecs::decodeEmf(bytes, &error);
    if (img.isNull()) {
        require(!error.isEmpty(), "a refusal says why");
        return 0;
    }
    require(size >= 24, "a picture comes from a header");
    const int64_t w = int64_t(i32(data + 16)) - i32(data + 8) + 1, h = int64_t(i32(data + 20)) - i32(data + 12) + 1;
    require(img.width() == w && img.height() == h, "the picture has the header's bounds");
    if (w * h > 256 * 256)
        return 0; // larger ones take too long to write back on every input
    const QImage emfBack = codecs::decodeEmf(codecs::encodeEmf(img));
    require(emfBack == img, "the picture written as EMF reads back the same");
    if (w > 64 || h > 64)
        return 0;
    const QByteArray wmf = codecs::encodeWmf(img);
    require(codecs::chooseFormat(wmf, codecs::PictureFormat::Unknown) == codecs::PictureFormat::Wmf,
            "a written WMF is known as one");
    const QImage wmfBack = codecs::decodePicture(wmf, codecs::PictureFormat::Wmf, &error);
    require(wmfBack.size() == img.size(), "the picture written as WMF reads back at its size");
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            require((wmfBack.pixel(x, y) & 0xFFFFFF) == (img.pixel(x, y) & 0xFFFFFF),
                    "the picture written as WMF reads back pixel for pixel");
    return 0;
}
