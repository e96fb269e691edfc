#pragma once
#include "platform/gdi/StdPicture.h"

#include <QImage>
#include <QMimeData>
#include <memory>

namespace clipboard {

// The system clipboard's data for a picture: it offers an image, and makes
// it from the picture only when one is asked for (a paste), once; putting a
// large picture there copies no pixels. The picture must not change once
// handed over.
class PictureMimeData : public QMimeData {
public:
    explicit PictureMimeData(std::shared_ptr<const gdi::StdPicture> picture);
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    std::shared_ptr<const gdi::StdPicture> picture_;
    mutable QImage image_;
};

} // namespace clipboard
