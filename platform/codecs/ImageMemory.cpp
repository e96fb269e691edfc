/*
 * Makes pictures whose pixel rows live in PixelMemory: allocateImage sizes the rows, takes the
 * memory from allocatePixels, and hands a heap-held owner to QImage, whose cleanup call
 * releaseImageMemory deletes it.
 */
#include "platform/codecs/ImageMemory.h"

namespace codecs {

namespace {

void releaseImageMemory(void *info)
{
    delete static_cast<PixelMemory *>(info);
}

} // namespace

PixelMemory allocatePixels(size_t bytes)
{
    return bytes ? PixelMemory(bytes) : PixelMemory();
}

QImage allocateImage(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0)
        return {};
    const int depth = QImage(1, 1, format).depth();
    // Rows are padded to whole 32-bit words; for example, width 3 at 24 bits gives (72 + 31) / 32
    // * 4 = 12 bytes.
    const qint64 bpl = ((qint64(width) * depth + 31) / 32) * 4;
    if (bpl > INT32_MAX)
        return {};
    PixelMemory mem = allocatePixels(size_t(bpl) * size_t(height));
    if (!mem)
        return {};
    auto *owner = new PixelMemory(std::move(mem));
    QImage img(owner->get(), width, height, qsizetype(bpl), format, releaseImageMemory, owner);
    if (img.isNull())
        delete owner;
    return img;
}

} // namespace codecs
