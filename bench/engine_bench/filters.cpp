// Filter operations of cDIBFilter side by side with ImageMagick.
#include "bench/engine_bench/Bench.h"

#include "engine/PixelView.h"
#include "engine/cDIB.h"
#include "engine/cDIBFilter.h"

#include <cstring>
#include <functional>
#include <memory>

using MagickCore::Quantum;

namespace {

// The fixture as a cDIB (bottom-up rows).
std::unique_ptr<cDIB> picture(bench::Fixture &fx)
{
    // Each call builds a fresh DIB, so every run filters unmodified pixels. Rows are flipped into
    // the bottom-up layout through PixelView::row: fixture row 0 becomes view row height-1.
    auto dib = std::make_unique<cDIB>();
    dib->Create(fx.width, fx.height, 0);
    PixelView v = BuildBitsArray(*dib);
    const size_t rowBytes = size_t(fx.width) * 4;
    for (int y = 0; y < fx.height; ++y)
        std::memcpy(v.row(fx.height - 1 - y), &fx.bgrx[size_t(y) * rowBytes], rowBytes);
    return dib;
}

// Building the DIB stays outside the timer. run is a plain function pointer, so only lambdas
// without captures can be passed.
double ours(bench::Fixture &fx, void (*run)(cDIBFilter &, cDIB &))
{
    auto dib = picture(fx);
    cDIBFilter filter;
    return bench::timeMs([&] { run(filter, *dib); });
}

// A private copy of the fixture image, so copy-on-write stays out of the time.
Magick::Image magickCopy(bench::Fixture &fx)
{
    Magick::Image img(fx.magick);
    // modifyImage makes this image hold its own pixels now. Without it, the first write inside the
    // timed lambda would pay for copying the shared fixture.
    img.modifyImage();
    return img;
}

double convolve(bench::Fixture &fx, const char *kernel)
{
    Magick::Image img = magickCopy(fx);
    // The "!" scale setting normalises the kernel so its weights sum to 1. The box kernel becomes
    // 1/9 per cell, the sharpen kernel (sum 16) gets a centre of 24/16 = 1.5, and the soften
    // kernel (sum 10) gets a centre of 0.6.
    img.artifact("convolve:scale", "!");
    return bench::timeMs([&] { img.morphology(Magick::ConvolveMorphology, kernel); });
}

// Unlike convolve, no scale setting is applied here, because dilate and erode take the kernel as a
// shape.
double morphology(bench::Fixture &fx, Magick::MorphologyMethod method, const char *kernel)
{
    Magick::Image img = magickCopy(fx);
    return bench::timeMs([&] { img.morphology(method, kernel); });
}

bench::Register negative({"filter_negative",
                          [](bench::Fixture &fx) { return ours(fx, [](cDIBFilter &f, cDIB &d) { f.Negative(d); }); },
                          [](bench::Fixture &fx) {
                              Magick::Image img = magickCopy(fx);
                              return bench::timeMs([&] { img.negate(); });
                          }, "negate"});

bench::Register greys({"filter_greys",
                       [](bench::Fixture &fx) { return ours(fx, [](cDIBFilter &f, cDIB &d) { f.Greys(d); }); },
                       [](bench::Fixture &fx) {
                           Magick::Image img = magickCopy(fx);
                           // All three rows hold the same weights, so each output channel gets the
                           // same weighted sum. The weights add up to 0.222 + 0.707 + 0.071 =
                           // 1.000, so the brightness range is kept.
                           const double m[9] = {0.222, 0.707, 0.071, 0.222, 0.707, 0.071, 0.222, 0.707, 0.071};
                           return bench::timeMs([&] { img.colorMatrix(3, m); });
                       }, "color-matrix"});

bench::Register blur({"filter_blur",
                      [](bench::Fixture &fx) { return ours(fx, [](cDIBFilter &f, cDIB &d) { f.Blur(d, 100); }); },
                      [](bench::Fixture &fx) { return convolve(fx, "3x3:1,1,1,1,1,1,1,1,1"); }, "convolve 3x3 box"});

bench::Register sharpen({"filter_sharpen",
                         [](bench::Fixture &fx) { return ours(fx, [](cDIBFilter &f, cDIB &d) { f.Sharpen(d, 85); }); },
                         [](bench::Fixture &fx) { return convolve(fx, "3x3:-1,-1,-1,-1,24,-1,-1,-1,-1"); }, "convolve 3x3 sharpen"});

bench::Register soften({"filter_soften",
                        [](bench::Fixture &fx) { return ours(fx, [](cDIBFilter &f, cDIB &d) { f.Soften(d, 95); }); },
                        [](bench::Fixture &fx) { return convolve(fx, "3x3:0,1,0,1,6,1,0,1,0"); }, "convolve 3x3 soften"});

bench::Register maximum({"filter_max",
                         [](bench::Fixture &fx) {
                             return ours(fx, [](cDIBFilter &f, cDIB &d) { f.RankFilterMaximum(d); });
                         },
                         [](bench::Fixture &fx) { return morphology(fx, Magick::DilateMorphology, "Plus:1"); }, "morphology dilate"});

bench::Register minimum({"filter_min",
                         [](bench::Fixture &fx) {
                             return ours(fx, [](cDIBFilter &f, cDIB &d) { f.RankFilterMinimum(d); });
                         },
                         [](bench::Fixture &fx) { return morphology(fx, Magick::ErodeMorphology, "Plus:1"); }, "morphology erode"});

// Contour is 255 - (3 x 3 maximum - centre): dilate, difference, negate.
bench::Register contour({"filter_contour",
                         [](bench::Fixture &fx) { return ours(fx, [](cDIBFilter &f, cDIB &d) { f.Contour(d); }); },
                         [](bench::Fixture &fx) {
                             // Two private copies are made before timing: img is changed in place,
                             // and orig stays as the undilated operand for the difference.
                             Magick::Image img = magickCopy(fx);
                             Magick::Image orig = magickCopy(fx);
                             return bench::timeMs([&] {
                                 img.morphology(Magick::DilateMorphology, "Square:1");
                                 img.composite(orig, 0, 0, Magick::DifferenceCompositeOp);
                                 img.negate();
                             });
                         }, "dilate + difference + negate"});

bench::Register diffuse({"filter_diffuse",
                         [](bench::Fixture &fx) {
                             return ours(fx, [](cDIBFilter &f, cDIB &d) { f.Diffuse(d, 1, 1, 1); });
                         },
                         [](bench::Fixture &fx) {
                             Magick::Image img = magickCopy(fx);
                             // spread(1) moves pixels at random within a radius of 1.
                             return bench::timeMs([&] { img.spread(1); });
                         }, "spread"});

// Pixelize by 2: scale down to half and back up.
bench::Register pixelize({"filter_pixelize",
                          [](bench::Fixture &fx) {
                              return ours(fx, [](cDIBFilter &f, cDIB &d) { f.Pixelize(d, 2); });
                          },
                          [](bench::Fixture &fx) {
                              Magick::Image img = magickCopy(fx);
                              // Integer halving truncates odd sizes. A width of 6001 scales to
                              // 3000 and back to 6001, not to an exact half.
                              const size_t w = size_t(fx.width), h = size_t(fx.height);
                              return bench::timeMs([&] {
                                  img.scale(Magick::Geometry(w / 2, h / 2));
                                  img.scale(Magick::Geometry(w, h));
                              });
                          }, "scale down and up"});

// The rest of the 27 filters, each against ImageMagick's nearest operation.

double magick(bench::Fixture &fx, const std::function<void(Magick::Image &)> &run)
{
    // This is the peer-side counterpart of ours: the private copy is made outside the timer.
    Magick::Image img = magickCopy(fx);
    return bench::timeMs([&] { run(img); });
}

// This pushes onto operations() directly instead of going through Register. run and peer are
// captured by value into the stored std::functions, so they outlive this call. Unlike ours(), run
// is a std::function, although the lambdas below capture nothing.
void add(const char *name, std::function<void(cDIBFilter &, cDIB &)> run, std::function<void(Magick::Image &)> peer,
         const char *peerName)
{
    // Setup matches ours(): a fresh DIB and filter for each run, and only run is timed.
    bench::operations().push_back({name,
                                   [run](bench::Fixture &fx) {
                                       auto dib = picture(fx);
                                       cDIBFilter filter;
                                       return bench::timeMs([&] { run(filter, *dib); });
                                   },
                                   [peer](bench::Fixture &fx) { return magick(fx, peer); }, peerName});
}

// This lambda runs once during static initialisation, so these operations are registered before
// main walks the list, in the order written here. operations() creates its vector on first call,
// so the vector exists whenever this runs.
const bool more = [] {
    add("filter_despeckle", [](cDIBFilter &f, cDIB &d) { f.Despeckle(d); },
        [](Magick::Image &i) { i.despeckle(); }, "despeckle");
    // There is no stronger despeckle on the peer side, so both despeckle levels are measured
    // against the same call.
    add("filter_despeckle_more", [](cDIBFilter &f, cDIB &d) { f.DespeckleMore(d); },
        [](Magick::Image &i) { i.despeckle(); }, "despeckle");
    add("filter_contrast", [](cDIBFilter &f, cDIB &d) { f.Contrast(d, 50); },
        [](Magick::Image &i) { i.brightnessContrast(0, 50); }, "brightness-contrast");
    add("filter_colorize", [](cDIBFilter &f, cDIB &d) { f.Colorize(d, 0.5f, 0.25f, 1.0f); },
        [](Magick::Image &i) { i.modulate(100, 25, 150); }, "modulate (HSL)");
    add("filter_emboss", [](cDIBFilter &f, cDIB &d) { f.Emboss(d, 3, false); },
        [](Magick::Image &i) { i.morphology(Magick::ConvolveMorphology, "3x3:-1,-1,0,-1,1,1,0,1,1"); },
        "convolve 3x3 emboss");
    add("filter_engrave", [](cDIBFilter &f, cDIB &d) { f.Engrave(d, 3, false); },
        [](Magick::Image &i) { i.morphology(Magick::ConvolveMorphology, "3x3:1,1,0,1,-1,-1,0,-1,-1"); },
        "convolve 3x3 engrave");
    add("filter_relieve", [](cDIBFilter &f, cDIB &d) { f.Relieve(d, 3); },
        [](Magick::Image &i) { i.morphology(Magick::ConvolveMorphology, "3x3:-2,-1,0,-1,1,1,0,1,2"); },
        "convolve 3x3 relief");
    add("filter_outline", [](cDIBFilter &f, cDIB &d) { f.Outline(d, 3, 0); },
        [](Magick::Image &i) { i.morphology(Magick::EdgeMorphology, "Square:1"); }, "morphology edge");
    add("filter_noise", [](cDIBFilter &f, cDIB &d) { f.Noise(d, 30, 1); },
        [](Magick::Image &i) { i.addNoise(Magick::UniformNoise); }, "uniform noise");
    add("filter_replace_hs", [](cDIBFilter &f, cDIB &d) { f.ReplaceHS(d, 0x4080C0, 0x00FF00, 40, 20, 20); },
        [](Magick::Image &i) {
            // The fuzz is 15% of QuantumRange, whatever quantum depth the library was built with.
            i.colorFuzz(0.15 * QuantumRange);
            // The peer's source colour is ours, 0x4080C0, with its three bytes written in reverse
            // order.
            i.opaque(Magick::Color("#C08040"), Magick::Color("#00FF00"));
        },
        "opaque with fuzz");
    add("filter_replace_l", [](cDIBFilter &f, cDIB &d) { f.ReplaceL(d, 0x4080C0, 0x00FF00, 40, 20); },
        [](Magick::Image &i) {
            i.colorFuzz(0.15 * QuantumRange);
            i.opaque(Magick::Color("#C08040"), Magick::Color("#00FF00"));
        },
        "opaque with fuzz");
    add("filter_salt_pepper", [](cDIBFilter &f, cDIB &d) { f.SaltAndPepperRemoval(d, 40); },
        [](Magick::Image &i) { i.medianFilter(1); }, "median 3x3");
    add("filter_saturation", [](cDIBFilter &f, cDIB &d) { f.Saturation(d, 50); },
        [](Magick::Image &i) { i.modulate(100, 150, 100); }, "modulate saturation");
    add("filter_scanlines", [](cDIBFilter &f, cDIB &d) { f.ScanLines(d, 30, 30); },
        [](Magick::Image &i) { i.level(0, 0.77 * QuantumRange); }, "level");
    add("filter_shift", [](cDIBFilter &f, cDIB &d) { f.Shift(d, 0x4080C0, 30, 40); },
        [](Magick::Image &i) { i.modulate(100, 100, 120); }, "modulate hue");
    add("filter_shift_rgb", [](cDIBFilter &f, cDIB &d) { f.ShiftRGB(d, 20, -10, 30); },
        [](Magick::Image &i) { i.quantumOperator(Magick::RedChannel, MagickCore::AddEvaluateOperator, 20 * 257.0); },
        "evaluate add (one channel)");
    add("filter_texturize",
        [](cDIBFilter &f, cDIB &d) {
            cDIB tex;
            // The flat mid-grey 64 x 64 texture matches the peer's gray50 tile. It is built inside
            // the timed call on both sides.
            tex.Create(64, 64, 0x808080);
            f.Texturize(d, tex);
        },
        [](Magick::Image &i) {
            Magick::Image tex(Magick::Geometry(64, 64), Magick::Color("gray50"));
            // A full-size black canvas is tiled with the 64 x 64 texture and then soft-light
            // blended over the image.
            Magick::Image tiled(Magick::Geometry(i.columns(), i.rows()), Magick::Color("black"));
            tiled.texture(tex);
            i.composite(tiled, 0, 0, Magick::SoftLightCompositeOp);
        },
        "tile + soft-light composite");
    // The return value exists only so the lambda can initialise a const.
    return true;
}();

} // namespace
