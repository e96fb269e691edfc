#pragma once
#include "platform/gdi/PixelMemory.h"

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <memory>

// Memory for large pictures, aligned and advised for huge pages: touching a
// fresh picture of many megabytes for the first time then costs a fraction
// of the page faults.
namespace codecs {

using PixelMemory = gdi::PixelMemory;

// Zeroed memory of `bytes`; empty when it cannot be had.
PixelMemory allocatePixels(size_t bytes);

// A picture whose memory comes from allocatePixels (zeroed);
// null when it cannot be had.
QImage allocateImage(int width, int height, QImage::Format format);

} // namespace codecs
