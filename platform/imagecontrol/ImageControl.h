#pragma once
#include "platform/codecs/PictureFormat.h"
#include "platform/forms/Error.h"
#include "platform/gdi/StdPicture.h"

#include <QImage>
#include <QRect>
#include <QVariant>
#include <QWidget>

// The image-processing control: one current picture, loaded from a file or
// the clipboard, changed by its operations and handed back through the
// clipboard or saved to a file. Every operation is also reachable by its
// dispatch number through invoke(). A failing operation raises forms::Error.
//
// While a crop selection is under way the control shows its picture fitted
// into itself and the user drags a rectangle over it: Enter or a double
// click raises SelectionDone, Esc or the right button raises SelectionReset,
// as does a picture pasted, loaded or set while the control is shown.
class ImageControl : public QWidget {
    Q_OBJECT
public:
    explicit ImageControl(QWidget *parent = nullptr);

    // The current picture (RGB32; null when there is none).
    const QImage &image() const { return image_; }
    void setImage(const QImage &image);

    void ClearImage();
    void LoadImageFile(const QString &fileName);
    // The second half of LoadImageFile, for a file read elsewhere: img as
    // codecs::readPictureFile gave it (null with its error text).
    void LoadReadImage(const QImage &img, const QString &error);
    void PasteImage();
    void CopyImage();
    void CopyShownPicture();
    int ImageWidth() const { return image_.width(); }
    int ImageHeight() const { return image_.height(); }
    // The `Picture` property; givenUp as for gdi::StdPicture::fromImage.
    gdi::StdPicture Picture(bool (*givenUp)() = nullptr) const;
    void setPicture(const gdi::StdPicture &picture);

    // Smooth: bicubic, else nearest pixel.
    void ResizeImage(int width, int height, bool smooth);
    // Counter-clockwise for positive angles; fill is 0x00BBGGRR or a system colour.
    void RotateImage(double angle, uint32_t fillColor);
    void FlipImage();
    void MirrorImage();
    void Brightness(int amount);
    void Contrast(int amount);
    void ButtonEdge(int height, int weight);
    void Smooth(int amount);
    void Wind(int amount);
    void TopographicMap(float step);
    void Swirl(int amount);
    void ApplySpray();
    void Solarize(int bits);
    void RippleRows(int amount);
    void RippleColumns(int amount);
    void PixelExplosion(int amount);
    void ShakeHorizontal(float fraction);
    void ShakeVertical(float fraction);
    void ApplyEdgeDetect();

    // The whole screen, or the window of this program that has the focus.
    void CaptureScreen();
    void CaptureActiveWindow();

    void SaveAsBmp(const QString &fileName);
    void SaveAsPng(const QString &fileName);
    void SaveAsTif(const QString &fileName);
    void SaveAsTga(const QString &fileName);
    // No writer exists for metafiles here: these raise an error and write nothing.
    void SaveAsEmf(const QString &fileName);
    void SaveAsWmf(const QString &fileName);
    // The Boolean arguments are accepted and have no effect.
    void SaveAsGif(const QString &fileName, bool flag = false);
    void SaveAsIco(const QString &fileName, bool flag = false, uint32_t color = 0);
    void SaveAsJpeg(const QString &fileName, int quality, bool flag1 = false, bool flag2 = false);

    bool SelectionActive() const { return selecting_; }
    void BeginSelection();
    void EndSelection();
    // The selection in picture pixels (empty when none was dragged).
    QRect selection() const { return selection_; }
    void setSelection(const QRect &rect);

    // Runs an operation by its dispatch number; properties 3 and 5 return
    // the width and height. Unknown numbers raise error 438.
    QVariant invoke(int dispId, const QVariantList &args = {});

    // Number of the errors the control raises.
    static constexpr int kErrorNumber = forms::vbObjectError + 1001;

signals:
    void SelectionReset();
    void SelectionDone();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    [[noreturn]] void fail(const QString &description) const;
    const QImage &current() const; // the picture, or an error when there is none
    void replace(const QImage &image);
    void pictureArrived();
    void save(const QString &fileName, codecs::PictureFormat format, int quality);
    QRectF shownRect() const;      // where the picture is drawn
    QPoint toPicture(const QPointF &widgetPoint) const;

    QImage image_;
    bool selecting_ = false;
    bool dragging_ = false;
    QPoint dragStart_;
    QRect selection_;
};
