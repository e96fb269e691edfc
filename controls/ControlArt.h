#pragma once
#include <QImage>

// The controls' own pictures, drawn here so every run gets the same pixels.
namespace ControlArt {

// The slider thumb: a small raised knob with a point toward the rail.
QImage sliderThumb(int size = 16);
// The progress bar's empty bar (the built-in background is 180 x 19).
QImage progressBack(int width = 180, int height = 19);
// The progress bar's full bar, the same size as its empty one.
QImage progressBar(int width = 180, int height = 19);

} // namespace ControlArt
