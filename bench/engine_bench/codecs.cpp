// Picture file reading and writing, and resampling, against ImageMagick. Here
// reading or writing the file is the operation.
#include "bench/engine_bench/Bench.h"

#include "platform/codecs/PictureCodec.h"

#include "engine/cDIB.h"
#include "engine/mGDIpEx.h"

#include <QImage>
#include <cstring>

namespace {

// Copies the fixture's top-down BGRX rows into a Format_RGB32 QImage in the same row order, one
// 32-bit word per pixel. The top byte is forced to 0xFF because the fixture leaves its fourth byte
// at 0, and Format_RGB32 expects that byte to be 0xFF.
QImage fixtureImage(bench::Fixture &fx)
{
    QImage img(fx.width, fx.height, QImage::Format_RGB32);
    for (int y = 0; y < fx.height; ++y) {
        const uint32_t *src = reinterpret_cast<const uint32_t *>(&fx.bgrx[size_t(y) * size_t(fx.width) * 4]);
        uint32_t *dst = reinterpret_cast<uint32_t *>(img.scanLine(y));
        for (int x = 0; x < fx.width; ++x)
            dst[x] = src[x] | 0xFF000000u;
    }
    return img;
}

std::string path(bench::Fixture &fx, const char *name) { return fx.tempDir + "/" + name; }

// The JPEG both sides read, written once by the peer.
std::string jpegFile(bench::Fixture &fx)
{
    const std::string p = path(fx, "load.jpg");
    // The static flag lasts for the whole process, so load.jpg is written only by the first call,
    // whichever side makes it. Every later run of both sides reads that same file, and writing it
    // is never timed.
    static bool written = false;
    if (!written) {
        Magick::Image m = fx.magick;
        m.quality(90);
        m.write(p);
        written = true;
    }
    return p;
}

// The QImage conversion and the path are built before the timer starts, so only writePictureFile
// is measured.
double oursSave(bench::Fixture &fx, codecs::PictureFormat f, const char *name, int quality)
{
    const QImage img = fixtureImage(fx);
    const QString p = QString::fromStdString(path(fx, name));
    return bench::timeMs([&] { codecs::writePictureFile(img, p, f, quality); });
}

// The fixture image is copied before timing. A quality of 0 leaves ImageMagick's default setting
// in place.
double peerSave(bench::Fixture &fx, const char *name, int quality)
{
    const std::string p = path(fx, name);
    Magick::Image m = fx.magick;
    if (quality > 0)
        m.quality(size_t(quality));
    return bench::timeMs([&] { m.write(p); });
}

bench::Register jpegLoad({"jpeg_load",
                          [](bench::Fixture &fx) {
                              const QString p = QString::fromStdString(jpegFile(fx));
                              return bench::timeMs([&] { (void)codecs::readPictureFile(p); });
                          },
                          [](bench::Fixture &fx) {
                              const std::string p = jpegFile(fx);
                              return bench::timeMs([&] {
                                  Magick::Image m;
                                  m.read(p);
                              });
                          }});

bench::Register jpegSave({"jpeg_save_q90",
                          [](bench::Fixture &fx) { return oursSave(fx, codecs::PictureFormat::Jpeg, "o.jpg", 90); },
                          [](bench::Fixture &fx) { return peerSave(fx, "p.jpg", 90); }});

// Ours is given quality 90 while the peer gets 0, which keeps ImageMagick's default for PNG.
bench::Register pngSave({"png_save", [](bench::Fixture &fx) { return oursSave(fx, codecs::PictureFormat::Png, "o.png", 90); },
                         [](bench::Fixture &fx) { return peerSave(fx, "p.png", 0); }});

bench::Register gifSave({"gif_save", [](bench::Fixture &fx) { return oursSave(fx, codecs::PictureFormat::Gif, "o.gif", 90); },
                         [](bench::Fixture &fx) { return peerSave(fx, "p.gif", 0); }});

bench::Register resampleHalf({"resample_bicubic_half",
                              [](bench::Fixture &fx) {
                                  cDIB dib;
                                  dib.Create(fx.width, fx.height, 0);
                                  // cDIB rows are bottom-up, so fixture row y goes to DIB row
                                  // height-1-y. For example, with a height of 4000, row 0 lands in
                                  // row 3999.
                                  for (int y = 0; y < fx.height; ++y)
                                      std::memcpy(dib.DIBitsPtr() + size_t(fx.height - 1 - y) * size_t(fx.width) * 4,
                                                  &fx.bgrx[size_t(y) * size_t(fx.width) * 4], size_t(fx.width) * 4);
                                  // Only the resample is timed. Halving by integer division turns
                                  // 6000 x 4000 into 3000 x 2000.
                                  return bench::timeMs([&] { mGDIpEx::ResampleDIB(dib, fx.width / 2, fx.height / 2, true); });
                              },
                              [](bench::Fixture &fx) {
                                  Magick::Image m = fx.magick;
                                  // Catrom is the Catmull-Rom cubic, the peer's bicubic
                                  // counterpart.
                                  m.filterType(Magick::CatromFilter);
                                  return bench::timeMs([&] { m.resize(Magick::Geometry("50%")); });
                              }});

} // namespace
