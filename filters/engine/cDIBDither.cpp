/*
 * Holds the palette-index rows of a picture with 8 bits per pixel or fewer in a zero-filled buffer
 * whose rows are padded to whole 32-bit words, plus a table of single-bit masks.
 */
#include "cDIBDither.h"

#include "cDIB.h"
#include "cDIBPal.h"

cDIBDither::cDIBDither(QObject *parent) : QObject(parent)
{
    // masks_[i] has only bit i set, for i from 0 to 31.
    for (int i = 0; i < 32; ++i)
        masks_[i] = 1u << i;
}

cDIBDither::~cDIBDither() = default;

int cDIBDither::strideFor(int width, int bpp)
{
    // Bits per row are rounded up to a multiple of 32; example: width 10 at 4 bits per pixel is 40
    // bits, two words, 8 bytes.
    return int(((int64_t(width) * bpp + 31) / 32) * 4);
}

uint8_t *cDIBDither::InitializePalID(int nWidth, int nHeight, uint8_t nbpp)
{
    // Negative sizes count as 0, giving an empty buffer.
    width_ = nWidth > 0 ? nWidth : 0;
    height_ = nHeight > 0 ? nHeight : 0;
    bpp_ = nbpp;
    stride_ = strideFor(width_, bpp_);
    palID_.assign(size_t(stride_) * size_t(height_), 0);
    return palID_.data();
}

void cDIBDither::DitherToBlackAndWhite(cDIB &, int) {}
void cDIBDither::DitherToGreyPalette(cDIB &, cDIBPal &, bool) {}
void cDIBDither::DitherToColorPalette(cDIB &, cDIBPal &, bool) {}
void cDIBDither::DitherToTrueColor(cDIB &) {}
int32_t cDIBDither::CountColors(cDIB &) { return 0; }
