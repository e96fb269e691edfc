// The picture loader's front door: the first byte picks the name's
// extension, the rest is the file. Formats only Magick++ reads are left out:
// its coders are not ours to mend.
#include "platform/codecs/EmfFile.h"
#include "platform/codecs/JpegFile.h"
#include "platform/codecs/PictureCodec.h"

#include <QBuffer>
#include <QGuiApplication>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_picture";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    using codecs::PictureFormat;
    static const PictureFormat names[] = {PictureFormat::Bmp, PictureFormat::Gif, PictureFormat::Jpeg,
                                          PictureFormat::Png, PictureFormat::Tiff, PictureFormat::Ico,
                                          PictureFormat::Emf, PictureFormat::Webp, PictureFormat::Unknown,
                                          PictureFormat::Tga};
    if (size < 1)
        return 0;
    const PictureFormat fromName = names[data[0] % (sizeof names / sizeof names[0])];
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const PictureFormat f = codecs::chooseFormat(bytes, fromName);
    if (f == PictureFormat::Psd || f == PictureFormat::Pcx || f == PictureFormat::Pcd || f == PictureFormat::Wmf)
        return 0;
    (void)codecs::decodePicture(bytes, fromName);
    if (f == PictureFormat::Jpeg) { // our own decoder, reading as a file is read
        QBuffer file;
        file.setData(bytes);
        file.open(QIODevice::ReadOnly);
        gdi::StdPicture pic;
        (void)codecs::readJpeg(file, file.size(), &pic);
    }
    return 0;
}
