// Filter operations of cDIBFilter side by side with ImageMagick.
#include "Bench.h"

#include "PixelView.h"
#include "cDIB.h"
#include "cDIBFilter.h"

#include <cstring>
#include <memory>

namespace {

// The fixture as a cDIB (bottom-up rows).
std::unique_ptr<cDIB> picture(bench::Fixture &fx)
{
    auto dib = std::make_unique<cDIB>();
    dib->Create(fx.width, fx.height, 0);
    PixelView v = BuildBitsArray(*dib);
    const size_t rowBytes = size_t(fx.width) * 4;
    for (int y = 0; y < fx.height; ++y)
        std::memcpy(v.row(fx.height - 1 - y), &fx.bgrx[size_t(y) * rowBytes], rowBytes);
    return dib;
}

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
    img.modifyImage();
    return img;
}

double convolve(bench::Fixture &fx, const char *kernel)
{
    Magick::Image img = magickCopy(fx);
    img.artifact("convolve:scale", "!");
    return bench::timeMs([&] { img.morphology(Magick::ConvolveMorphology, kernel); });
}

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
                          }});

bench::Register greys({"filter_greys",
                       [](bench::Fixture &fx) { return ours(fx, [](cDIBFilter &f, cDIB &d) { f.Greys(d); }); },
                       [](bench::Fixture &fx) {
                           Magick::Image img = magickCopy(fx);
                           const double m[9] = {0.222, 0.707, 0.071, 0.222, 0.707, 0.071, 0.222, 0.707, 0.071};
                           return bench::timeMs([&] { img.colorMatrix(3, m); });
                       }});

bench::Register blur({"filter_blur",
                      [](bench::Fixture &fx) { return ours(fx, [](cDIBFilter &f, cDIB &d) { f.Blur(d, 100); }); },
                      [](bench::Fixture &fx) { return convolve(fx, "3x3:1,1,1,1,1,1,1,1,1"); }});

bench::Register sharpen({"filter_sharpen",
                         [](bench::Fixture &fx) { return ours(fx, [](cDIBFilter &f, cDIB &d) { f.Sharpen(d, 85); }); },
                         [](bench::Fixture &fx) { return convolve(fx, "3x3:-1,-1,-1,-1,24,-1,-1,-1,-1"); }});

bench::Register soften({"filter_soften",
                        [](bench::Fixture &fx) { return ours(fx, [](cDIBFilter &f, cDIB &d) { f.Soften(d, 95); }); },
                        [](bench::Fixture &fx) { return convolve(fx, "3x3:0,1,0,1,6,1,0,1,0"); }});

bench::Register maximum({"filter_max",
                         [](bench::Fixture &fx) {
                             return ours(fx, [](cDIBFilter &f, cDIB &d) { f.RankFilterMaximum(d); });
                         },
                         [](bench::Fixture &fx) { return morphology(fx, Magick::DilateMorphology, "Plus:1"); }});

bench::Register minimum({"filter_min",
                         [](bench::Fixture &fx) {
                             return ours(fx, [](cDIBFilter &f, cDIB &d) { f.RankFilterMinimum(d); });
                         },
                         [](bench::Fixture &fx) { return morphology(fx, Magick::ErodeMorphology, "Plus:1"); }});

// Contour is 255 - (3 x 3 maximum - centre): dilate, difference, negate.
bench::Register contour({"filter_contour",
                         [](bench::Fixture &fx) { return ours(fx, [](cDIBFilter &f, cDIB &d) { f.Contour(d); }); },
                         [](bench::Fixture &fx) {
                             Magick::Image img = magickCopy(fx);
                             Magick::Image orig = magickCopy(fx);
                             return bench::timeMs([&] {
                                 img.morphology(Magick::DilateMorphology, "Square:1");
                                 img.composite(orig, 0, 0, Magick::DifferenceCompositeOp);
                                 img.negate();
                             });
                         }});

bench::Register diffuse({"filter_diffuse",
                         [](bench::Fixture &fx) {
                             return ours(fx, [](cDIBFilter &f, cDIB &d) { f.Diffuse(d, 1, 1, 1); });
                         },
                         [](bench::Fixture &fx) {
                             Magick::Image img = magickCopy(fx);
                             return bench::timeMs([&] { img.spread(1); });
                         }});

// Pixelize by 2: scale down to half and back up.
bench::Register pixelize({"filter_pixelize",
                          [](bench::Fixture &fx) {
                              return ours(fx, [](cDIBFilter &f, cDIB &d) { f.Pixelize(d, 2); });
                          },
                          [](bench::Fixture &fx) {
                              Magick::Image img = magickCopy(fx);
                              const size_t w = size_t(fx.width), h = size_t(fx.height);
                              return bench::timeMs([&] {
                                  img.scale(Magick::Geometry(w / 2, h / 2));
                                  img.scale(Magick::Geometry(w, h));
                              });
                          }});

} // namespace
