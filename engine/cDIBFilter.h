#pragma once
#include <QObject>
#include <cstdint>

class cDIB;

// The pixel filters of the editor. Each changes a picture in place, reports
// Progress after every row it finishes and ProgressEnd once when the picture
// is final; a picture without a bitmap is left alone and raises nothing.
// Handlers must not start another filter on the same instance.
// Arguments that would divide by zero or never finish are taken to the
// nearest sensible value: levels of Blur, Soften, Sharpen and Relieve to
// 1 ... 100, steps of Noise and Diffuse and the size of Pixelize to at
// least 1. Texturize without a texture (no bitmap) changes nothing and
// raises nothing.
class cDIBFilter : public QObject {
    Q_OBJECT
public:
    explicit cDIBFilter(QObject *parent = nullptr);

    void Blur(cDIB &DIB, int32_t Level);
    void Contour(cDIB &DIB);
    void Contrast(cDIB &DIB, int32_t Level);
    void Colorize(cDIB &DIB, float Hue, float Saturation, float Luminosity);
    void Despeckle(cDIB &DIB);
    void DespeckleMore(cDIB &DIB);
    void Diffuse(cDIB &DIB, int32_t xRange, int32_t yRange, int32_t DiffuseStep);
    void Emboss(cDIB &DIB, int32_t Level, bool ConnectMargins);
    void Engrave(cDIB &DIB, int32_t Level, bool ConnectMargins);
    void Greys(cDIB &DIB);
    void Negative(cDIB &DIB);
    void Noise(cDIB &DIB, int32_t Level, int32_t xyStep);
    void Outline(cDIB &DIB, int32_t Level, int32_t Shift);
    void Pixelize(cDIB &DIB, int32_t PixelSize);
    void RankFilterMaximum(cDIB &DIB);
    void RankFilterMinimum(cDIB &DIB);
    void Relieve(cDIB &DIB, int32_t Level);
    void ReplaceHS(cDIB &DIB, int32_t ColorFrom, int32_t ColorTo, int32_t Tolerance, int32_t HTolerance,
                   int32_t STolerance);
    void ReplaceL(cDIB &DIB, int32_t ColorFrom, int32_t ColorTo, int32_t Tolerance, int32_t LTolerance);
    void SaltAndPepperRemoval(cDIB &DIB, int32_t Threshold);
    void Saturation(cDIB &DIB, int32_t Level);
    void ScanLines(cDIB &DIB, int32_t BlackLevel, int32_t WhiteLevel);
    void Sharpen(cDIB &DIB, int32_t Level);
    void Shift(cDIB &DIB, int32_t ColorFrom, int32_t Inc, int32_t Tolerance);
    void ShiftRGB(cDIB &DIB, int32_t RInc, int32_t GInc, int32_t BInc);
    void Soften(cDIB &DIB, int32_t Level);
    void Texturize(cDIB &DIB, cDIB &TextureDIB);

signals:
    void Progress(int Value);
    void ProgressEnd();

private:
    void emboss(cDIB &DIB, int32_t Level, bool ConnectMargins, bool invert);
    void rank(cDIB &DIB, bool maximum);
    void despeckle(cDIB &DIB, bool more);
    void smooth(cDIB &DIB, int32_t centreWeight, int32_t divisor, bool corners);
};
