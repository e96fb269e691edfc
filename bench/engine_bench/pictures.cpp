// Picture engine operations: quarter turn, mirror, 256 colours with
// Floyd-Steinberg, black and white with dithering, 24-bit BMP save.
#include "bench/engine_bench/Bench.h"

#include "engine/cDIB.h"
#include "engine/cDIBDither.h"
#include "engine/cDIBPal.h"
#include "engine/cDIBSave.h"

#include "platform/forms/Error.h"

#include <cstdio>
#include <cstring>

namespace {

// The fixture as a cDIB (bottom-up rows); not timed.
void load(cDIB &dib, const bench::Fixture &fx)
{
    // Each fixture row y, which is width × 4 bytes, is copied into cDIB row height − 1 − y, so the
    // fixture's top row ends up last. For example, with a height of 4000, fixture row 0 lands in
    // cDIB row 3999.
    dib.Create(fx.width, fx.height, 0);
    const size_t row = size_t(fx.width) * 4;
    for (int y = 0; y < fx.height; ++y)
        std::memcpy(dib.DIBitsPtr() + size_t(fx.height - 1 - y) * row, fx.bgrx.data() + size_t(y) * row, row);
}

double magick(bench::Fixture &fx, const std::function<void(Magick::Image &)> &op)
{
    Magick::Image img(fx.magick);
    img.modifyImage(); // the copy is made before timing
    // Only the op is inside the timed lambda, and the reported milliseconds come from
    // bench::timeMs for one run of it on this copy.
    return bench::timeMs([&] { op(img); });
}

double ours(bench::Fixture &fx, const std::function<void(cDIB &)> &op)
{
    // Every call loads a fresh cDIB from the fixture, so each op starts from the fixture's pixels
    // rather than from an earlier op's result. The load stays outside the timed part.
    cDIB dib;
    load(dib, fx);
    return bench::timeMs([&] { op(dib); });
}

// Each Register pairs a name with our op and the peer's op. Here our Orientation call is set
// against Magick's rotate by −90 degrees.
static bench::Register turn({"quarter_turn",
                             [](bench::Fixture &fx) { return ours(fx, [](cDIB &d) { d.Orientation(true, false, false); }); },
                             [](bench::Fixture &fx) { return magick(fx, [](Magick::Image &i) { i.rotate(-90); }); }});

static bench::Register mirror({"mirror",
                               [](bench::Fixture &fx) { return ours(fx, [](cDIB &d) { d.Orientation(false, true, false); }); },
                               [](bench::Fixture &fx) { return magick(fx, [](Magick::Image &i) { i.flop(); }); }});

// The editor's 256-colour command: an optimal palette from a copy shrunk to
// fit 150 x 150, then the colour dithering with diffusion.
static bench::Register colours256(
    {"256_colours_floyd_steinberg",
     [](bench::Fixture &fx) {
         return ours(fx, [](cDIB &d) {
             int bx, by, bw, bh;
             // Only bw and bh are used further on; they size the shrunken copy.
             d.GetBestFitInfo(150, 150, bx, by, bw, bh, false);
             cDIBPal pal;
             {
                 cDIB small;
                 small.Create(bw, bh, 0);
                 small.LoadDIBBlt(d);
                 // Building the palette from the small copy keeps that step's cost independent of
                 // the full picture's size.
                 pal.CreateOptimal(small, 256, 8, 1, 1, 1);
             }
             cDIBDither dither;
             dither.DitherToColorPalette(d, pal, true);
         });
     },
     [](bench::Fixture &fx) {
         return magick(fx, [](Magick::Image &i) {
             // The quantize options are all set before quantize(), which reads them.
             i.quantizeDitherMethod(Magick::FloydSteinbergDitherMethod);
             i.quantizeDither(true);
             i.quantizeColors(256);
             i.quantize();
         });
     }});

static bench::Register blackAndWhite(
    {"black_and_white_dither",
     [](bench::Fixture &fx) {
         return ours(fx, [](cDIB &d) {
             cDIBPal pal;
             pal.CreateBlackAndWhite();
             cDIBDither dither;
             dither.DitherToBlackAndWhite(d, 15);
         });
     },
     [](bench::Fixture &fx) {
         return magick(fx, [](Magick::Image &i) {
             // A grey colourspace with two colours gives the black and white result that our side
             // is compared with.
             i.quantizeColorSpace(Magick::GRAYColorspace);
             i.quantizeDitherMethod(Magick::FloydSteinbergDitherMethod);
             i.quantizeDither(true);
             i.quantizeColors(2);
             i.quantize();
         });
     }});

static bench::Register bmpSave(
    {"bmp24_save",
     [](bench::Fixture &fx) {
         // The palette, the ditherer and the path are built once, outside the timed lambda, and
         // are captured by reference.
         cDIBPal pal;
         cDIBDither dither;
         const QString path = QString::fromStdString(fx.tempDir + "/ours.bmp");
         return ours(fx, [&](cDIB &d) {
             // A failed save is printed and not rethrown, so the run still returns a time.
             try {
                 cDIBSave().Save_BMP(path, d, pal, dither, 24);
             } catch (const forms::Error &e) {
                 std::fprintf(stderr, "bmp24_save: %s\n", qPrintable(e.description()));
             }
         });
     },
     [](bench::Fixture &fx) {
         // The "BMP3:" prefix makes Magick write a version 3 BMP.
         const std::string path = "BMP3:" + fx.tempDir + "/peer.bmp";
         return magick(fx, [&](Magick::Image &i) { i.write(path); });
     }});

} // namespace
