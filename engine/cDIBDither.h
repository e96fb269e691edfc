#pragma once
#include <QObject>
#include <cstdint>
#include <vector>

class cDIB;
class cDIBPal;

// Reduces a picture to 1, 4 or 8 bits per pixel against a palette, leaving
// packed index rows (bottom-up, rows padded to 4 bytes) in PalID and the
// reduced colours in the picture. Also counts the colours of a picture.
class cDIBDither : public QObject {
    Q_OBJECT
public:
    explicit cDIBDither(QObject *parent = nullptr);
    ~cDIBDither() override;

    uint8_t *InitializePalID(int nWidth, int nHeight, uint8_t nbpp);
    std::vector<uint8_t> PalID() const { return palID_; }
    uint8_t *PalIDPtr() { return palID_.data(); }
    const uint8_t *PalIDPtr() const { return palID_.data(); }
    // The shape of the buffer as InitializePalID made it.
    int PalIDWidth() const { return width_; }
    int PalIDHeight() const { return height_; }
    int PalIDBpp() const { return bpp_; }
    int PalIDStride() const { return stride_; }
    static int strideFor(int width, int bpp);

    void DitherToBlackAndWhite(cDIB &DIB, int PalWeight);
    // Palettes of other than 2, 16 or 256 entries raise error 5.
    void DitherToGreyPalette(cDIB &DIB, cDIBPal &Pal, bool Diffuse);
    void DitherToColorPalette(cDIB &DIB, cDIBPal &Pal, bool Diffuse);
    void DitherToTrueColor(cDIB &DIB);
    // The exact number of distinct colours.
    int32_t CountColors(cDIB &DIB);

signals:
    void Progress(int Value);
    void ProgressEnd();

private:
    std::vector<uint8_t> palID_;
    int width_ = 0, height_ = 0, bpp_ = 0, stride_ = 0;
    uint32_t masks_[32];
};
