#include "quickview/PicturePreload.h"

#include "platform/codecs/PictureFormat.h"
#include "platform/codecs/PictureLoader.h"

#include <QFile>
#include <QFileInfo>

namespace tarvo {

PicturePreload::PicturePreload(const QString &path) : path_(path)
{
    if (path_.isEmpty())
        return;
    // Only JPEG files, which our own reader decodes: other formats go through
    // the toolkit's plugins, which are not to be loaded while the application
    // object is still being made.
    if (!isJpegFile(path_))
        return;
    // The worker gets its own copy of the path and hands the picture back
    // through the future.
    result_ = threads::Future<gdi::StdPicture>([p = QString(path_)] { return codecs::loadBitmapPicture(p); });
}

PicturePreload::PicturePreload(const QString &path, std::function<gdi::StdPicture()> decode)
    : path_(path), result_(std::move(decode))
{
}

std::optional<gdi::StdPicture> PicturePreload::take(const QString &path)
{
    if (!result_.valid() || path != path_)
        return std::nullopt;
    return result_.get();
}

bool PicturePreload::busyWith(const QString &path) const
{
    return result_.valid() && path == path_ && !result_.ready();
}

void PicturePreload::waitFor(std::chrono::milliseconds time) const
{
    result_.waitFor(time);
}

bool PicturePreload::isJpegFile(const QString &path)
{
    // A pipe or a device is never opened: its reading may not end.
    if (!QFileInfo(path).isFile())
        return false;
    QFile f(path);
    return f.open(QIODevice::ReadOnly) &&
           codecs::formatFromContent(f.read(codecs::kSniffBytes)) == codecs::PictureFormat::Jpeg;
}

} // namespace tarvo
