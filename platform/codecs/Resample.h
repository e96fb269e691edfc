#pragma once
#include <cstdint>

// Resampling of 32-bit pixel memory (four bytes a pixel, every byte treated
// alike) to exactly the size asked. Rows may run either way, as long as
// source and target run the same way. Pixel centres sit at half steps.
namespace codecs {

struct PixelRect {
    const uint8_t *bits;
    int width, height;
    int stride; // bytes from one row to the next (negative runs rows backwards)
};

struct MutablePixelRect {
    uint8_t *bits;
    int width, height;
    int stride;
};

// Each target pixel takes the source pixel under its centre.
void resampleNearest(const PixelRect &src, const MutablePixelRect &dst);

// Bicubic (Catmull-Rom) with the kernel widened by the shrink factor when
// shrinking, so every source pixel contributes.
bool resampleBicubic(const PixelRect &src, const MutablePixelRect &dst);

} // namespace codecs
