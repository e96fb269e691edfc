#pragma once
#include <QImage>

// Reduction of a 32-bit picture to an indexed one of at most 256 colours, for
// formats that only hold a palette (GIF). A picture with 256 colours or fewer
// keeps them exactly; otherwise a median-cut palette with Floyd-Steinberg
// error diffusion.
namespace codecs {

QImage reduceTo256Colors(const QImage &image);

} // namespace codecs
