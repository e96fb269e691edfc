/*
 * Offers a picture on the clipboard under Qt's image format only. The picture is turned into an
 * RGB32 image on the first request for that format, and that result is kept for every later
 * request.
 */
#include "platform/clipboard/PictureMimeData.h"

#include <utility>

namespace clipboard {

namespace {
// The format under which Qt keeps an image (QMimeData::setImageData).
const QString kImageFormat = QStringLiteral("application/x-qt-image");
} // namespace

PictureMimeData::PictureMimeData(std::shared_ptr<const gdi::StdPicture> picture) : picture_(std::move(picture)) {}

QStringList PictureMimeData::formats() const
{
    return {kImageFormat};
}

QVariant PictureMimeData::retrieveData(const QString &mimeType, QMetaType type) const
{
    if (mimeType != kImageFormat)
        return QMimeData::retrieveData(mimeType, type);
    // A null image_ means the image has not been made yet.
    if (image_.isNull() && picture_)
        image_ = picture_->toImage().convertToFormat(QImage::Format_RGB32);
    return image_;
}

} // namespace clipboard
