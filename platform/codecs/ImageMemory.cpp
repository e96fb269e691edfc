#include "ImageMemory.h"

#include <cstdlib>
#include <sys/mman.h>

namespace codecs {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

void releaseImageMemory(void *p) { std::free(p); }

} // namespace

void FreeDeleter::operator()(uint8_t *p) const { std::free(p); }

PixelMemory allocatePixels(size_t bytes)
{
    if (bytes == 0)
        return PixelMemory(nullptr);
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void *p = nullptr;
    if (posix_memalign(&p, bytes >= kHugePage ? kHugePage : 64, bytes >= kHugePage ? rounded : bytes) != 0)
        return PixelMemory(nullptr);
    if (bytes >= kHugePage)
        madvise(p, rounded, MADV_HUGEPAGE);
    return PixelMemory(static_cast<uint8_t *>(p));
}

QImage allocateImage(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0)
        return {};
    const int depth = QImage(1, 1, format).depth();
    const qint64 bpl = ((qint64(width) * depth + 31) / 32) * 4;
    if (bpl > INT32_MAX)
        return {};
    PixelMemory mem = allocatePixels(size_t(bpl) * size_t(height));
    if (!mem)
        return {};
    uint8_t *raw = mem.release();
    QImage img(raw, width, height, qsizetype(bpl), format, releaseImageMemory, raw);
    if (img.isNull())
        std::free(raw);
    return img;
}

} // namespace codecs
