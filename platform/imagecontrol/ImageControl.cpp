/*
 * Holds one RGB32 picture and sends every operation through a few helpers. current() supplies the
 * picture or raises, each effect passes it to an imageeffects function, and replace() stores the
 * result, drops the selection and repaints. Loading, pasting and setPicture also call
 * pictureArrived() so that a visible control asks its host to restart the selection. invoke() maps
 * dispatch numbers onto these methods and converts their arguments. For cropping, shownRect() and
 * toPicture() translate between widget and picture coordinates, so mouse drags build selection_ in
 * picture pixels and paintEvent shades around it.
 */
#include "platform/imagecontrol/ImageControl.h"

#include "platform/imagecontrol/ImageEffects.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/forms/Error.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>
#include <cmath>

using codecs::PictureFormat;

ImageControl::ImageControl(QWidget *parent) : QWidget(parent)
{
    // Every forms::Error raised through fail() or forms::raiseInvalidProperty names this object as
    // its source.
    setObjectName(QStringLiteral("zendoPicopen"));
    setFocusPolicy(Qt::StrongFocus);
    // With tracking off, Qt delivers move events only while a button is held, so mouseMoveEvent
    // sees drags only.
    setMouseTracking(false);
}

void ImageControl::fail(const QString &description) const
{
    // fail() is [[noreturn]], and callers such as current() rely on that: code after a failed
    // check never runs.
    throw forms::Error(kErrorNumber, objectName(), description);
}

const QImage &ImageControl::current() const
{
    // Effects, copies and saves all start here, so with no picture they raise "No image" instead
    // of working on an empty QImage.
    if (image_.isNull())
        fail(QStringLiteral("No image"));
    return image_;
}

void ImageControl::replace(const QImage &image)
{
    // An effect returns a null image when its output could not be allocated; this reports it as
    // out of memory and leaves the current picture untouched.
    if (image.isNull())
        fail(QStringLiteral("Out of memory"));
    // Keeping image_ in RGB32 matches what the effects and painting read; an image that is already
    // RGB32 is assigned without conversion.
    image_ = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    // The old selection's coordinates need not fit the new picture's size, so it is dropped.
    selection_ = QRect();
    update();
}

void ImageControl::setImage(const QImage &image)
{
    // Unlike replace(), a null image here clears the control instead of raising.
    if (image.isNull())
        ClearImage();
    else
        replace(image);
}

void ImageControl::ClearImage()
{
    image_ = QImage();
    selection_ = QRect();
    update();
}

void ImageControl::LoadImageFile(const QString &fileName)
{
    QString error;
    // readPictureFile fills error only when it returns a null image; LoadReadImage uses it as the
    // failure text.
    const QImage img = codecs::readPictureFile(fileName, &error);
    LoadReadImage(img, error);
}

void ImageControl::LoadReadImage(const QImage &img, const QString &error)
{
    if (img.isNull())
        fail(error);
    // Transparent parts show over white, as a picture box shows them.
    if (img.hasAlphaChannel()) {
        // Alpha is resolved by painting onto an opaque white RGB32 canvas, because replace() alone
        // would only change the format.
        QImage flat(img.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, img);
        p.end();
        replace(flat);
    } else {
        replace(img);
    }
    // Reached only after replace() succeeded, so the host hears of a picture that is really
    // stored.
    pictureArrived();
}

void ImageControl::PasteImage()
{
    const std::optional<QImage> img = clipboard::image();
    // Both an empty optional and a null image count as no picture.
    if (!img || img->isNull())
        fail(QStringLiteral("The clipboard holds no picture"));
    replace(*img);
    pictureArrived();
}

void ImageControl::CopyImage()
{
    if (!clipboard::setImage(current()))
        fail(QStringLiteral("Cannot put the picture on the clipboard"));
}

void ImageControl::CopyShownPicture()
{
    const QImage &img = current();
    // Intersecting with the picture keeps the copy inside it; with no selection the crop is empty
    // and the whole picture is copied.
    const QRect crop = selection_.intersected(img.rect());
    if (!clipboard::setImage(crop.isEmpty() ? img : img.copy(crop)))
        fail(QStringLiteral("Cannot put the picture on the clipboard"));
}

gdi::StdPicture ImageControl::Picture(bool (*givenUp)()) const
{
    // sourceBpp is always 32, so the returned StdPicture has no colour table or index rows;
    // givenUp can end the conversion with an empty picture.
    return image_.isNull() ? gdi::StdPicture() : gdi::StdPicture::fromImage(image_, 32, givenUp);
}

void ImageControl::setPicture(const gdi::StdPicture &picture)
{
    if (picture.isNull()) {
        ClearImage();
        return;
    }
    // toImage() yields ARGB32, which replace() converts to RGB32.
    replace(picture.toImage());
    pictureArrived();
}

void ImageControl::pictureArrived()
{
    // A picture that arrives while the control is shown starts a new
    // selection through the host.
    if (isVisible())
        emit SelectionReset();
}

void ImageControl::ResizeImage(int width, int height, bool smooth)
{
    // The pixel count is formed in 64 bits, so 50000 x 50000 (2.5e9) is rejected rather than
    // overflowing int; the limit is 200 million pixels.
    if (width <= 0 || height <= 0 || qint64(width) * height > 200'000'000)
        forms::raiseInvalidProperty(objectName());
    replace(imageeffects::resize(current(), width, height, smooth));
}

void ImageControl::RotateImage(double angle, uint32_t fillColor)
{
    // NaN and infinities are rejected before rotate() reduces the angle with fmod.
    if (!std::isfinite(angle))
        forms::raiseInvalidProperty(objectName());
    replace(imageeffects::rotate(current(), angle, fillColor));
}

void ImageControl::FlipImage() { replace(imageeffects::flipVertical(current())); }
void ImageControl::MirrorImage() { replace(imageeffects::mirror(current())); }
void ImageControl::Brightness(int amount) { replace(imageeffects::brightness(current(), amount)); }
void ImageControl::Contrast(int amount) { replace(imageeffects::contrast(current(), amount)); }
void ImageControl::ButtonEdge(int height, int weight) { replace(imageeffects::buttonEdge(current(), height, weight)); }
void ImageControl::Smooth(int amount) { replace(imageeffects::smooth(current(), amount)); }
void ImageControl::Wind(int amount) { replace(imageeffects::wind(current(), amount)); }

void ImageControl::TopographicMap(float step)
{
    // Zero, negative and non-finite steps are rejected here; topographicMap itself also raises
    // steps below 1 to 1.
    if (!std::isfinite(step) || step <= 0)
        forms::raiseInvalidProperty(objectName());
    replace(imageeffects::topographicMap(current(), step));
}

void ImageControl::Swirl(int amount) { replace(imageeffects::swirl(current(), amount)); }
void ImageControl::ApplySpray() { replace(imageeffects::spray(current())); }
void ImageControl::Solarize(int bits) { replace(imageeffects::solarize(current(), bits)); }
void ImageControl::RippleRows(int amount) { replace(imageeffects::rippleRows(current(), amount)); }
void ImageControl::RippleColumns(int amount) { replace(imageeffects::rippleColumns(current(), amount)); }
void ImageControl::PixelExplosion(int amount) { replace(imageeffects::pixelExplosion(current(), amount)); }

void ImageControl::ShakeHorizontal(float fraction)
{
    if (!std::isfinite(fraction))
        forms::raiseInvalidProperty(objectName());
    replace(imageeffects::shakeHorizontal(current(), fraction));
}

void ImageControl::ShakeVertical(float fraction)
{
    if (!std::isfinite(fraction))
        forms::raiseInvalidProperty(objectName());
    replace(imageeffects::shakeVertical(current(), fraction));
}

void ImageControl::ApplyEdgeDetect() { replace(imageeffects::edgeDetect(current())); }

void ImageControl::CaptureScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Window id 0 asks Qt for the whole screen; with no primary screen the null image leads to the
    // error below.
    const QImage shot = screen ? screen->grabWindow(0).toImage() : QImage();
    if (shot.isNull())
        fail(QStringLiteral("The screen cannot be captured"));
    replace(shot);
}

void ImageControl::CaptureActiveWindow()
{
    QWidget *w = QApplication::activeWindow();
    // QApplication::activeWindow() only knows windows of this application, so another program's
    // window is never captured.
    const QImage shot = w ? w->grab().toImage() : QImage();
    if (shot.isNull())
        fail(QStringLiteral("No active window to capture"));
    replace(shot);
}

void ImageControl::save(const QString &fileName, PictureFormat format, int quality)
{
    // current() raises before any file is touched when there is no picture.
    const QImage &img = current();
    QString error;
    if (!codecs::writePictureFile(img, fileName, format, quality, &error))
        fail(error);
}

void ImageControl::SaveAsBmp(const QString &fileName) { save(fileName, PictureFormat::Bmp, 0); }
void ImageControl::SaveAsPng(const QString &fileName) { save(fileName, PictureFormat::Png, 0); }
void ImageControl::SaveAsTif(const QString &fileName) { save(fileName, PictureFormat::Tiff, 0); }
void ImageControl::SaveAsTga(const QString &fileName) { save(fileName, PictureFormat::Tga, 0); }
void ImageControl::SaveAsEmf(const QString &fileName) { save(fileName, PictureFormat::Emf, 0); }
void ImageControl::SaveAsWmf(const QString &fileName) { save(fileName, PictureFormat::Wmf, 0); }
void ImageControl::SaveAsGif(const QString &fileName, bool) { save(fileName, PictureFormat::Gif, 0); }
void ImageControl::SaveAsIco(const QString &fileName, bool, uint32_t) { save(fileName, PictureFormat::Ico, 0); }

void ImageControl::SaveAsJpeg(const QString &fileName, int quality, bool, bool)
{
    // Only JPEG passes a quality; it is clamped to 0..100, while the other formats pass 0.
    save(fileName, PictureFormat::Jpeg, std::clamp(quality, 0, 100));
}

void ImageControl::BeginSelection()
{
    // Any previous selection is discarded so the first drag starts fresh.
    selecting_ = true;
    dragging_ = false;
    selection_ = QRect();
    setCursor(Qt::CrossCursor);
    update();
}

void ImageControl::EndSelection()
{
    selecting_ = false;
    dragging_ = false;
    unsetCursor();
    update();
}

void ImageControl::setSelection(const QRect &rect)
{
    // normalized() accepts a rectangle given with negative size, and intersecting with
    // image_.rect() clips it, giving an empty selection when there is no picture.
    selection_ = rect.normalized().intersected(image_.rect());
    update();
}

QVariant ImageControl::invoke(int id, const QVariantList &a)
{
    // QList::value returns a default QVariant past the end, so missing arguments read as "", 0,
    // false or 0.0 instead of failing.
    auto text = [&](int i) { return a.value(i).toString(); };
    // The 64-bit read is truncated to int.
    auto num = [&](int i) { return int(a.value(i).toLongLong()); };
    auto flag = [&](int i) { return a.value(i).toBool(); };
    auto single = [&](int i) { return a.value(i).toFloat(); };
    switch (id) {
    case 12: ClearImage(); break;
    case 52: LoadImageFile(text(0)); break;
    case 3: return ImageWidth();
    case 5: return ImageHeight();
    case 28: CopyImage(); break;
    case 14: PasteImage(); break;
    case 15: CopyImage(); break;
    case 7: SaveAsJpeg(text(0), num(1), flag(2), flag(3)); break;
    case 16: SaveAsBmp(text(0)); break;
    case 18: SaveAsPng(text(0)); break;
    case 43: SaveAsTif(text(0)); break;
    case 44: SaveAsEmf(text(0)); break;
    case 45: SaveAsWmf(text(0)); break;
    case 51: SaveAsTga(text(0)); break;
    case 17: SaveAsGif(text(0), flag(1)); break;
    case 37: ResizeImage(num(0), num(1), flag(2)); break;
    // Masking keeps the colour's 32-bit pattern when the host passes it as a negative number, for
    // example -1 becomes 0xFFFFFFFF.
    case 39: RotateImage(a.value(0).toDouble(), uint32_t(a.value(1).toLongLong() & 0xFFFFFFFF)); break;
    case 59: FlipImage(); break;
    case 60: MirrorImage(); break;
    case 63: Brightness(num(0)); break;
    case 2: Contrast(num(0)); break;
    case 24: ButtonEdge(num(0), num(1)); break;
    case 26: Smooth(num(0)); break;
    case 93: Wind(num(0)); break;
    case 58: TopographicMap(single(0)); break;
    case 87: Swirl(num(0)); break;
    case 61: ApplySpray(); break;
    case 67: Solarize(num(0)); break;
    case 72: RippleRows(num(0)); break;
    case 73: RippleColumns(num(0)); break;
    case 79: PixelExplosion(num(0)); break;
    case 74: ShakeHorizontal(single(0)); break;
    case 75: ShakeVertical(single(0)); break;
    default:
        // Unknown numbers raise error 438 with its standard text rather than the control's own
        // error number.
        throw forms::Error(438, objectName(), QStringLiteral("Object doesn't support this property or method"));
    }
    return {};
}

QRectF ImageControl::shownRect() const
{
    if (image_.isNull() || width() <= 0 || height() <= 0)
        return {};
    // The scale is capped at 1, so the picture is shrunk to fit but never enlarged: a 400x100
    // picture in a 200x100 control gives scale 0.5 and is drawn 200x50 at (0, 25).
    const double sx = double(width()) / image_.width(), sy = double(height()) / image_.height();
    const double scale = std::min({1.0, sx, sy});
    const double w = image_.width() * scale, h = image_.height() * scale;
    return QRectF((width() - w) / 2.0, (height() - h) / 2.0, w, h);
}

QPoint ImageControl::toPicture(const QPointF &p) const
{
    const QRectF r = shownRect();
    if (r.isEmpty())
        return {};
    // This inverts shownRect's mapping, so widget point (100, 50) in that example maps to picture
    // point (200, 50).
    const double x = (p.x() - r.left()) * image_.width() / r.width();
    const double y = (p.y() - r.top()) * image_.height() / r.height();
    // The clamp allows width and height themselves, a one-past-the-end corner that mouseMoveEvent
    // turns into the last pixel with its -1.
    return QPoint(std::clamp(int(std::floor(x)), 0, image_.width()), std::clamp(int(std::floor(y)), 0, image_.height()));
}

void ImageControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QRectF r = shownRect();
    if (r.isEmpty())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(r, image_);
    if (selection_.isEmpty())
        return;
    // Per-axis scale factors map the selection from picture pixels into the drawn rectangle.
    const double sx = r.width() / image_.width(), sy = r.height() / image_.height();
    const QRectF sel(r.left() + selection_.left() * sx, r.top() + selection_.top() * sy, selection_.width() * sx,
                     selection_.height() * sy);
    QPainterPath outside;
    outside.addRect(r);
    QPainterPath inside;
    inside.addRect(sel);
    // Everything of the picture outside the selection is darkened with translucent black.
    p.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 110));
    // A dashed black line over a solid white one keeps the border visible on both light and dark
    // pictures.
    p.setPen(QPen(Qt::white, 1, Qt::SolidLine));
    p.drawRect(sel.adjusted(0, 0, -1, -1));
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawRect(sel.adjusted(0, 0, -1, -1));
}

void ImageControl::mousePressEvent(QMouseEvent *event)
{
    // The right button resets the selection whenever a picture is shown, even outside selection
    // mode.
    if (event->button() == Qt::RightButton && !image_.isNull()) {
        emit SelectionReset();
        return;
    }
    if (!selecting_ || image_.isNull())
        return QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The selection changes when the mouse moves, so the clicks of a double
    // click keep it.
    dragging_ = true;
    dragStart_ = toPicture(event->position());
}

void ImageControl::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging_)
        return QWidget::mouseMoveEvent(event);
    const QPoint end = toPicture(event->position());
    if (end == dragStart_)
        return;
    // dragStart_ and end are exclusive corners, so a drag from (10, 5) to (30, 20) selects (10,
    // 5)-(29, 19), 20 x 15 pixels.
    selection_ = QRect(QPoint(std::min(dragStart_.x(), end.x()), std::min(dragStart_.y(), end.y())),
                       QPoint(std::max(dragStart_.x(), end.x()) - 1, std::max(dragStart_.y(), end.y()) - 1));
    update();
}

void ImageControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (!dragging_)
        return QWidget::mouseReleaseEvent(event);
    // The release point is taken as the last move, so a quick drag without move events still sets
    // the selection.
    mouseMoveEvent(event);
    dragging_ = false;
}

void ImageControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!selecting_ || event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    // The double click's own press may have started a drag; it is ended so that later moves do not
    // change the finished selection.
    dragging_ = false;
    emit SelectionDone();
}

void ImageControl::keyPressEvent(QKeyEvent *event)
{
    // Enter finishes the selection only in selection mode; Esc resets whenever a picture is
    // present.
    if (selecting_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit SelectionDone();
        return;
    }
    if (!image_.isNull() && event->key() == Qt::Key_Escape) {
        emit SelectionReset();
        return;
    }
    QWidget::keyPressEvent(event);
}
