#pragma once
#include <QtGlobal>

// Limits every picture decoder keeps to: no file can make one take more.
namespace codecs {

// Largest picture decoded, per side and in pixels.
constexpr int kMaxSide = 65'000;
constexpr qint64 kMaxPixels = 200'000'000;

// Longest a decode through Magick++, or a metafile's drawing, may run
// before it is given up.
constexpr int kDecodeMilliseconds = 5'000;

} // namespace codecs
