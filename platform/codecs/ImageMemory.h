#pragma once
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <memory>

// Memory for large pictures, aligned and advised for huge pages: touching a
// fresh picture of many megabytes for the first time then costs a fraction
// of the page faults.
namespace codecs {

struct FreeDeleter {
    void operator()(uint8_t *p) const;
};
using PixelMemory = std::unique_ptr<uint8_t[], FreeDeleter>;

// Uninitialised memory of `bytes`; null when it cannot be had.
PixelMemory allocatePixels(size_t bytes);

// A picture whose memory comes from allocatePixels (contents undefined);
// null when it cannot be had.
QImage allocateImage(int width, int height, QImage::Format format);

} // namespace codecs
